#pragma once

#include "base/Text.h"
#include "ui/Forms.h"

namespace pellam {

/// Asks which type of project an old one is to become.
class TProjectUpdate : public TDialog {
public:
    TProjectUpdate(std::string_view projectFileName, const TStrings& personalities);

    int Index() const { return std::max(0, FChoice->ItemIndex()); }

private:
    TRadioGroup* FChoice;
};

}  // namespace pellam
