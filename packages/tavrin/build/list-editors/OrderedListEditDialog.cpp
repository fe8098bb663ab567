/*
 * Extends the ordered list with an edit line for adding, replacing and deleting items, and can
 * check them as folders. Selecting a row copies its text into the edit; the buttons act on the
 * edit or the selection and end in UpdateControls, which decides what is allowed next. ResolvePath
 * is the one test for a valid folder, used for greying, for purging and as the start of browsing.
 * Callers read Values after Execute, or use DirListDialog for a string separated by ";".
 */
#include "tavrin/build/list-editors/OrderedListEditDialog.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Paths.h"
#include "plugin-api/Platforms.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"

namespace tavrin {

TOrderedListEditDlg::TOrderedListEditDlg(const TStrings& items, TListEditSetup setup, QWidget* below)
    : TCreationOrderDlg(setup.Caption, 1659), FSetup(std::move(setup)), FElementEdit(Edit("ElementEdit")) {
    FReplaceButton = Button("ReplaceButton", "&Replace", [this] {
        // The current item can be used without a test, because UpdateControls enables this button
        // only when there is one.
        SetItemText(*CreationList->currentItem(), Trim(Text(FElementEdit)));
        UpdateControls();
    });
    FAddButton = Button("AddButton", "&Add", [this] { AddItem(Trim(Text(FElementEdit))); });
    FDeleteButton = Button("DeleteButton", "&Delete", [this] {
        DeleteItems(&QListWidgetItem::isSelected);
        // After a deletion another row may have become current and filled the edit, so it is
        // emptied last.
        FElementEdit->clear();
        CreationList->setFocus();
    });
    QPushButton* purge = Button("DeleteInvalidBtn", "Delete Invalid &Paths", [this] {
        DeleteItems([this](QListWidgetItem& item) { return !ResolvePath(FromQt(item.text())); });
    });
    QPushButton* browse = Button("BrowseButton", {}, [this] { BrowseClick(); });
    browse->setIcon(ThemeIcon("document-open-folder"));
    browse->setToolTip("Browse for folder...");
    QLabel* greyed = Label("InvalidPathLbl", "Greyed items denote invalid path.");

    SetListBody(FSetup.LabelText, Column{greyed, Row{Stretch(FElementEdit), browse},
                                         Row{FReplaceButton, FAddButton, FDeleteButton, purge, Stretch()},
                                         below ? TLayoutItem(below) : TLayoutItem()});
    setMinimumWidth(std::max(minimumSizeHint().width(), 460));
    greyed->setVisible(FSetup.ValidatePaths);
    purge->setVisible(FSetup.ValidatePaths);
    browse->setVisible(FSetup.Browse);
    CreationList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Switches off the dragging that the base constructor has set up, so rows move with the two
    // buttons only.
    CreationList->setDragDropMode(QAbstractItemView::NoDragDrop);

    Connect(CreationList, &QListWidget::currentTextChanged, FElementEdit, &QLineEdit::setText);
    OnChange({FElementEdit}, [this] { UpdateControls(); });
    FElementEdit->installEventFilter(this);
    // Text that was typed but not yet added is taken along on OK. If it is empty or already in the
    // list, Add is disabled and nothing happens.
    OnAccept([this] {
        if (FAddButton->isEnabled())
            FAddButton->click();
    });

    for (const std::string& item : items)
        SetItemText(*new QListWidgetItem(CreationList), item);
    CreationList->setCurrentRow(0);
    items.empty() ? FElementEdit->setFocus() : CreationList->setFocus();
    UpdateControls();
}

TStrings TOrderedListEditDlg::Values() const {
    return Items(CreationList);
}

void TOrderedListEditDlg::UpdateControls() {
    TCreationOrderDlg::UpdateControls();
    const std::string text = Trim(Text(FElementEdit));
    const bool known = std::ranges::any_of(
        Values(), [&](const std::string& item) { return FSetup.ValidatePaths ? item == text : SameText(item, text); });
    FAddButton->setEnabled(!text.empty() && !known);
    // Replacing follows the same rule as adding, so it cannot create a duplicate either.
    FReplaceButton->setEnabled(FAddButton->isEnabled() && CreationList->currentItem());
    FDeleteButton->setEnabled(!CreationList->selectedItems().empty());
}

// Enter in the edit adds its text, if that is new.
bool TOrderedListEditDlg::eventFilter(QObject* watched, QEvent* event) {
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    if (watched != FElementEdit || (key != Qt::Key_Return && key != Qt::Key_Enter) || !FAddButton->isEnabled())
        return TCreationOrderDlg::eventFilter(watched, event);
    // Returning true afterwards stops the key here, so it does not also press the default button
    // of the dialog. The text is selected so that the next item can be typed over it.
    FAddButton->click();
    FElementEdit->selectAll();
    return true;
}

void TOrderedListEditDlg::SetItemText(QListWidgetItem& item, const std::string& text) {
    item.setText(ToQt(text));
    // An empty QVariant removes a colour set earlier, which matters when a greyed item is replaced
    // by a valid path.
    item.setData(Qt::ForegroundRole, FSetup.ValidatePaths && !ResolvePath(text) ? ToQColor(clGrayText) : QVariant());
}

void TOrderedListEditDlg::AddItem(const std::string& text) {
    auto* item = new QListWidgetItem(CreationList);
    SetItemText(*item, text);
    CreationList->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    UpdateControls();
}

void TOrderedListEditDlg::DeleteItems(const std::function<bool(QListWidgetItem&)>& matches) {
    // Collected first and deleted afterwards, because deleting during the loop would shift the
    // rows and skip the one behind each deleted item.
    std::vector<QListWidgetItem*> doomed;
    for (int row = 0; row < CreationList->count(); ++row)
        if (matches(*CreationList->item(row)))
            doomed.push_back(CreationList->item(row));
    // OK would add it again.
    QString pending = FElementEdit->text();
    for (QListWidgetItem* item : doomed) {
        // The edit's text is remembered before the loop, as deleting the current row makes another
        // one current and overwrites it. It is put back at the end unless it belonged to a deleted
        // item.
        if (item->text() == pending)
            pending.clear();
        delete item;
    }
    FElementEdit->setText(pending);
    UpdateControls();
}

void TOrderedListEditDlg::BrowseClick() {
    // A handler of the caller comes first, then a file dialog if there is a filter, and otherwise
    // a folder dialog. From a file only the name is taken, without its folder. The folder dialog
    // starts at the path in the edit, or at BaseDir when that does not resolve.
    if (FSetup.BrowseHandler) {
        FSetup.BrowseHandler(*FElementEdit);
    } else if (!FSetup.Filter.empty()) {
        if (const auto file = TFileDialog{.Filter = FSetup.Filter}.Open())
            SetText(FElementEdit, ExtractFileName(*file));
    } else if (const auto folder =
                   SelectDirectory(FSetup.Caption, ResolvePath(Text(FElementEdit)).value_or(FSetup.BaseDir))) {
        SetText(FElementEdit, *folder);
    }
}

std::optional<std::string> TOrderedListEditDlg::ResolvePath(const std::string& path) const {
    const std::string expanded = ExpandRootMacro(path);
    // The path is tried as it stands, then with %PLATFORM% replaced by the 64-bit Linux platform,
    // so "lib/%PLATFORM%" counts as valid when that platform's folder exists below BaseDir. The
    // first existing folder is answered, and upper and lower case need not match.
    for (const std::string& candidate : {expanded, ReplaceText(expanded, "%PLATFORM%", cLinux64Platform)})
        if (const std::string folder = FindPathIgnoringCase(ExpandFileName(candidate, FSetup.BaseDir));
            DirectoryExists(folder))
            return folder;
    return std::nullopt;
}

std::string DirListDialog(std::string_view value, TListEditSetup setup) {
    TOrderedListEditDlg dialog(SplitList(value), std::move(setup));
    // Cancelling gives back the caller's string unchanged, so the result can be stored either way.
    return dialog.Execute() ? Join(dialog.Values(), ";") : std::string(value);
}

}  // namespace tavrin
