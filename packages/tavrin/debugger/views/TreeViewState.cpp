/*
 * Saves which nodes of a tree are expanded and which is on top, and puts that back after a
 * rebuild. Storing and loading both recurse level by level, with a null parent standing for the
 * top level. Expanded nodes are matched by text and index together, the top node by its path of
 * texts alone.
 */
#include "tavrin/debugger/views/TreeViewState.h"

#include "base/Text.h"
#include "controls/VirtualTree.h"

namespace tavrin {
namespace {

std::string FirstColumnText(TVirtualTree& tree, TVirtualNode& node) {
    return tree.OnGetText ? tree.OnGetText(node, 0) : "";
}

void StoreLevel(TVirtualTree& tree, const TVirtualNode* parent, TTreeNodeArray& states) {
    for (int index = 0; index < tree.ChildCount(parent); ++index) {
        TVirtualNode* child = tree.Child(parent, index);
        // A collapsed node is skipped with everything below it, so expansions hidden inside it are
        // not kept.
        if (!child->Expanded())
            continue;
        TTreeNodeState& state = states.emplace_back(FirstColumnText(tree, *child), index);
        StoreLevel(tree, child, state.Children);
    }
}

void LoadLevel(TVirtualTree& tree, TVirtualNode* parent, const TTreeNodeArray& states) {
    // The cursor never goes back: states were stored in ascending index order, so after a match at
    // index 1 the search for index 4 carries on from there.
    int cursor = 0;
    for (const TTreeNodeState& state : states) {
        if (state.NodeText.empty())
            continue;
        for (;; ++cursor) {
            TVirtualNode* node = tree.Child(parent, cursor);
            if (!node)
                return;
            if (node->Index() == state.NodeIndex && FirstColumnText(tree, *node) == state.NodeText) {
                // Expanded before the recursion, which looks up this node's children.
                tree.SetExpanded(node, true);
                LoadLevel(tree, node, state.Children);
                break;
            }
        }
    }
}

}  // namespace

std::string NodePath(TVirtualTree& tree, TVirtualNode* node) {
    std::string path;
    // Walks upwards and inserts at the front, so node "b" under "a" gives "a;b;". A null node
    // gives an empty path.
    for (; node; node = node->Parent())
        path.insert(0, FirstColumnText(tree, *node) + ";");
    return path;
}

void StoreTreeViewState(TVirtualTree& tree, TTreeNodeArray& states, std::string& topPath) {
    states.clear();
    topPath = NodePath(tree, tree.TopNode());
    StoreLevel(tree, nullptr, states);
}

void LoadTreeViewState(TVirtualTree& tree, const TTreeNodeArray& states, const std::string& topPath) {
    LoadLevel(tree, nullptr, states);
    TStrings parts = Split(topPath, ";");
    // The closing ";" leaves an empty last piece: "a;b;" has to yield just "a" and "b".
    if (!parts.empty() && parts.back().empty())
        parts.pop_back();
    TVirtualNode* parent = nullptr;
    TVirtualNode* match = nullptr;
    for (const std::string& part : parts) {
        // Children must exist before they can be counted, even under a node that was not expanded
        // above.
        tree.EnsureChildren(parent);
        match = nullptr;
        for (int index = 0; index < tree.ChildCount(parent) && !match; ++index)
            if (TVirtualNode* node = tree.Child(parent, index); FirstColumnText(tree, *node) == part)
                match = node;
        // When part of the path is gone the view is not scrolled, but the expansions made above
        // remain.
        if (!match)
            return;
        parent = match;
    }
    if (match)
        tree.SetTopNode(match);
}

}  // namespace tavrin
