#pragma once

#include <QRect>
#include <string_view>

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

/// Where a form of `form` pixels at `formDpi` lands on a page of `page` pixels at `pageDpi`, from the page's top left:
/// at the same size on paper, as large as fits (keeping its shape), or one page pixel for each of its own.
QRect PrintedFormRect(QSize form, int formDpi, QSize page, int pageDpi, TFormPrintScaling scaling);

/// Asks how, then prints the form as it shows. Answers whether it was printed.
bool PrintDesignedForm(QWidget& form, std::string_view title);

}  // namespace tavrin
