#pragma once

#include <string>
#include <vector>

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv

namespace tavrin {

/// An expanded node, found again by its text in the first column and its place among its siblings.
struct TTreeNodeState {
    std::string NodeText;
    int NodeIndex = 0;
    /// Those of its children that are expanded, in order.
    std::vector<TTreeNodeState> Children;
};
using TTreeNodeArray = std::vector<TTreeNodeState>;

/// The texts of the first column from the top level down to the node, each followed by ";".
std::string NodePath(TVirtualTree& tree, TVirtualNode* node);

/// Which nodes are expanded, and which one is at the top of the view, for a window that rebuilds its tree.
void StoreTreeViewState(TVirtualTree& tree, TTreeNodeArray& states, std::string& topPath);
/// Expands what is still there as it was, and scrolls back to the top node if it is found.
void LoadTreeViewState(TVirtualTree& tree, const TTreeNodeArray& states, const std::string& topPath);

}  // namespace tavrin
