// Rebuilding the tree from the context, keeping which rows were expanded and selected, and where it was scrolled.

#include <QScrollBar>

#include "base/Scope.h"
#include "base/Text.h"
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
/// tree's rows start unselected.
void RestoreFromNodes(TVirtualTree& tree, TVirtualNode* row, IOTAStructureNodeStatePreserver* preserver, bool stale) {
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
    for (int index = 0; TVirtualNode* child = tree.Child(row, index); ++index)
        RestoreFromNodes(tree, child, preserver, stale);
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

    // The selection that the rebuild restores is no choice of the user's.
    const TScopedValue rebuilding(GetStructureForm()->Rebuilding(), true);
    auto update = Updating(tree);
    const auto preserver = Supports<IOTAStructureNodeStatePreserver>(FCurrentContext);
    const auto mode = preserver ? preserver->GetNodePreservationMode() : TOTANodePreservationMode::ByCaption;
    TSavedStates saved;
    if (mode == TOTANodePreservationMode::ByCaption)
        saved.SaveNodeStates(tree, nullptr, 0);
    else if (mode == TOTANodePreservationMode::ByContext)
        preserver->PreserveNodeStates();
    const QPoint scroll(tree.horizontalScrollBar()->value(), tree.verticalScrollBar()->value());

    // Also when refilling fails, the user keeps what can be restored.
    const TFinally restore([&] {
        if (mode == TOTANodePreservationMode::ByCaption)
            saved.RestoreNodeStates(tree, nullptr, 0);
        else
            RestoreFromNodes(tree, nullptr, mode == TOTANodePreservationMode::ByContext ? preserver.Get() : nullptr,
                             tree.selectionModel()->hasSelection());
        tree.horizontalScrollBar()->setValue(scroll.x());
        tree.verticalScrollBar()->setValue(scroll.y());
    });
    tree.Clear();
    tree.SetRootNodeCount(count);
}

}  // namespace tavrin
