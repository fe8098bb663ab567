// Rebuilding the tree from the context, keeping which rows were expanded and selected, and where it was scrolled.

#include <QScrollBar>

#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "controls/VirtualTree.h"
#include "tavrin/structure/StructureViewServices.h"

namespace tavrin {
namespace {

/// One remembered row: its caption, its states, and the entries of those of its children that were expanded or
/// selected.
struct TExpandedItem {
    std::string Caption;
    bool Selected = false;
    bool Expanded = false;
    std::vector<size_t> ExpandedItems;
};

/// The saved state of the rows that were expanded or selected, and of the path to them. Entry 0 is the invisible root.
class TSavedStates {
public:
    TSavedStates() : FEntries(1) {}

    void SaveNodeStates(const TVirtualTree& tree, const TVirtualNode* row, size_t entry) {
        if (row) {
            FEntries[entry].Caption = CaptionOf(row);
            FEntries[entry].Selected = tree.IsSelected(row);
            FEntries[entry].Expanded = row->Expanded();
        }
        if (row && !row->Expanded())
            return;
        for (int index = 0; const TVirtualNode* child = tree.Child(row, index); ++index)
            if (child->Expanded() || tree.IsSelected(child)) {
                FEntries.emplace_back();
                FEntries[entry].ExpandedItems.push_back(FEntries.size() - 1);
                SaveNodeStates(tree, child, FEntries.size() - 1);
            }
    }

    void RestoreNodeStates(TVirtualTree& tree, TVirtualNode* row, size_t entry) const {
        const TExpandedItem& saved = FEntries[entry];
        if (row) {
            tree.SetExpanded(row, saved.Expanded);
            if (saved.Selected != tree.IsSelected(row))
                tree.SetSelected(row, saved.Selected);
        }
        if (saved.ExpandedItems.empty())
            return;
        for (int index = 0; TVirtualNode* child = tree.Child(row, index); ++index) {
            const std::string caption = CaptionOf(child);
            // Of several siblings with one caption, all take the state of the first that was saved.
            for (const size_t childEntry : saved.ExpandedItems)
                if (SameText(FEntries[childEntry].Caption, caption)) {
                    RestoreNodeStates(tree, child, childEntry);
                    break;
                }
        }
    }

private:
    static std::string CaptionOf(const TVirtualNode* row) {
        const auto node = TBaseStructureViewServices::NodeOf(row);
        return node ? node->GetCaption() : std::string();
    }

    std::vector<TExpandedItem> FEntries;
};

/// Gives each row reached through expanded rows the state that its node keeps, first asking the preserver for it.
/// `stale` tells whether the tree held a selection before the walk, as it does when refilling failed; a refilled
/// tree's rows start unselected. Without a preserver to ask, the rows below the top level that the tree has not
/// initialised are passed by, as they take their nodes' states when initialised, and their parents' nodes are put in
/// `waiting`.
void RestoreFromNodes(TVirtualTree& tree, TVirtualNode* row, IOTAStructureNodeStatePreserver* preserver, bool stale,
                      std::vector<Ref<IOTAStructureNode>>& waiting) {
    if (const auto node = TBaseStructureViewServices::NodeOf(row)) {
        if (preserver)
            preserver->RestoreNodeState(node);
        tree.SetExpanded(row, node->GetExpanded());
        // A row that is as the node wants it is left alone, and the selection's model is asked only where the row
        // may be selected: asking it about each of thousands of unselected rows was a third of the walk.
        if (node->GetSelected() ? !tree.IsSelected(row) : stale && tree.IsSelected(row))
            tree.SetSelected(row, node->GetSelected());
        if (node->GetFocused())
            tree.SetFocusedNode(row);
    }
    if (row && !row->Expanded())
        return;
    // Below the top level, the rows that the tree has not initialised yet are passed by: they hold no node yet, and
    // take its state when they get it.
    bool passed = false;
    for (int index = 0, count = tree.ChildCount(row); index < count; ++index)
        if (TVirtualNode* child = row && !preserver ? row->InitialisedChild(index) : tree.Child(row, index))
            RestoreFromNodes(tree, child, preserver, stale, waiting);
        else
            passed = true;
    if (passed)
        if (auto node = TBaseStructureViewServices::NodeOf(row))
            waiting.push_back(std::move(node));
}

/// The indexes that lead from the top level to a row.
std::vector<int> PathTo(const TVirtualNode* row) {
    std::vector<int> path;
    for (; row; row = row->Parent())
        path.insert(path.begin(), row->Index());
    return path;
}

/// The row that a path leads to, when it is shown below expanded rows.
TVirtualNode* ShownRowAt(TVirtualTree& tree, const std::vector<int>& path) {
    TVirtualNode* row = nullptr;
    for (const int index : path)
        if ((row && !row->Expanded()) || !(row = tree.Child(row, index)))
            return nullptr;
    return row;
}

}  // namespace

void TBaseStructureViewServices::RebuildTree() {
    TVirtualTree& tree = GetStructureTree();
    int count = 0;
    for (int index = 0, roots = FCurrentContext->GetRootNodeCount(); index < roots; ++index)
        if (const auto root = FCurrentContext->GetRootNode(index))
            count += root->GetChildCount();
    if (count <= 0)
        return tree.Clear();

    // The selection that the rebuild restores is no choice of the user's. Nodes that keep their states are the same
    // across a rebuild of their context, and those of a selection not yet told of it are told in the window's turns
    // after, over the rows rebuilt; a context that may make its nodes anew has every row walked anyway, and they are
    // told first, as they are when the context is another.
    const auto preserver = Supports<IOTAStructureNodeStatePreserver>(FCurrentContext);
    const auto mode = preserver ? preserver->GetNodePreservationMode() : TOTANodePreservationMode::ByCaption;
    const bool sameContext = std::exchange(FRebuiltContext, FCurrentContext.Get()) == FCurrentContext.Get();
    GetStructureForm()->SettleSelection(sameContext && mode == TOTANodePreservationMode::ByNode);
    const TScopedValue rebuilding(GetStructureForm()->Rebuilding(), true);
    auto update = Updating(tree);
    TSavedStates saved;
    if (mode == TOTANodePreservationMode::ByCaption)
        saved.SaveNodeStates(tree, nullptr, 0);
    else if (mode == TOTANodePreservationMode::ByContext)
        preserver->PreserveNodeStates();
    const QPoint scroll(tree.horizontalScrollBar()->value(), tree.verticalScrollBar()->value());
    // Finding the top row lays out the tree if a layout is pending; at the very top there is nothing to find.
    const std::vector<int> top = scroll.y() > 0 ? PathTo(tree.TopNode()) : std::vector<int>();

    // Also when refilling fails, the user keeps what can be restored.
    const int rebuild = ++FRebuilds;
    FNodesHoldSelection = FNodesHoldFocus = true;
    const TFinally restore([&] {
        std::vector<Ref<IOTAStructureNode>> waiting;
        if (mode == TOTANodePreservationMode::ByCaption)
            saved.RestoreNodeStates(tree, nullptr, 0);
        else
            RestoreFromNodes(tree, nullptr, mode == TOTANodePreservationMode::ByContext ? preserver.Get() : nullptr,
                             tree.selectionModel()->hasSelection(), waiting);
        GetStructureForm()->SelectOwedRows();
        const bool passed = !waiting.empty();
        FWaitingParents = std::move(waiting);
        FWaitingFrom = 0;
        if (passed)
            Post(&FDeferredInstance, [this, rebuild] { RestoreWaitingRows(rebuild); });
        tree.horizontalScrollBar()->setValue(scroll.x());
        tree.verticalScrollBar()->setValue(scroll.y());
        // Rows passed by are not expanded until they are shown, so those above the view would have it scroll
        // further down the tree than it stood: the row that was at the top is put there again.
        if (passed)
            if (TVirtualNode* row = ShownRowAt(tree, top))
                tree.SetTopNode(row);
    });
    tree.Clear();
    tree.SetRootNodeCount(count);
}

void TBaseStructureViewServices::RestoreWaitingRows(int rebuild, bool sliced) {
    if (rebuild != FRebuilds || !GetStructureForm() || FWaitingParents.empty())
        return;
    TVirtualTree& tree = GetStructureTree();
    // The selection given here is no choice of the user's; the window hears of it once for each slice.
    const TScopedValue rebuilding(GetStructureForm()->Rebuilding(), true);
    auto update = Updating(tree);
    const auto start = std::chrono::steady_clock::now();
    auto& parents = FWaitingParents;
    for (int& from = FWaitingFrom; !parents.empty(); parents.pop_back(), from = 0) {
        // Below the top level, the rows of a parent that are not sorted stand in the order of its nodes.
        const Ref<IOTAStructureNode> parent = parents.back();
        TVirtualNode* row = RowOf(parent);
        // The selected rows are selected as they stand, a run of them at a time, and take their nodes when shown.
        int run = -1;
        const auto endRun = [&] {
            if (run >= 0)
                tree.SelectChildren(row, run, from - 1);
            run = -1;
        };
        for (const int count = row ? std::min(tree.ChildCount(row), parent->GetChildCount()) : 0; from < count;) {
            bool selected = false;
            if (!row->InitialisedChild(from))
                if (const auto node = parent->GetChild(from)) {
                    // An open one makes its rows as it is initialised, and they are gone through in their turn.
                    const bool opens = node->GetExpanded() && node->GetChildCount() > 0;
                    if (opens || node->GetFocused())
                        tree.Child(row, from);
                    else if (node->GetSelected() && !FNodesHoldSelection)
                        node->SetSelected(false);  // the user has chosen since
                    else
                        selected = node->GetSelected();
                    if (opens)
                        parents.insert(parents.begin(), node);
                }
            if (!selected)
                endRun();
            else if (run < 0)
                run = from;
            if (++from % 256 == 0 && sliced && std::chrono::steady_clock::now() - start >= PostedCallsSlice / 2) {
                endRun();
                return Post(&FDeferredInstance, [this, rebuild] { RestoreWaitingRows(rebuild); });
            }
        }
        endRun();
    }
}

}  // namespace tavrin
