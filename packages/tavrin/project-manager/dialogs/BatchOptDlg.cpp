#include "tavrin/project-manager/dialogs/BatchOptDlg.h"

#include "base/Paths.h"
#include "edit-engine/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "ui/Dialogs.h"

namespace tavrin {

namespace {

std::string LastInterpreter, LastInterpreterFolder;

}  // namespace

TBatchOptDlg::TBatchOptDlg() : TDialog("Batch File Options", 1439), FCommandEditor(new TCustomEditControl) {
    QPushButton* browse = Button("BrowseButton", "...", [this] { Browse(); });
    browse->setFixedWidth(browse->sizeHint().height() + 8);
    const Column interpreter{Row{Stretch(FInterpreterName), browse},
                             Note("ComSpecNote", "Note: $(COMSPEC) specifies the current command interpreter")};
    SetBody(Column{Stretch(Group("&Commands", FCommandEditor)),
                   Group("Command Execution", Column{FInterpret, Indent(interpreter), FShell}),
                   Buttons(Ok | Cancel | Help)});
    resize(520, 440);
    EnableWith(FInterpret, {FInterpreterName, browse});
    InitEditor();
}

TBatchOptDlg::~TBatchOptDlg() {
    FCommandEditor->SetEditView(nullptr);
    if (FEditView)
        FEditView->Free();
}

void TBatchOptDlg::InitEditor() {
    FEditView = NewEditView<TEditView>(nullptr, nullptr);
    LockEdModes();
    FEditView->EkView.Editor->EdModes.Set(TEdMode::SyntaxHighlight, false);
    UnlockEdModes();
    SetComponentName(FCommandEditor, "CommandEditor");
    FCommandEditor->setFrameShape(QFrame::StyledPanel);
    FCommandEditor->WantTabs = false;
    FCommandEditor->SetEditView(FEditView.Get());
}

TStrings TBatchOptDlg::GetCommands() const {
    return SplitLines(FCommandEditor->Lines().GetText());
}

void TBatchOptDlg::SetCommands(const TStrings& lines) {
    FCommandEditor->Lines().SetText(Join(lines, "\n"));
    MovePage(*FEditView, {});
}

std::string TBatchOptDlg::GetInterpreter() const {
    return FInterpret->isChecked() ? LastInterpreter = Text(FInterpreterName) : "";
}

void TBatchOptDlg::SetInterpreter(std::string_view name) {
    if (!name.empty())
        LastInterpreter = name;
    SetText(FInterpreterName, LastInterpreter);
    (name.empty() ? FShell : FInterpret)->setChecked(true);
}

void TBatchOptDlg::Browse() {
    const auto chosen = TFileDialog{.Filter = "All Files (*.*)|*.*", .InitialDir = LastInterpreterFolder}.Open();
    if (!chosen)
        return;
    SetText(FInterpreterName, *chosen);
    LastInterpreterFolder = ExtractFileDir(*chosen);
}

}  // namespace tavrin
