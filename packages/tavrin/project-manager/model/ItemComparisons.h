#pragma once

#include <functional>
#include <string>

#include "tavrin/projects/documents/NodeIntf.h"

/// How two of a node's children compare.
namespace tavrin {

/// What comparisons need to know of a node, asked of it once for each sort.
struct TSortItem {
    explicit TSortItem(TItemContainer node);

    TItemContainer Node;
    int StaticIndex;
    std::string Text;
    /// Empty for a node that is not a file's.
    std::string FileName;
    bool IsDirectory;
    bool IsVirtualFolder;
};

/// Negative when the first goes first. Nodes for which it answers 0 stay as they are.
using TCompareItems = std::function<int(const TSortItem&, const TSortItem&)>;

/// By the static index, and directories by their text.
int CompareStatic(const TSortItem& a, const TSortItem& b);
int CompareIStringObject(const TSortItem& a, const TSortItem& b);
/// The one, then the other.
int DefaultContainerCompareProc(const TSortItem& a, const TSortItem& b);
void SortItems(TItemContainers& items, const TCompareItems& compare);

}  // namespace tavrin
