#pragma once

#include <unordered_map>

#include "tavrin/projects/documents/NodeIntf.h"

namespace tavrin {

/// The nodes below one project's, by ident. A node is in it for as long as it is in that tree.
class TContainerItemHash {
public:
    explicit TContainerItemHash(ICustomProjectItemContainer& projectContainer) : FProjectContainer(projectContainer) {}

    /// These two include the nodes below the item.
    void AddContainerItem(const TItemContainer& item);
    void RemoveContainerItem(const TItemContainer& item);
    void ClearContainerItems() { FItems.clear(); }

    /// Of several with the ident, the first in the tree. Only nodes that stand for entries are found.
    TItemContainer FindContainerItem(const std::string& ident, bool anyDepth, bool fileEntriesOnly) const;

private:
    ICustomProjectItemContainer& FProjectContainer;
    std::unordered_multimap<std::string, TWeak<ICustomProjectItemContainer>> FItems;
};

/// That of the project which the node lies in, or null.
TContainerItemHash* FindContainerItemHash(const Ref<IGraphLocation>& node);
/// For a node that changes its ident: it leaves before, and enters again after.
void AddToItemHash(const TItemContainer& node);
void RemoveFromItemHash(const TItemContainer& node);

/// Searches without an index, in the order of the tree.
TItemContainer FindChildItem(std::span<const TItemContainer> children, std::string_view ident, bool recursive,
                             bool fileEntriesOnly);
bool IsFileEntryContainer(const Ref<IInterface>& node);

}  // namespace tavrin
