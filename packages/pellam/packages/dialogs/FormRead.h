#pragma once

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"
#include "ui/Forms.h"

namespace pellam {

/// Tells of an error in a stored form and asks whether to go on reading it.
class TReadErrorDlg : public TDialog {
public:
    /// An empty form name keeps the plain caption.
    TReadErrorDlg(std::string_view message, std::string_view formName);
};

using TReadErrorAnswer = IFormReadQuestions::TReadErrorAnswer;

TReadErrorAnswer FormReadError(std::string_view message, std::string_view formName);

}  // namespace pellam
