/*
 * Checks the arithmetic that places a form on a printed page, and that the print dialog's radio
 * buttons and its Scaling value follow each other.
 */
#include "tavrin/designer/inspector/FrmPrint.h"

#include <gmock/gmock.h>

#include <QRadioButton>

#include "tests/support/Gui.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

// Proportional scales by page dpi over form dpi: 576 / 96 = 6, so 400 x 300 becomes 2400 x 1800.
// PrintToFit takes the smaller of the two ratios, here 4800 / 400 = 12 rather than 7200 / 300 =
// 24.
TEST(PrintForm, TheFormKeepsItsSizeOnPaperFitsThePageOrTakesOnePixelForEach) {
    const QSize form(400, 300), page(4800, 7200);
    const struct {
        TFormPrintScaling scaling;
        QSize printed;
    } cases[] = {
        {TFormPrintScaling::Proportional, QSize(2400, 1800)},  // 96 dpi on a 576 dpi page
        {TFormPrintScaling::PrintToFit, QSize(4800, 3600)},
        {TFormPrintScaling::NoScaling, QSize(400, 300)},
    };
    for (const auto& [scaling, printed] : cases)
        EXPECT_EQ(PrintedFormRect(form, 96, page, 576, scaling), QRect(QPoint(), printed));
    // A form wider than the page is shrunk to fit, keeping its shape.
    EXPECT_EQ(PrintedFormRect(QSize(800, 100), 96, QSize(400, 400), 96, TFormPrintScaling::PrintToFit),
              QRect(0, 0, 400, 50));
    // Fitting also enlarges: the ratios are 10 and 13.3, and the smaller one gives 4000 x 3000.
    EXPECT_EQ(PrintedFormRect(QSize(400, 300), 96, QSize(4000, 4000), 96, TFormPrintScaling::PrintToFit),
              QRect(0, 0, 4000, 3000));
}

TEST(PrintForm, TheDialogAnswersTheChosenScaling) {
    NeedApplication();
    // The dialog is never shown; its buttons can be found and set as soon as it is constructed.
    TPrintFormDialog dialog;
    EXPECT_EQ(dialog.Scaling(), TFormPrintScaling::Proportional);
    FindComponent<QRadioButton>(&dialog, "PrintToFit")->setChecked(true);
    EXPECT_EQ(dialog.Scaling(), TFormPrintScaling::PrintToFit);
    dialog.SetScaling(TFormPrintScaling::NoScaling);
    EXPECT_TRUE(FindComponent<QRadioButton>(&dialog, "NoScaling")->isChecked());
}

}  // namespace
}  // namespace tavrin
