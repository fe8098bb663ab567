// The Watch List's watches and their groups: adding, editing, switching off and deleting watches, and the tabs of
// the groups they are kept in.
#include "tavrin/debugger/views/WatchWin.h"

#include <algorithm>

#include "base/Format.h"
#include "controls/TabSet.h"
#include "controls/VirtualTree.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/WatchEd.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "ui/Dialogs.h"

namespace tavrin {

// The index is clamped because tabs and groups can differ for a moment: with two groups left and
// tab 2 still current, this answers group 1. The result is the live list, so a caller that removes
// watches while it loops must walk a copy.
std::vector<PWatchItem>& TWatchWindow::CurWatches() const {
    return WatchGroups()[std::clamp(CurrentGroup(), 0, WatchGroups().Count() - 1)].Watches;
}

// A negative tab index, as when no tab is current, counts as the first group.
int TWatchWindow::CurrentGroup() const {
    return std::max(FTabs->TabIndex(), 0);
}

void TWatchWindow::SelectGroup(int index) {
    FTabs->SetTabIndex(index);
}

// An empty expression opens the properties dialog, and cancelling it returns before the watch is
// in any list. The list is asked for after the dialog, since ModifyWatch may have selected another
// group meanwhile.
void TWatchWindow::AddWatch(std::string_view expression, std::string_view groupName) {
    std::string group = WatchGroups()[CurrentGroup()].Name;
    if (!groupName.empty()) {
        group = WatchGroups()[WatchGroups().Add(groupName)].Name;
        SyncTabs();
    }
    PWatchItem watch = NewWatch(std::string(expression));
    watch->TabName = group;
    if (expression.empty() && !ModifyWatch(watch, true))
        return;
    // An earlier pass may have gone past the end of the list, so it starts over to reach the new
    // watch.
    FEvaluator.Restart();
    CurWatches().push_back(watch);
    WatchGroups().Changed();
    WatchAddedToListView();
    FEvaluator.Step();
}

// Answers false when the dialog is cancelled. With `adding` set the watch is in no list yet and
// the caller appends it; otherwise a change of group moves it here.
bool TWatchWindow::ModifyWatch(const PWatchItem& watch, bool adding) {
    if (watch->Expr.empty())
        watch->Expr = GetEvalTokenBlock(nullptr, INT_MAX, false).Text;
    // Copied before the dialog runs, because its result is found in the watch itself afterwards.
    const std::string oldExpr = watch->Expr, oldGroup = watch->TabName;
    // Before a debugger is chosen every format may be picked; the debugger ignores what it cannot show.
    const auto debugger = DebugMgr->GetCurrentDebugger();
    TWatchEditDlg dialog(debugger ? debugger->GetSupportedWatchFormats() : AllWatchFormats);
    dialog.SetData(*watch);
    if (!dialog.Execute())
        return false;
    // Group names ignore case, so going from "Locals" to "locals" is no move.
    const bool groupChanged = !SameText(oldGroup, watch->TabName);
    if (!adding && groupChanged)
        RemoveWatch(watch);
    // Value and members were read with the old settings, so both must be fetched again, and the
    // old inspector walks the old expression.
    watch->Evaluated = watch->Inspected = watch->Respelling = false;
    watch->ExpressionInspector = nullptr;
    // The target tab has to be current before the append below, which goes through CurWatches.
    if (const int group = WatchGroups().IndexOf(watch->TabName); group >= 0) {
        SelectGroup(group);
    } else {
        FEvaluator.Restart();
        AddWatchGroup(watch->TabName);
    }
    if (!adding && groupChanged) {
        CurWatches().push_back(watch);
        WatchAddedToListView();
    }
    // The mark belonged to the old expression's data watch.
    if (watch->Expr != oldExpr)
        watch->BPSet = false;
    WatchGroups().Changed();
    return true;
}

void TWatchWindow::EditWatch() {
    const PWatchItem watch = GetCurrentWatch();
    if (!watch) {
        AddWatch("");
        return;
    }
    if (!ModifyWatch(watch, false))
        return;
    // Rows of members below the node came from the inspector that was just dropped.
    if (TVirtualNode* node = NodeOf(watch))
        FTree->ResetNode(node);
    RepaintWatch(watch);
    UpdateWatches();
}

// Takes the watch out of the groups but leaves the tree alone, so the caller must list the rows
// anew. The awaited result is given up first, while the watch is still in its group.
void TWatchWindow::RemoveWatch(const PWatchItem& watch) {
    FEvaluator.WatchRemoved(watch);
    for (auto& group : WatchGroups().Items())
        std::erase(group.Watches, watch);
    WatchGroups().Changed();
    UpdateWatches();
}

// A selected member stands for the watch above it, and a watch is listed once: selecting a watch
// and two of its members gives one entry.
std::vector<PWatchItem> TWatchWindow::SelectedWatches() const {
    std::vector<PWatchItem> watches;
    for (TVirtualNode* node : FTree->SelectedNodes()) {
        while (node->Parent())
            node = node->Parent();
        if (auto watch = node->DataOr<PWatchItem>(); watch && std::ranges::find(watches, watch) == watches.end())
            watches.push_back(std::move(watch));
    }
    return watches;
}

void TWatchWindow::DeleteWatch() {
    const std::vector<PWatchItem> watches = SelectedWatches();
    if (watches.empty())
        return;
    // The row that follows the last deleted one keeps the focus, or else the one before the first.
    const auto& list = CurWatches();
    // Of A, B, C, D with B and C selected, the search from index 3 finds D. With C and D selected
    // nothing follows, so the search back from index 1 finds B. When all go, `next` stays null.
    const auto indexOf = [&](const PWatchItem& watch) { return std::ranges::find(list, watch) - list.begin(); };
    PWatchItem next;
    for (auto index = indexOf(watches.back()) + 1; index < static_cast<long>(list.size()) && !next; ++index)
        if (std::ranges::find(watches, list[index]) == watches.end())
            next = list[index];
    for (auto index = indexOf(watches.front()) - 1; index >= 0 && !next; --index)
        if (std::ranges::find(watches, list[index]) == watches.end())
            next = list[index];
    for (const PWatchItem& watch : watches)
        RemoveWatch(watch);
    LoadWatchesToListView();
    FTree->SelectOnly(NodeOf(next));
}

// Works on the current group. DeleteGroup tells a declined question by the watches that are still
// there afterwards.
void TWatchWindow::DeleteAllWatches() {
    if (CurWatches().empty() || !Confirm("Delete all watches?"))
        return;
    FEvaluator.Cancel();
    FTree->Clear();
    CurWatches().clear();
    WatchGroups().Changed();
    UpdateWatches();
}

// Also called by the tree's check box. Where nothing changes, the repaint still brings the check
// mark in line with the watch.
void TWatchWindow::SetWatchEnabled(const PWatchItem& watch, bool enabled) {
    if (watch->Enabled == enabled) {
        RepaintWatch(watch);
        return;
    }
    watch->Enabled = enabled;
    watch->Evaluated = watch->Respelling = false;
    WatchGroups().Changed();
    if (!enabled) {
        FEvaluator.WatchRemoved(watch);
        // With Inspected cleared InspectorOf answers null, so the reset node comes back without
        // members.
        watch->Inspected = false;
        if (TVirtualNode* node = NodeOf(watch))
            FTree->ResetNode(node);
    }
    RepaintWatch(watch);
    if (enabled)
        UpdateWatches();
}

void TWatchWindow::SetAllEnabled(bool enabled) {
    for (const PWatchItem& watch : std::vector(CurWatches()))
        SetWatchEnabled(watch, enabled);
}

void TWatchWindow::SetSelectedEnabled(bool enabled) {
    for (const PWatchItem& watch : SelectedWatches())
        SetWatchEnabled(watch, enabled);
}

void TWatchWindow::AddWatchGroup(std::string_view name) {
    // The group and its tab must exist before the tab can be selected.
    WatchGroups().Add(name);
    SyncTabs();
    SelectGroup(WatchGroups().IndexOf(name));
}

void TWatchWindow::DeleteGroup() {
    // The first group always stays, and so do its watches.
    const int group = CurrentGroup();
    if (group == 0)
        return;
    DeleteAllWatches();
    // Watches that remain mean that the question was declined, so the group stays as well.
    if (!CurWatches().empty())
        return;
    WatchGroups().Remove(group);
    {
        // Group and tab go together with the signals blocked; what a tab change would do follows
        // below, once the indexes agree again.
        const QSignalBlocker blocker(FTabs);
        FTabs->DeleteTab(group);
    }
    FEvaluator.SetGroup(CurrentGroup());
    LoadWatchesToListView();
    DebugUpdate();
}

void TWatchWindow::MoveWatchesToGroup(int target) {
    if (target < 0 || target >= WatchGroups().Count() || target == CurrentGroup())
        return;
    // The reference holds through the loop, since RemoveWatch erases watches and never a group.
    TWatchGroup& group = WatchGroups()[target];
    for (const PWatchItem& watch : SelectedWatches()) {
        RemoveWatch(watch);
        // Without this the next desktop load puts the watch back where it was.
        watch->TabName = group.Name;
        group.Watches.push_back(watch);
    }
    WatchGroups().Changed();
    SelectGroup(target);
    UpdateWatches();
}

void TWatchWindow::CycleGroups(bool backward) {
    FTabs->SelectNext(!backward);
}

void TWatchWindow::ClearList() {
    FEvaluator.Cancel();
    FTree->Clear();
    WatchGroups().Clear();
    GroupsChanged();
}

// Called when the groups were replaced as a whole. Tabs are cut back to one and built up again
// with signals blocked, so the list is loaded once, at the end, for the first group.
void TWatchWindow::GroupsChanged() {
    FEvaluator.Cancel();
    {
        const QSignalBlocker blocker(FTabs);
        while (FTabs->Count() > 1)
            FTabs->DeleteTab(FTabs->Count() - 1);
        SyncTabs();
        FTabs->SetTabIndex(0);
    }
    FEvaluator.SetGroup(0);
    LoadWatchesToListView();
    DebugUpdate();
}

// Adds missing tabs and corrects captions but removes none; surplus tabs are up to DeleteGroup and
// GroupsChanged.
void TWatchWindow::SyncTabs() {
    const QSignalBlocker blocker(FTabs);
    for (int index = 0; index < WatchGroups().Count(); ++index) {
        const std::string caption = GroupCaption(WatchGroups()[index].Name);
        if (index >= FTabs->Count())
            FTabs->AddTab(caption);
        else if (FTabs->Caption(index) != caption)
            FTabs->SetCaption(index, caption);
    }
}

}  // namespace tavrin
