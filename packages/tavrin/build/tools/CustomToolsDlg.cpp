/*
 * Lets the user edit a working copy of the build tools, which is stored only on acceptance. The
 * list's rows and the entries of FTools run in parallel, so each change to one must be made to the
 * other. Selecting a row fills the fields through ShowTool, and an edit in a field goes back into
 * the copy through StoreTool. FShowing keeps the first from setting off the second.
 */
#include "tavrin/build/tools/CustomToolsDlg.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/Scope.h"
#include "tavrin/build/macros/MacroList.h"
#include "tavrin/build/tools/CustomTools.h"
#include "ui/Connect.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

class TCustomToolsDialog : public TDialog {
public:
    TCustomToolsDialog() : TDialog("Build Tools", 12352) {
        auto* macros = new TMacroList(nullptr);
        FProperties = Group("Tool Properties",
                            Column{Form{{"N&ame:", FName}, {"D&escription:", FDescription}},
                                   "&Command(s):", Stretch(FCommand, 2), "&Output File(s):", Stretch(FOutputs)});
        SetBody(Column{Stretch(Row{Stretch(Column{"&Tools:", Stretch(FList),
                                                  Row{Button("NewButton", "&New", [this] { NewTool(); }), FDelete}}),
                                   Stretch(FProperties, 3)},
                               3),
                       Stretch(Group("&Macros", macros), 2), Buttons(Ok | Cancel | Help)});
        resize(700, 620);
        for (QPlainTextEdit* memo : {FCommand, FOutputs})
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);

        for (const TCustomTool& tool : FTools)
            FList->addItem(ToQt(tool.Name));
        FList->setCurrentRow(0);
        // Called directly because the signal is connected only afterwards. With no tools it clears
        // and disables the fields.
        ShowTool();
        Connect(FList, &QListWidget::currentRowChanged, this, [this] { ShowTool(); });
        OnChange({FName, FDescription, FCommand, FOutputs}, [this] { StoreTool(); });
        macros->Chosen.Add(this, [this](const QString& macro) {
            // With no tool selected there is nowhere to store the text. Otherwise the insertion
            // counts as an edit of the command, and StoreTool takes it over.
            if (SelectedTool())
                FCommand->insertPlainText(macro);
        });
        OnAccept([this] { SetCustomTools(FTools); });
    }

private:
    TCustomTool* SelectedTool() {
        const int row = FList->currentRow();
        // The row is -1 without a selection, and may briefly lie past the end while a tool is
        // being deleted.
        return row >= 0 && row < std::ssize(FTools) ? &FTools[row] : nullptr;
    }

    void ShowTool() {
        // Filling the name would otherwise call StoreTool while the other fields still hold the
        // previous tool's text, and so overwrite this tool's strings.
        TScopedValue showing(FShowing, true);
        const TCustomTool tool = SelectedTool() ? *SelectedTool() : TCustomTool();
        SetText(FName, tool.Name);
        SetText(FDescription, tool.Description);
        SetText(FCommand, tool.Command);
        SetText(FOutputs, tool.Output);
        FProperties->setEnabled(SelectedTool());
        FDelete->setEnabled(SelectedTool());
    }

    void StoreTool() {
        if (TCustomTool* tool = SelectedTool(); tool && !FShowing) {
            *tool = {Trim(Text(FName)), Text(FDescription), Text(FCommand), Text(FOutputs)};
            FList->currentItem()->setText(ToQt(tool->Name));
        }
    }

    void NewTool() {
        // The tool goes in before its row, so that the selection signal finds an entry for it.
        FTools.push_back({.Name = UniqueToolName(FTools)});
        FList->addItem(ToQt(FTools.back().Name));
        FList->setCurrentRow(FList->count() - 1);
        FName->setFocus();
        FName->selectAll();
    }

    void DeleteTool() {
        const int row = FList->currentRow();
        FTools.erase(FTools.begin() + row);
        delete FList->takeItem(row);
        // After deleting row 2 of three, min(2, 1) selects row 1; after deleting the only row,
        // min(0, -1) leaves none selected.
        FList->setCurrentRow(std::min(row, FList->count() - 1));
        // The next tool may move up into the same row number, so the fields are refreshed without
        // relying on a signal.
        ShowTool();
    }

    TCustomTools FTools = GetCustomTools();
    QListWidget* FList = ListBox("ItemList");
    QPushButton* FDelete = Button("DeleteButton", "&Delete", [this] { DeleteTool(); });
    QLineEdit *FName = Edit("leName"), *FDescription = Edit("leDescription");
    QPlainTextEdit *FCommand = Memo("mCommand"), *FOutputs = Memo("mOutputs");
    QWidget* FProperties = nullptr;
    bool FShowing = false;
};

}  // namespace

void ShowCustomToolsDialog() {
    TCustomToolsDialog().ShowModal();
}

}  // namespace tavrin
