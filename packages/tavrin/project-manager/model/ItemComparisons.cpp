/*
 * Sorts a node's children by comparing descriptions taken once before the sort, so that texts and
 * interfaces are not asked for at every comparison.
 */
#include "tavrin/project-manager/model/ItemComparisons.h"

#include <algorithm>

#include "base/Text.h"
#include "tavrin/project-manager/model/NodeQueries.h"

namespace tavrin {

// `Node` is declared first and so is initialized first; the other initializers read that member,
// not the moved-from parameter. The node must not be null.
TSortItem::TSortItem(TItemContainer node)
    : Node(std::move(node)), StaticIndex(Node->StaticSortIndex()), Text(Node->GetString()) {
    auto file = SupportsOffered<ICustomProjectFileItemContainer>(Node);
    FileName = file ? file->GetFileName() : "";
    IsDirectory = Offers<IDirectoryContainer>(Node);
    // A node that offers both interfaces counts as a file.
    IsVirtualFolder = !file && Offers<IVirtualFolderContainer>(Node);
}

int CompareStatic(const TSortItem& a, const TSortItem& b) {
    if (a.StaticIndex != b.StaticIndex)
        return a.StaticIndex < b.StaticIndex ? -1 : 1;
    return a.IsDirectory && b.IsDirectory ? CompareIStringObject(a, b) : 0;
}

int CompareIStringObject(const TSortItem& a, const TSortItem& b) {
    return CompareText(a.Text, b.Text);
}

int DefaultContainerCompareProc(const TSortItem& a, const TSortItem& b) {
    const int order = CompareStatic(a, b);
    return order != 0 ? order : CompareIStringObject(a, b);
}

void SortItems(TItemContainers& items, const TCompareItems& compare) {
    // Sorting pointers into this vector spares moving the strings. `compare` is captured by
    // reference below, so state it carries lasts through the whole sort.
    const std::vector<TSortItem> described(items.begin(), items.end());
    std::vector<const TSortItem*> sorted;
    for (const auto& item : described)
        sorted.push_back(&item);
    // The comparisons are not strict orders, which a stable sort can bear.
    std::stable_sort(sorted.begin(), sorted.end(), [&](auto* a, auto* b) { return compare(*a, *b) < 0; });
    std::ranges::transform(sorted, items.begin(), &TSortItem::Node);
}

}  // namespace tavrin
