#pragma once

#include "ui/Forms.h"

class QRadioButton;

namespace tavrin {

/// How a designed form is scaled onto the page.
enum class TFormPrintScaling { Proportional, PrintToFit, NoScaling };

/// "Print Form": asks how a designed form is to be printed. Show it modally, then read Scaling.
class TPrintFormDialog : public TDialog {
public:
    TPrintFormDialog();

    TFormPrintScaling Scaling() const;
    void SetScaling(TFormPrintScaling scaling);

private:
    QRadioButton* FProportional;
    QRadioButton* FPrintToFit;
    QRadioButton* FNoScaling;
};

}  // namespace tavrin
