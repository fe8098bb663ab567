/*
 * Lets the user edit the list of tools in two modal dialogs. TTransferDialog shows the list and
 * changes it in place, with no way to cancel the whole. For a single tool it calls
 * EditTransferItem, which runs TTransEditDlg on a copy and hands the result back only when the
 * user accepts. Titles have to differ because the keys are made from them, and a tool's key is
 * also how its original is found again. InitTransDlg offers the same editor to other code.
 */
#include "tavrin/workbench/tools/TransDlg.h"

#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/workbench/tools/TranUtil.h"
#include "tavrin/workbench/tools/Transfer.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int LongestTitle = 80, LongestField = 255;

class TTransEditDlg : public TDialog {
public:
    /// `self` is the tool of the list that is being edited, which may keep its own title.
    TTransEditDlg(const TTransferList& list, TTransferItem& item, const TTransferItem* self)
        : TDialog("Tool Properties", 1426), FList(list), FItem(item), FSelf(self) {
        // QLineEdit cuts text set by code to this length too, so a longer stored title appears
        // shortened and is stored that way on accepting.
        FTitle->setMaxLength(LongestTitle);
        FProgram->setMaxLength(LongestField);
        FParameters->setMaxLength(LongestField);
        SetText(FTitle, item.Title);
        SetText(FProgram, item.Path);
        SetText(FWorkingDir, item.WorkingDir);
        SetText(FParameters, item.CommandLine);
        FMacroList->setObjectName("MacroList");
        FMacroList->setRootIsDecorated(false);
        FMacroList->setHeaderHidden(true);
        FMacroList->setColumnCount(2);
        for (int index = 0; index < static_cast<int>(TransferMacros().size()); ++index) {
            auto* row = new QTreeWidgetItem(FMacroList);
            row->setText(0, ToQt(GetMacroName(index)));
            row->setText(1, ToQt(TransferMacros()[index].Description));
        }
        FMacroArea = Panel(Column{Label("MacrosLabel", "Ma&cros:"), Row{Stretch(FMacroList), FInsert}});
        FMacroArea->hide();
        SetBody(Column{
            Form{{"&Title:", FTitle},
                 {"&Program:", Row{Stretch(FProgram), Button("BrowseButton", "&Browse...",
                                                             [this] { BrowseForProgram(*FProgram, *FWorkingDir); })}},
                 {"&Working dir:", FWorkingDir},
                 {"P&arameters:", FParameters}},
            Stretch(FMacroArea), Buttons(Ok | Cancel | Help, {FMacroButton})});
        Connect(FMacroButton, &QPushButton::clicked, this, [this] { ShowMacros(!FMacroArea->isVisible()); });
        Connect(FInsert, &QPushButton::clicked, this, [this] { InsertMacro(); });
        Connect(FMacroList, &QTreeWidget::itemDoubleClicked, this, [this] { InsertMacro(); });
        OnAccept([this] { Accept(); });
    }

private:
    /// Shown, each macro's name and description can be read whole: the list is as wide as its two columns, and the
    /// dialog grows for it, within the screen.
    void ShowMacros(bool show) {
        FMacroArea->setVisible(show);
        if (!show)
            return;
        // With a frame of 1, a scroll bar of 16 and columns of 90 and 210 this comes to 318. The
        // scroll bar is counted even when none is shown.
        int width = 2 * FMacroList->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int column = 0; column < FMacroList->columnCount(); ++column) {
            FMacroList->resizeColumnToContents(column);
            width += FMacroList->columnWidth(column);
        }
        FMacroList->setMinimumWidth(width);
        // Applies the new minimum width at once, so that geometry() below already has the dialog's
        // grown size.
        layout()->activate();
        setGeometry(FitToScreen(geometry()));
    }

    // The first column holds the name as GetMacroName writes it, so "$PATH()" goes in with its
    // parentheses. It replaces any selected text.
    void InsertMacro() {
        if (QTreeWidgetItem* row = FMacroList->currentItem())
            FParameters->insert(row->text(0));
    }

    // Always throws, so a check in Accept that fails ends it before FItem is touched.
    [[noreturn]] void Refuse(QLineEdit* field, std::string_view message) {
        field->setFocus();
        throw Exception(message);
    }

    void Accept() {
        const std::string parameters = TrimRight(Text(FParameters));
        SetText(FParameters, parameters);
        // A null list makes this a mere check, which shows its own message for an error. Just a
        // positive answer is one: $MARROWW answers a negative number and is accepted.
        const int error = ValidateCommand(parameters, nullptr, true);
        const std::string title = Trim(Text(FTitle));
        if (title.empty())
            Refuse(FTitle, "The Title cannot be blank");
        if (Trim(Text(FProgram)).empty())
            Refuse(FProgram, "The Program cannot be blank");
        // Editing may not take another tool's title either: their keys would clash.
        if (FList.TitleTaken(title, FSelf))
            Refuse(FTitle, Format("A tool called %s already exists", StripHotkey(title)));
        // Positions count from 1 and the cursor from 0: for "$FOO" the answer 5 puts the cursor at
        // 4, behind the name. This fits because the trimmed text was written back to the field
        // before the check.
        if (error > 0) {
            FParameters->setFocus();
            FParameters->setCursorPosition(error - 1);
            throw EAbort();
        }
        // Written only after all checks have passed. The key is left to EditTransferItem.
        FItem.Title = title;
        FItem.Path = Trim(Text(FProgram));
        FItem.WorkingDir = Text(FWorkingDir);
        FItem.CommandLine = parameters;
    }

    const TTransferList& FList;
    TTransferItem& FItem;
    // Null for a new tool, which has no title of its own in the list to keep.
    const TTransferItem* FSelf;
    QLineEdit* FTitle = Edit("edTitle");
    QLineEdit* FProgram = Edit("edProgram");
    QLineEdit* FWorkingDir = Edit("edWorkingDir");
    QLineEdit* FParameters = Edit("edParameters");
    QTreeWidget* FMacroList = new QTreeWidget(this);
    QPushButton* FInsert = Button("InsertButton", "&Insert");
    QPushButton* FMacroButton = Button("MacroButton", "&Macros");
    QWidget* FMacroArea = nullptr;
};

class TTransferDialog : public TDialog {
public:
    explicit TTransferDialog(TTransferList& list) : TDialog("Tool Options", 1427), FList(list) {
        SetBody(Column{
            Row{Stretch(Column{"&Tools:", Stretch(FItems)}), Column{FAdd, FDelete, FEdit, FUp, FDown, Stretch()}},
            Row{Label("ConflictLegend", "* = conflicting shortcut keys."), Stretch(), FClose,
                Button("HelpButton", "Help")}});
        FClose->setDefault(true);
        Connect(FItems, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
        Connect(FItems, &QListWidget::itemDoubleClicked, this, [this] { EditItem(); });
        Fill(0);
    }

private:
    std::vector<TTransferItem>& Items() { return FList.Items(); }
    int Selected() const { return FItems->currentRow(); }

    // Rebuilds all rows, since a change to one tool can start or end a conflict in another. Row n
    // always has to be Items()[n], as the other methods use the row as an index.
    void Fill(int selected) {
        FItems->clear();
        for (const TTransferItem& item : Items())
            FItems->addItem(ToQt((FList.AcceleratorConflicts(item) ? "* " : "   ") + item.Title.substr(0, 80)));
        // After the last of three tools is deleted, 2 is asked for and 1 is selected. An empty
        // list gives -1, which is no selection.
        FItems->setCurrentRow(std::min(selected, FItems->count() - 1));
        // The signal comes only when the current row changes; for a list that is empty from the
        // start it never does.
        UpdateControls();
    }

    // Move does not check its range and relies on this. In the first of three rows only Down is
    // on, and with a single tool neither is.
    void UpdateControls() {
        const int row = Selected();
        FEdit->setEnabled(row >= 0);
        FDelete->setEnabled(row >= 0);
        FUp->setEnabled(row > 0);
        FDown->setEnabled(row >= 0 && row < FItems->count() - 1);
    }

    void AddItem() {
        TTransferItem item;
        if (!EditTransferItem(FList, item, false))
            return;
        if (item.Title.empty())
            item.Title = ExtractFileName(item.Path);
        item.Key = FList.UniqueKey(item.Title);
        Items().push_back(std::move(item));
        Fill(static_cast<int>(Items().size()) - 1);
    }

    void EditItem() {
        const int row = Selected();
        if (row < 0)
            return;
        TTransferItem edited = Items()[row];
        if (!EditTransferItem(FList, edited, true))
            return;
        // The tool itself is named as the exception, so that its own old key does not count as
        // taken.
        edited.Key = FList.UniqueKey(edited.Title, &Items()[row]);
        Items()[row] = std::move(edited);
        Fill(row);
    }

    void DeleteItem() {
        const int row = Selected();
        if (row < 0 || !Confirm(Format("Delete the item entitled %s?", Items()[row].Title)))
            return;
        Items().erase(Items().begin() + row);
        Fill(row);
        FItems->setFocus();
    }

    // Takes -1 or 1. With A, B, C and B selected, Move(1) gives A, C, B and selects row 2, so the
    // selection follows the tool and Down goes off.
    void Move(int by) {
        const int row = Selected();
        std::swap(Items()[row], Items()[row + by]);
        Fill(row + by);
    }

    TTransferList& FList;
    QListWidget* FItems = ListBox("ItemList");
    QPushButton* FAdd = Button("AddButton", "&Add...", [this] { AddItem(); });
    QPushButton* FDelete = Button("DelButton", "&Delete", [this] { DeleteItem(); });
    QPushButton* FEdit = Button("EditButton", "&Edit", [this] { EditItem(); });
    QPushButton* FUp = Button("UpBtn", "&Up", [this] { Move(-1); });
    QPushButton* FDown = Button("DnBtn", "Do&wn", [this] { Move(1); });
    QPushButton* FClose = Button("CloseButton", "&Close", [this] { EndModal(TModalResult::Ok); });
};

}  // namespace

void ShowTransferDialog(TTransferList& list) {
    TTransferDialog(list).ShowModal();
}

bool EditTransferItem(const TTransferList& list, TTransferItem& item, bool editing) {
    // The item is a copy: the tool it came from is found by its key, which is unique.
    const TTransferItem* self = nullptr;
    // With `editing` off, or with a key that is not in the list, this finds nothing and the item
    // is treated as a new tool.
    for (const TTransferItem& other : list.Items())
        if (editing && other.Key == item.Key)
            self = &other;
    TTransferItem edited = item;
    TTransEditDlg dialog(list, edited, self);
    if (!dialog.Execute())
        return false;
    // The key follows the title, unique among the others.
    edited.Key = list.UniqueKey(edited.Title, self);
    item = std::move(edited);
    return true;
}

void EditTransferItems(QAction* marker) {
    EditTransferList(ShowTransferDialog, marker);
}

void InitTransDlg() {
    // Passes `editing` as true, so the item handed in should be a copy of a listed tool with its
    // key unchanged; otherwise its own title would count as another tool's.
    SetTransferItemEditor(
        [](const TTransferList& list, TTransferItem& item) { return EditTransferItem(list, item, true); });
}

void DoneTransDlg() {
    SetTransferItemEditor(nullptr);
}

}  // namespace tavrin
