/*
 * Asks how a designed form should be printed and paints a picture of it onto a page.
 * PrintDesignedForm runs the dialog, grabs the widget as a pixmap and lets PrintedFormRect turn
 * the chosen scaling into the target rectangle. The page size and resolution are read after the
 * dialog has closed, so they come from the printer as the Setup button left it.
 */
#include "tavrin/designer/inspector/FrmPrint.h"

#include <QPainter>
#include <QPaintDevice>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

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

// A form of 960 x 480 at 96 dpi on a page of 4800 x 6400 at 600 dpi becomes 6000 x 3000 when
// proportional (factor 6.25), 4800 x 2400 when fitted, and stays 960 x 480 without scaling. The
// proportional result may be larger than the page.
QRect PrintedFormRect(QSize form, int formDpi, QSize page, int pageDpi, TFormPrintScaling scaling) {
    if (form.isEmpty())
        return {};
    switch (scaling) {
        case TFormPrintScaling::NoScaling: return {QPoint(), form};
        case TFormPrintScaling::PrintToFit: return {QPoint(), form.scaled(page, Qt::KeepAspectRatio)};
        case TFormPrintScaling::Proportional:
        default: {
            // Without a positive form resolution the factor falls back to 1, which also avoids
            // dividing by zero.
            const double factor = formDpi > 0 ? static_cast<double>(pageDpi) / formDpi : 1.0;
            // The cast cuts off the fraction, so adding 0.5 rounds to the nearest pixel.
            return {QPoint(), QSize(static_cast<int>(form.width() * factor + 0.5),
                                    static_cast<int>(form.height() * factor + 0.5))};
        }
    }
}

bool PrintDesignedForm(QWidget& form, std::string_view title) {
    TPrintFormDialog dialog;
    if (!dialog.Execute())
        return false;
    const QPixmap picture = form.grab();
    TPrinter& printer = Printer();
    // The pixmap counts device pixels, while logicalDpiX goes with logical ones. At a pixel ratio
    // of 2, a picture 1600 wide counts as 800.
    const QRect target = PrintedFormRect(picture.size() / picture.devicePixelRatio(), form.logicalDpiX(),
                                         printer.PageSize(), printer.Device().logicalDpiX(), dialog.Scaling());
    printer.Print(title, 1, [&](QPainter& painter, int) { painter.drawPixmap(target, picture); });
    return true;
}

}  // namespace tavrin
