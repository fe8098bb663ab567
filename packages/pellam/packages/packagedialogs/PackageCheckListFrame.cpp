/*
 * Shows the design packages of a TPackageList as a checkable list and adds, removes, installs or
 * uninstalls them. InitializeFrame connects the frame to the list and opens an update bracket on
 * the package manager; FinishFrame closes the bracket and drops the connection, so the two belong
 * together. Changes in the package list arrive through OnUpdateEditor and lead to
 * UpdatePackageList, which rebuilds the lines or only refreshes their marks. Each line stores an
 * index into FDesignPackageItems, through which ItemOf finds its package.
 */
#include "pellam/packages/packagedialogs/PackageCheckListFrame.h"

#include <QLabel>
#include <QListWidget>

#include "base/Format.h"
#include "base/Scope.h"
#include "pellam/packages/packagelist/PakComp.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

// Holds the line's index in FDesignPackageItems. The row number cannot serve for this, because the
// widget sorts its lines.
constexpr int EntryRole = Qt::UserRole;

}  // namespace

TFramePackageCheckList::TFramePackageCheckList()
    : FDesignPackageList(ListBox("DesignPackageList")),
      FLabelPackageFile(Label("LabelPackageFile")),
      FAddButton(Button("AddButton", "&Add...", [this] { AddPackage(); })),
      FRemoveButton(Button("RemoveButton", "&Remove", [this] { Guarded([&] { RemovePackage(); }); })),
      FButtonComponents(Button("ButtonComponents", "&Components", [this] { ShowComponents(); })),
      FEditButton(Button("EditButton", "&Edit")) {
    setObjectName("FramePackageCheckList1");
    FDesignPackageList->setSortingEnabled(true);
    FDesignPackageList->setUniformItemSizes(true);
    FEditButton->setEnabled(false);
    auto* file = Panel(Column{FLabelPackageFile}, TMargins::Usual);
    file->setObjectName("Panel1");
    SetBody(Column{Stretch(FDesignPackageList), file,
                   Row{Stretch(), FAddButton, FRemoveButton, FEditButton, FButtonComponents}});
    Connect(FDesignPackageList, &QListWidget::currentRowChanged, this, [this] { DesignPackageListClick(); });
    // Qt emits itemChanged for marks set by code too, not just for clicks. Code that changes lines
    // therefore blocks the list's signals first, or a mere refresh would install and uninstall
    // packages.
    Connect(FDesignPackageList, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* line) { Guarded([&] { DesignPackageListClickCheck(*line); }); });
}

TFramePackageCheckList::~TFramePackageCheckList() {
    // The owner finishes the frame; this only keeps the bracket balanced when it did not.
    if (FInUpdateBracket)
        Guarded([&] { FinishFrame(); });
}

void TFramePackageCheckList::InitializeFrame(TPackageList& packageList) {
    FPackageList = &packageList;
    FComponentsDlg = std::make_unique<TPakComponentsDlg>();
    // The dialog asks for the package through this callback, so one instance can follow the
    // selection.
    FComponentsDlg->OnGetPakListItem = [this] { return GetSelectedPackageListItem(); };
    FPackageList->OnUpdateEditor = [this](TPackageList&, TPackageListUpdate update) {
        if (FPackageList)
            UpdatePackageList(update);
    };
    UpdatePackageList(TPackageListUpdate::All);
    if (FDesignPackageList->count() > 0)
        FDesignPackageList->setCurrentRow(0);
    // With an empty list no row change is signalled, yet the label and the buttons still need
    // their state.
    DesignPackageListClick();
    Packages().BeginUpdate();
    // Set only after BeginUpdate has returned, so FinishFrame does not close a bracket that failed
    // to open.
    FInUpdateBracket = true;
    // Double-clicking an entry edits nothing: the button stays out of sight.
    FEditButton->hide();
}

void TFramePackageCheckList::FinishFrame() {
    if (FInUpdateBracket) {
        // Cleared before the call, so the destructor does not end the bracket a second time if
        // EndUpdate throws.
        FInUpdateBracket = false;
        Packages().EndUpdate();
    }
    ClearPackageList();
    FComponentsDlg.reset();
    if (FPackageList)
        FPackageList->OnUpdateEditor = nullptr;
    FPackageList = nullptr;
}

// All works by recursion, so OnUpdatePackageList is called four times for it: once for each of the
// three parts and then once for All itself. The two runtime kinds change nothing in this frame and
// only reach that callback.
void TFramePackageCheckList::UpdatePackageList(TPackageListUpdate update) {
    using enum TPackageListUpdate;
    switch (update) {
        case All:
            UpdatePackageList(InstalledList);
            UpdatePackageList(BuildWithRuntimePackages);
            UpdatePackageList(RuntimePackages);
            break;
        case InstalledList: {
            // Rebuilding the lines loses the selection, so it is saved before and restored after.
            const tavrin::TSaveListIndex saved = SaveListIndex();
            ListPackages();
            RestoreListIndex(saved);
            break;
        }
        case InstalledState:
            RefreshChecks();
            EnableButtons();
            break;
        case BuildWithRuntimePackages:
        case RuntimePackages:
            break;
    }
    if (OnUpdatePackageList)
        OnUpdatePackageList(*this, update);
}

void TFramePackageCheckList::GetExcludedPackages(tavrin::TExcludedPackages& excluded) const {
    excluded.Clear();
    if (!FPackageList)
        return;
    for (const auto& item : FPackageList->Items())
        if (item->IsShownInList() && !item->IsInstalled()) {
            // Starts out empty, so a package whose description cannot be read is still listed,
            // without one.
            std::string description;
            Guarded([&] { description = item->GetDescription(); });
            excluded.Add(item->FileName(), description);
        }
}

Ref<TPackageListItem> TFramePackageCheckList::ItemOf(const QListWidgetItem* line) const {
    // A null line gives -1 and so no item. The range check also covers an index that does not fit
    // the current items.
    const int index = line ? line->data(EntryRole).toInt() : -1;
    return index >= 0 && index < std::ssize(FDesignPackageItems) ? FDesignPackageItems[index].second : nullptr;
}

Ref<TPackageListItem> TFramePackageCheckList::GetSelectedPackageListItem() const {
    return FDesignPackageList->count() > 0 ? ItemOf(FDesignPackageList->currentItem()) : nullptr;
}

Ref<TPackageListItem> TFramePackageCheckList::GetDesignPackageListItem(int index) const {
    return ItemOf(FDesignPackageList->item(index));
}

// Packages are compared by reference, not by their text. Without a match the selection stays where
// it was. The final call matters when the row was already current, since Qt then signals no
// change.
void TFramePackageCheckList::HighlightPackage(const Ref<TPackageListItem>& item) {
    for (int index = 0; index < FDesignPackageList->count(); ++index)
        if (ItemOf(FDesignPackageList->item(index)) == item)
            FDesignPackageList->setCurrentRow(index);
    DesignPackageListClick();
}

void TFramePackageCheckList::ListPackages() {
    ClearPackageList();
    const QSignalBlocker blocker(FDesignPackageList);
    FDesignPackageItems = FPackageList->GetDesignItems();
    for (size_t index = 0; index < FDesignPackageItems.size(); ++index) {
        auto* line = new QListWidgetItem(ToQt(FDesignPackageItems[index].first));
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        // Stored before the line is added, because sorting may put it at another row. Items "b"
        // and "a" end up at rows 1 and 0 but keep the indexes 0 and 1.
        line->setData(EntryRole, static_cast<int>(index));
        FDesignPackageList->addItem(line);
    }
    RefreshChecks();
}

void TFramePackageCheckList::ClearPackageList() {
    // Clearing would otherwise signal a row change halfway, while the old items are still there.
    const QSignalBlocker blocker(FDesignPackageList);
    FDesignPackageList->clear();
    FDesignPackageItems.clear();
}

void TFramePackageCheckList::RefreshChecks() {
    const QSignalBlocker blocker(FDesignPackageList);
    for (int index = 0; index < FDesignPackageList->count(); ++index)
        if (const auto item = ItemOf(FDesignPackageList->item(index)))
            FDesignPackageList->item(index)->setCheckState(item->IsInstalled() ? Qt::Checked : Qt::Unchecked);
}

tavrin::TSaveListIndex TFramePackageCheckList::SaveListIndex() const {
    tavrin::TSaveListIndex saved;
    if (FDesignPackageList->count() > 0) {
        // Both row and text are kept: the text finds the same package again, and the row is the
        // fallback when it is gone.
        saved.Index = FDesignPackageList->currentRow();
        if (saved.Index != -1)
            saved.Text = FromQt(FDesignPackageList->item(saved.Index)->text());
    }
    return saved;
}

void TFramePackageCheckList::RestoreListIndex(const tavrin::TSaveListIndex& saved) {
    const QSignalBlocker blocker(FDesignPackageList);
    // Starting from no selection lets the test after the loop tell whether the text was found.
    FDesignPackageList->setCurrentRow(-1);
    if (saved.Index != -1) {
        for (int index = 0; index < FDesignPackageList->count(); ++index)
            if (FromQt(FDesignPackageList->item(index)->text()) == saved.Text) {
                FDesignPackageList->setCurrentRow(index);
                break;
            }
        // The old row number is used when the text is gone, limited to the last row. If row 4 of
        // five lines was removed, four are left, 4 < 4 fails and row 3 is selected.
        if (FDesignPackageList->currentRow() < 0 && FDesignPackageList->count() > 0)
            FDesignPackageList->setCurrentRow(saved.Index < FDesignPackageList->count()
                                                  ? saved.Index
                                                  : FDesignPackageList->count() - 1);
    }
    // The signals are blocked above, so the label and the buttons are updated by hand.
    DesignPackageListClick();
}

void TFramePackageCheckList::DesignPackageListClick() {
    const auto item = GetSelectedPackageListItem();
    FLabelPackageFile->setText(item ? ToQt(item->FileName()) : QString());
    EnableButtons();
}

void TFramePackageCheckList::EnableButtons() {
    const auto item = GetSelectedPackageListItem();
    FButtonComponents->setEnabled(item && item->IsInstalled());
    FRemoveButton->setEnabled(bool(item));
    FEditButton->setEnabled(bool(item));
}

// The widget has already changed the mark when this runs. The package is toggled to follow it, and
// afterwards the mark is set again from what the package really is.
void TFramePackageCheckList::DesignPackageListClickCheck(QListWidgetItem& line) {
    const auto item = ItemOf(&line);
    if (!item)
        return;
    // Ticking a line need not select it, so it is selected here to make the label and buttons
    // describe the package being changed.
    FDesignPackageList->setCurrentItem(&line);
    const TFinally refresh([&] {
        // A declined or failed change leaves the mark as the item is.
        const QSignalBlocker blocker(FDesignPackageList);
        // The line is searched for again instead of using `line`, because a toggle that causes a
        // rebuild through OnUpdateEditor deletes the old lines.
        for (int index = 0; index < FDesignPackageList->count(); ++index)
            if (ItemOf(FDesignPackageList->item(index)) == item)
                FDesignPackageList->item(index)->setCheckState(item->IsInstalled() ? Qt::Checked : Qt::Unchecked);
    });
    ToggleIsInstalled(*item);
}

// A refusal returns before anything has changed, and the caller's final block puts the mark back.
void TFramePackageCheckList::ToggleIsInstalled(TPackageListItem& item) {
    if (!item.PromptCanUninstall())
        return;
    Guarded([&] { item.ToggleIsInstalled(); });
    UpdatePackageList(TPackageListUpdate::RuntimePackages);
    EnableButtons();
}

void TFramePackageCheckList::AddPackage() {
    if (!FPackageList)
        return;
    TFileDialog dialog{.Title = "Add Design Package",
                       .Filter = "Package library  (*.qpl)|*.qpl|Any file (*.*)|*.*",
                       .DefaultExt = "qpl"};
    Ref<TPackageListItem> last;
    for (const std::string& file : dialog.OpenMany()) {
        // Reset for each file, so `last` belongs to the final file chosen. If that one fails,
        // nothing is highlighted, even when earlier ones were added.
        last = nullptr;
        Guarded([&] { last = FPackageList->AddPackage(file); });
    }
    if (last)
        HighlightPackage(last);
}

void TFramePackageCheckList::RemovePackage() {
    const auto item = GetSelectedPackageListItem();
    if (!item)
        return;
    if (!item->PromptCanRemove())
        return;
    // An installed package is uninstalled first, while it is still part of the list; then it is
    // hidden and removed.
    if (item->IsInstalled())
        Guarded([&] { item->SetIsInstalled(false); });
    item->SetIsShownInList(false);
    item->Remove();
    // The removed text is normally not found any more, so the selection moves to the line that
    // took its place, or to the last one.
    UpdatePackageList(TPackageListUpdate::InstalledList);
    UpdatePackageList(TPackageListUpdate::RuntimePackages);
}

void TFramePackageCheckList::ShowComponents() {
    if (FComponentsDlg)
        FComponentsDlg->ShowModal();
}

}  // namespace pellam
