/*
 * Finds a project's nodes by ident without walking the tree, and keeps that index in step as
 * branches come and go. Adding and removing recurse through the children built so far, so a branch
 * is handled as a whole. Entries are weak and do not keep a node alive. Since idents may repeat,
 * the index settles the simple case, and a walk through the tree decides between several nodes.
 */
#include "tavrin/project-manager/nodes/ContainerItemHash.h"

#include <algorithm>

#include "tavrin/project-manager/model/NodeQueries.h"

namespace tavrin {

void TContainerItemHash::AddContainerItem(const TItemContainer& item) {
    const std::string ident = item->GetIdent();
    auto [first, last] = FItems.equal_range(ident);
    // A node without an ident gets no entry, though its children still do. Adding the same node
    // again changes nothing.
    if (!ident.empty() && std::none_of(first, last, [&](const auto& entry) { return entry.second == item.Get(); }))
        FItems.emplace(ident, item);
    for (const auto& child : item->GetBuiltChildren())
        AddContainerItem(child);
}

void TContainerItemHash::RemoveContainerItem(const TItemContainer& item) {
    // Looks under the ident that the node has now, so this must run before the ident changes, or
    // the old entry stays. Entries of nodes that are gone are swept from the same ident on the
    // way.
    for (auto [entry, last] = FItems.equal_range(item->GetIdent()); entry != last;)
        entry = !entry->second || entry->second == item.Get() ? FItems.erase(entry) : std::next(entry);
    for (const auto& child : item->GetBuiltChildren())
        RemoveContainerItem(child);
}

TItemContainer TContainerItemHash::FindContainerItem(const std::string& ident, bool anyDepth,
                                                     bool fileEntriesOnly) const {
    auto [first, last] = FItems.equal_range(ident);
    if (first == last)
        return nullptr;
    // A multimap does not keep equal keys in tree order, so with several entries the tree itself
    // is searched for the first.
    TItemContainer found = std::next(first) == last
                               ? first->second.Lock()
                               : FindChildItem(FProjectContainer.GetBuiltChildren(), ident, true, fileEntriesOnly);
    // The single entry may belong to a node that no longer exists, in which case Lock gives null.
    if (!found || !IsFileEntryContainer(found) || (!anyDepth && found->GetParent() != &FProjectContainer))
        return nullptr;
    return found;
}

TContainerItemHash* FindContainerItemHash(const Ref<IGraphLocation>& node) {
    auto project = FindUpwards<ICustomProjectContainer>(node);
    return project ? &project->GetChildItemHash() : nullptr;
}

void AddToItemHash(const TItemContainer& node) {
    // The search starts at the parent, so a project's own node is never entered in its own index.
    // Outside a project nothing happens.
    if (auto* hash = FindContainerItemHash(node->GetParent()))
        hash->AddContainerItem(node);
}

void RemoveFromItemHash(const TItemContainer& node) {
    if (auto* hash = FindContainerItemHash(node->GetParent()))
        hash->RemoveContainerItem(node);
}

TItemContainer FindChildItem(std::span<const TItemContainer> children, std::string_view ident, bool recursive,
                             bool fileEntriesOnly) {
    auto counts = [=](const TItemContainer& child) { return !fileEntriesOnly || IsFileEntryContainer(child); };
    for (const auto& child : children) {
        if (child->GetIdent() == ident && counts(child))
            return child;
        if (!recursive)
            continue;
        // Depth first, so a match below one child comes before its next sibling. With
        // fileEntriesOnly, a match below a child that is no file entry is dropped and the search
        // goes on.
        if (auto found = FindChildItem(child->GetBuiltChildren(), ident, true, fileEntriesOnly); found && counts(child))
            return found;
    }
    return nullptr;
}

bool IsFileEntryContainer(const Ref<IInterface>& node) {
    // Asked of every directory that a file is placed in.
    auto entry = SupportsOffered<IFileEntryContainer>(node);
    // A node that does not offer the interface counts as an entry.
    return !entry || entry->IsFileEntry();
}

}  // namespace tavrin
