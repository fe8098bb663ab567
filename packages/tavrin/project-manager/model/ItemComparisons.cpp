#include "tavrin/project-manager/model/ItemComparisons.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "base/Text.h"

namespace tavrin {
namespace {

/// Whether the node has the interface, itself or through a delegate, as Supports answers. Whether an object has it
/// itself depends on its class alone, and a cast that fails goes through every one of a node's many interfaces: for a
/// directory of thousands of files that was most of what opening it cost. So the answer is kept for each class.
template <class I>
bool Offers(const TItemContainer& node) {
    static std::unordered_map<std::type_index, bool> classes;
    TObject& object = *RawPointer(node);
    auto [known, fresh] = classes.try_emplace(typeid(object));
    if (fresh)
        known->second = dynamic_cast<I*>(&object) != nullptr;
    TInterfaceQuery delegates(TInterfaceId::Of<I>());
    return known->second || object.QueryDelegates(delegates);
}

}  // namespace

TSortItem::TSortItem(TItemContainer node)
    : Node(std::move(node)), StaticIndex(Node->StaticSortIndex()), Text(Node->GetString()) {
    auto file = Offers<ICustomProjectFileItemContainer>(Node) ? Supports<ICustomProjectFileItemContainer>(Node)
                                                              : nullptr;
    FileName = file ? file->GetFileName() : "";
    IsDirectory = Offers<IDirectoryContainer>(Node);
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
    const std::vector<TSortItem> described(items.begin(), items.end());
    std::vector<const TSortItem*> sorted;
    for (const auto& item : described)
        sorted.push_back(&item);
    // The comparisons are not strict orders, which a stable sort can bear.
    std::stable_sort(sorted.begin(), sorted.end(), [&](auto* a, auto* b) { return compare(*a, *b) < 0; });
    std::ranges::transform(sorted, items.begin(), &TSortItem::Node);
}

}  // namespace tavrin
