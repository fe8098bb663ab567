#include "tavrin/designer/inspector/FrmPrint.h"

#include <QPushButton>
#include <QRadioButton>

#include "ui/Application.h"
#include "ui/Layout.h"
#include "ui/Printing.h"

namespace tavrin {

namespace {
constexpr int PrintFormHelp = 3275;
}  // namespace

TPrintFormDialog::TPrintFormDialog()
    : TDialog("Print Form", PrintFormHelp),
      FProportional(RadioButton("Proportional", "&Proportional (based on PixelsPerInch)", true)),
      FPrintToFit(RadioButton("PrintToFit", "Print to &fit page")),
      FNoScaling(RadioButton("NoScaling", "&No scaling")) {
    QPushButton* setup = Button("SetupBtn", "Se&tup...", [] { Printer().Setup(); });
    SetBody(Row{Stretch(Group(" Form printing options ", Column{FProportional, FPrintToFit, FNoScaling})),
                Column{Buttons(Ok | Cancel | Help, {setup}), Stretch()}});
}

TFormPrintScaling TPrintFormDialog::Scaling() const {
    if (FPrintToFit->isChecked())
        return TFormPrintScaling::PrintToFit;
    if (FNoScaling->isChecked())
        return TFormPrintScaling::NoScaling;
    return TFormPrintScaling::Proportional;
}

void TPrintFormDialog::SetScaling(TFormPrintScaling scaling) {
    (scaling == TFormPrintScaling::PrintToFit  ? FPrintToFit
     : scaling == TFormPrintScaling::NoScaling ? FNoScaling
                                               : FProportional)
        ->setChecked(true);
}

}  // namespace tavrin
