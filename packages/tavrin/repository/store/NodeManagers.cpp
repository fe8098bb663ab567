/*
 * Reads and writes the elements of a repository document through views that share its nodes, so a
 * change made through one manager is in the document at once. Single values go through
 * GetChildNodeValue and StoreValue, which tell attribute from text by the dialect. Lists are read
 * through ListEntries and extended through FindOrCreateNode, and the managers made from them carry
 * the same dialect on. Reading creates nothing; a missing list appears when something is written.
 */
#include "tavrin/repository/store/NodeManagers.h"

#include "base/Text.h"

namespace tavrin {
namespace {

using enum TGalRepositoryNodeValueStyle;

/// The element of a single creator has the same name as the list.
constexpr char CreatorsNode[] = "Creators";
constexpr char ItemsNode[] = "Items", ItemNode[] = "Item";
constexpr char CategoriesNode[] = "Categories", CategoryNode[] = "Category";
constexpr char ValueAttributeName[] = "Value", VersionAttribute[] = "Version";

/// In the order of writing.
constexpr std::pair<const char*, std::string TGalTemplateLibHeading::*> HeadingValues[] = {
    {"Description", &TGalTemplateLibHeading::Description},
    {"Name", &TGalTemplateLibHeading::DisplayName},
    {"Author", &TGalTemplateLibHeading::Author},
};

std::vector<Ref<IXMLNode>> ListEntries(const IXMLNode& parent, std::string_view listName, std::string_view entryName) {
    const auto list = parent.FindChild(listName);
    if (!list)
        return {};
    auto entries = list->ChildNodes();
    // Works on a copy of the child list, so the document keeps the entries that are filtered out.
    std::erase_if(entries, [&](const auto& entry) { return entry->NodeName() != entryName; });
    return entries;
}

// Compares the key exactly and returns the first match. Otherwise it appends an entry, with the
// list too if that is missing, and sets the key at once so that the next call finds it.
Ref<IXMLNode> FindOrCreateNode(IXMLNode& parent, std::string_view listName, std::string_view entryName,
                               std::string_view keyAttribute, std::string_view key) {
    for (const auto& entry : ListEntries(parent, listName, entryName))
        if (entry->Attribute(keyAttribute) == key)
            return entry;
    const auto entry = parent.FindOrAddChild(listName)->AddChild(entryName);
    entry->SetAttribute(keyAttribute, key);
    return entry;
}

}  // namespace

std::string TGalRepositoryNodeManagerBase::GetChildNodeValue(std::string_view name) const {
    const auto child = FNode->FindChild(name);
    if (!child)
        return {};
    if (FDialect.ValueStyle == ValueAttribute)
        return child->Attribute(ValueAttributeName);
    // Text is trimmed, so " Form " reads as "Form", while a value in an attribute comes back as
    // stored. A child that is no text element counts as empty.
    return child->IsTextElement() ? Trim(child->Text()) : "";
}

void TGalRepositoryNodeManagerBase::AddChildNodeValue(std::string_view name, std::string_view value) const {
    StoreValue(*FNode->AddChild(name), value);
}

void TGalRepositoryNodeManagerBase::StoreValue(IXMLNode& child, std::string_view value) const {
    if (FDialect.ValueStyle == ValueAttribute)
        child.SetAttribute(ValueAttributeName, value);
    else
        child.SetText(value);
}

std::vector<TGalRepositoryCategoryNodeManager> TGalRepositoryItemNodeManager::Categories() const {
    std::vector<TGalRepositoryCategoryNodeManager> chain;
    for (const auto& node : ListEntries(*FNode, CategoriesNode, CategoryNode))
        chain.emplace_back(FDialect, node);
    return chain;
}

// New links go behind those already there, but the result holds only the new ones, so index 0 is
// the first one added.
std::vector<TGalRepositoryCategoryNodeManager> TGalRepositoryItemNodeManager::AddCategories(size_t count) const {
    const auto list = FNode->FindOrAddChild(CategoriesNode);
    std::vector<TGalRepositoryCategoryNodeManager> chain;
    while (chain.size() < count)
        chain.emplace_back(FDialect, list->AddChild(CategoryNode));
    return chain;
}

TGalTemplateLibHeading TGalRepositoryNodeManager::GetHeading() const {
    // Naming Version here replaces its default "1.0": the heading carries what the root's
    // attribute gives.
    TGalTemplateLibHeading heading{.Version = FNode->Attribute(VersionAttribute),
                                   .IDString = FNode->Attribute(FDialect.IdAttribute)};
    for (const auto& [name, value] : HeadingValues)
        heading.*value = GetChildNodeValue(name);
    return heading;
}

void TGalRepositoryNodeManager::SetHeading(const TGalTemplateLibHeading& heading) const {
    FNode->SetAttribute(VersionAttribute, heading.Version);
    if (!heading.IDString.empty())
        FNode->SetAttribute(FDialect.IdAttribute, heading.IDString);
    // An empty value is skipped, so a Description saved earlier stays when the new heading has
    // none.
    for (const auto& [name, value] : HeadingValues)
        if (!(heading.*value).empty())
            StoreValue(*FNode->FindOrAddChild(name), heading.*value);
}

std::vector<std::pair<std::string, Ref<IXMLNode>>> TGalRepositoryNodeManager::Creators() const {
    std::vector<std::pair<std::string, Ref<IXMLNode>>> creators;
    // An entry without the identifier attribute is left out, since nothing says whose data it is.
    for (const auto& node : ListEntries(*FNode, CreatorsNode, CreatorsNode))
        if (const auto id = node->FindAttribute(FDialect.CreatorIdAttribute))
            creators.emplace_back(*id, node);
    return creators;
}

Ref<IXMLNode> TGalRepositoryNodeManager::FindOrCreateCreator(std::string_view id) const {
    return FindOrCreateNode(*FNode, CreatorsNode, CreatorsNode, FDialect.CreatorIdAttribute, id);
}

std::vector<TGalRepositoryItemNodeManager> TGalRepositoryNodeManager::Items() const {
    std::vector<TGalRepositoryItemNodeManager> items;
    for (const auto& node : ListEntries(*FNode, ItemsNode, ItemNode))
        items.emplace_back(FDialect, node);
    return items;
}

TGalRepositoryItemNodeManager TGalRepositoryNodeManager::FindOrCreateItem(std::string_view id) const {
    return {FDialect, FindOrCreateNode(*FNode, ItemsNode, ItemNode, FDialect.IdAttribute, id)};
}

void TGalRepositoryNodeManager::RemoveItem(std::string_view id) const {
    // Items returns a list of its own, so the loop may remove nodes as it goes, and duplicates of
    // the identifier all go. An empty id removes nothing.
    for (const auto& item : Items())
        if (!id.empty() && item.GetItemId() == id)
            item.GetNode()->ParentNode()->RemoveChild(item.GetNode());
}

void TGalRepositoryNodeManager::CreateLists() const {
    FNode->FindOrAddChild(CreatorsNode);
    FNode->FindOrAddChild(ItemsNode);
}

}  // namespace tavrin
