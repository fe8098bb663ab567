/*
 * Runs a dialog that lists named files, where typing the start of a name, clicking or pressing the
 * arrow keys picks an entry. With a callback, GetFiles fills the list, again on every toggle of
 * the group box, and the status bar shows the path of a single selection. The edit line and the
 * list drive each other: EditChange looks the typed text up in the list, and ListClick copies the
 * current entry back. SelectedFiles then reads the paths stored with the selected items.
 */
#include "tavrin/workbench/modules/ViewDlg.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <vector>

#include "base/IniFile.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Connect.h"
#include "ui/Layout.h"

namespace tavrin {
namespace {

constexpr char MainWindowSection[] = "Main Window";
constexpr char ViewAllFilesValue[] = "ViewAllFiles";
// A caller that fills the list itself must store each path under this role, or SelectedFiles
// returns an empty string for that entry.
constexpr int PathRole = Qt::UserRole;

/// The size of the last dialog that was hidden, for this run only.
QSize LastSize;

// Compares only as much of the entry as was typed, so "UnitMain" against "un" gives 0. A negative
// result means that the entry sorts before the typed text.
int CompareStart(const QString& entry, const QString& typed) {
    return QString::compare(entry.left(typed.size()), typed, Qt::CaseInsensitive);
}

}  // namespace

TViewDialog::TViewDialog(QWidget* owner, TGetFiles getFiles)
    : TDialog("View Module"),
      FGetFiles(std::move(getFiles)),
      FEdit(Edit("Edit")),
      FListBox(::ListBox("ListBox")),
      FProjectGroup(CheckBox("cbProjectGroup", "&All files in project group", true)),
      FStatusBar(new QStatusBar) {
    // Passing the window flags again keeps the dialog a window of its own; setParent without them
    // would make it a child widget inside the owner.
    setParent(owner, windowFlags());
    FStatusBar->setObjectName("StatusBar");
    FStatusBar->setSizeGripEnabled(false);
    // The list keeps the order that GetFiles gives it: Qt would sort it by case, and typing looks names up without.
    FListBox->setSortingEnabled(false);
    FListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetBody(Column{FEdit, Stretch(FListBox), FProjectGroup, Buttons(Ok | Cancel | Help), FStatusBar});
    FOKButton = StandardButton(Ok);
    FOKButton->setDefault(true);
    setMinimumSize(304, 328);
    // An unset QSize is -1 by -1, so the first dialog opens at 317 by 340; a last size of 500 by
    // 330 gives 500 by 340.
    resize(LastSize.expandedTo(QSize(317, 340)));

    FEdit->installEventFilter(this);
    Connect(FEdit, &QLineEdit::textEdited, this, [this] { EditChange(); });
    Connect(FListBox, &QListWidget::itemClicked, this, [this] { ListClick(); });
    Connect(FListBox, &QListWidget::itemSelectionChanged, this, [this] { UpdateStatusBar(); });
    Connect(FListBox, &QListWidget::itemDoubleClicked, this, [this] {
        if (FOKButton->isEnabled())
            EndModal(Ok);
    });
    if (FGetFiles) {
        // The stored setting is applied before the signal is connected, so restoring it does not
        // fill the list a second time.
        FProjectGroup->setChecked(AppIniFile().ReadBool(MainWindowSection, ViewAllFilesValue, true));
        Connect(FProjectGroup, &QCheckBox::toggled, this, [this] { GetFiles(); });
        GetFiles();
    } else {
        FProjectGroup->hide();
        FStatusBar->hide();
    }
}

TViewDialog::~TViewDialog() {
    // The choice is kept however the dialog was closed, but only if the box was in use.
    if (FGetFiles && HasAppIniFile())
        AppIniFile().WriteBool(MainWindowSection, ViewAllFilesValue, FProjectGroup->isChecked());
}

void TViewDialog::GetFiles() {
    TViewListFiles files;
    FGetFiles(files, FProjectGroup->isChecked());
    std::vector<std::pair<QString, QString>> entries;
    for (const auto& [name, path] : files)
        entries.emplace_back(ToQt(name), ToQt(path));
    // In the order in which typing looks names up; names that differ only by case keep the map's order.
    std::ranges::stable_sort(entries, [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    FListBox->clear();
    for (const auto& [name, path] : entries) {
        auto* item = new QListWidgetItem(name, FListBox);
        item->setData(PathRole, path);
    }
    UpdateStatusBar();
}

// Stops at the first entry past the typed text, so the list must be sorted without regard to case,
// also when the caller fills it. With Alpha, beta and Gamma, "be" skips Alpha and picks beta; "c"
// stops at Gamma, clears the selection and disables OK. Empty text leaves the selection as it is.
void TViewDialog::EditChange() {
    const QString typed = FEdit->text();
    if (typed.isEmpty())
        return;
    for (int row = 0; row < FListBox->count(); ++row) {
        QListWidgetItem* item = FListBox->item(row);
        const int order = CompareStart(item->text(), typed);
        if (order < 0)
            continue;
        if (order == 0) {
            FListBox->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
            FListBox->scrollToItem(item);
            FOKButton->setEnabled(true);
            return;
        }
        break;
    }
    FListBox->clearSelection();
    FOKButton->setEnabled(false);
}

void TViewDialog::ListClick() {
    QListWidgetItem* current = FListBox->currentItem();
    if (!current && FListBox->selectedItems().size() != 1) {
        FEdit->clear();
        FStatusBar->clearMessage();
    } else if (current) {
        // setText does not emit textEdited, so this starts no new lookup. Selecting the whole text
        // lets the next typed character replace it.
        FEdit->setText(current->text());
        FEdit->selectAll();
        FOKButton->setEnabled(true);
        UpdateStatusBar();
    }
}

void TViewDialog::UpdateStatusBar() {
    const auto selected = FListBox->selectedItems();
    const QString path = selected.size() == 1 ? selected.front()->data(PathRole).toString() : QString();
    if (path.isEmpty())
        FStatusBar->clearMessage();
    else
        FStatusBar->showMessage(FStatusBar->fontMetrics().elidedText(path, Qt::ElideMiddle, FStatusBar->width() - 8));
}

bool TViewDialog::Execute() {
    if (!FEdit->text().isEmpty())
        EditChange();
    // Clearing the selection leaves the current item in place, so a current item alone does not
    // prove that something is picked.
    FOKButton->setEnabled(FListBox->currentItem() && !FListBox->selectedItems().empty());
    return TDialog::Execute();
}

TStrings TViewDialog::SelectedFiles() const {
    TStrings files;
    for (int row = 0; row < FListBox->count(); ++row)
        if (QListWidgetItem* item = FListBox->item(row); item->isSelected())
            files.push_back(FromQt(item->data(PathRole).toString()));
    return files;
}

void TViewDialog::hideEvent(QHideEvent* event) {
    LastSize = size();
    TDialog::hideEvent(event);
}

bool TViewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool toList = !(key->modifiers() & Qt::AltModifier) &&
                            (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown ||
                             key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
        // The list moves its selection on a copy of the key, modifiers included, and ListClick
        // then shows the new name. Returning true keeps the key from the edit line, so the focus
        // can stay there.
        if (toList) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(FListBox, &copy);
            ListClick();
            return true;
        }
    }
    return TDialog::eventFilter(watched, event);
}

}  // namespace tavrin
