/*
 * Asks how to print a view and hands the answers to PrintEditView. The dialog's controls are bound
 * to the environment options, so PrintSelection saves those on OK and loads them back on Cancel.
 * Only the choice of the block and whether a printer was picked are read from the dialog itself.
 */
#include "tavrin/editor/print/PrintSel.h"

#include "controls/PropControls.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/print/PrintSes.h"
#include "tavrin/services/files/PathDisplay.h"
#include "ui/Forms.h"
#include "ui/Printing.h"

namespace tavrin {
namespace {

constexpr int PrintSelectionHelpContext = 3150, FileNameWidth = 340;

class TPrintSelDlg : public TDialog {
public:
    TPrintSelDlg(TEditView& view, TEnvironmentOptions& options)
        : TDialog("Print Selection", PrintSelectionHelpContext) {
        QLabel* fileName = Label("lbFileName", MinimizeName(view.GetFileName(), font(), FileNameWidth));
        fileName->setMinimumWidth(FileNameWidth);
        // With no block marked the box is both clear and disabled, so the whole text is printed.
        SelectedText = CheckBox("cbSelectedText", "&Print selected block", BlockIsMarked(view.EkView));
        SelectedText->setEnabled(SelectedText->isChecked());
        auto* color = new TPropCheckBox("cbColor", "Use &color", options.UseColor);
        if (Printer().IsMonochrome()) {
            color->setChecked(false);
            color->setEnabled(false);
        }
        QPushButton* setup = Button("SetupBtn", "Se&tup...", [this, color] {
            // Setup can be opened more than once: an accepted choice still counts after a later
            // one is cancelled.
            PrinterChosen |= Printer().Setup();
            // Only the enabling follows the new printer, the check mark stays as it was.
            // TPrintSession masks colour again for a monochrome printer.
            color->setEnabled(!Printer().IsMonochrome());
        });

        SetBody(Column{Group("File to print:", Column{fileName, SelectedText}),
                       Group("Options:",
                             Grid{{new TPropCheckBox("cbHeader", "Header/page &number", options.HeaderPage), color},
                                  {new TPropCheckBox("cbLineNumbers", "&Line numbers", options.LineNumbers),
                                   new TPropCheckBox("cbWrapLines", "&Wrap lines", options.WrapLines)},
                                  {new TPropCheckBox("cbSyntaxPrint", "&Syntax print", options.SyntaxPrint),
                                   Row{"Left &margin:", new TPropSpinBox("ebMargin", options.LeftMargin), Stretch()}}}),
                       Buttons(Ok | Cancel | Help, {setup})});
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }

    QCheckBox* SelectedText;
    bool PrinterChosen = false;
};

}  // namespace

void PrintSelection(TEditView& view) {
    TEnvironmentOptions& options = EnvironmentOptions();
    // The view can go while a dialog is open, so it is held weakly and tested after the last
    // dialog, just before it is used.
    const TWeak page(&view);
    TPrintSelDlg dialog(view, options);
    if (!dialog.Execute())
        return options.PrinterOptions.LoadPropValues();
    options.PrinterOptions.SavePropValues();
    if ((dialog.PrinterChosen || Printer().Setup()) && page)
        PrintEditView(view, options.GetPrintOptions(), options.GetEdFont(), dialog.SelectedText->isChecked());
}

}  // namespace tavrin
