#include "tavrin/repository/GalleryCategories.h"

#include "base/Scope.h"
#include "base/Text.h"
#include "controls/VirtualTree.h"
#include "tavrin/repository/GalleryTypes.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

/// Made when the first category is added.
Ref<TGalleryCategory> Root;
TOTAExtensionSlot ExtensionSlot;

Ref<TGalleryCategory> Find(std::string_view id) {
    return Root ? Root->FindCategory(id) : nullptr;
}

class TGalleryCategoryManager : public IOTAGalleryCategoryManager {
public:
    Ref<IOTAGalleryCategory> FindCategory(std::string_view id) override { return Find(id); }

    Ref<IOTAGalleryCategory> AddCategory(const Ref<IOTAGalleryCategory>& parent, std::string_view id,
                                         std::string_view displayName, const QIcon* icon) override {
        if (!Root)
            Root = New<TGalleryCategory>(sCategoryRoot, "", QIcon());
        if (const auto existing = Find(id))
            return existing;
        const auto holder = parent ? Find(parent->GetIDString()) : Root;
        if (!holder)
            return nullptr;
        const auto category = New<TGalleryCategory>(id, displayName, icon ? *icon : QIcon());
        holder->AddChild(category);
        return category;
    }

    void DeleteCategory(const Ref<IOTAGalleryCategory>& category) override {
        if (const auto found = category ? Find(category->GetIDString()) : nullptr)
            Root->RemoveChild(found);
    }
};

void AddNodes(TVirtualTree& tree, TVirtualNode* parent, const TGalleryCategory& category) {
    for (const auto& child : category.Children())
        AddNodes(tree, tree.AddChild(parent, child), *child);
}

void Prune(TVirtualTree& tree, TVirtualNode* parent, const TTextSet& used) {
    for (int index = tree.ChildCount(parent) - 1; index >= 0; --index) {
        TVirtualNode* node = tree.Child(parent, index);
        Prune(tree, node, used);
        if (node->HasChildren())
            tree.SetExpanded(node, true);
        else if (!used.contains(CategoryOf(*node).GetIDString()))
            tree.DeleteNode(node);
    }
}

}  // namespace

Ref<IOTAGalleryCategoryManager> GalleryCategoryManager;

Ref<IOTAGalleryCategory> TGalleryCategory::GetParent() {
    return FParentIDString.empty() ? nullptr : Find(FParentIDString);
}

void TGalleryCategory::AddChild(Ref<TGalleryCategory> child) {
    child->FParentIDString = FIDString;
    if (std::ranges::count(FChildCategories, child) == 0)
        FChildCategories.push_back(std::move(child));
}

bool TGalleryCategory::RemoveChild(const Ref<TGalleryCategory>& category) {
    return std::erase(FChildCategories, category) > 0 ||
           std::ranges::any_of(FChildCategories, [&](const auto& child) { return child->RemoveChild(category); });
}

Ref<TGalleryCategory> TGalleryCategory::FindCategory(std::string_view id) {
    if (SameText(id, FIDString))
        return this;
    for (const auto& child : FChildCategories)
        if (auto found = child->FindCategory(id))
            return found;
    return nullptr;
}

TGalleryCategory& CategoryOf(TVirtualNode& node) {
    return *node.As<Ref<TGalleryCategory>>();
}

void GetCategories(TVirtualTree& tree) {
    const auto update = Updating(tree);
    tree.Clear();
    tree.OnGetText = [](TVirtualNode& node, int) { return CategoryOf(node).GetDisplayName(); };
    tree.OnGetImage = [folder = ThemeIcon("folder")](TVirtualNode& node, int) {
        const QIcon& own = CategoryOf(node).Icon();
        return own.isNull() ? folder : own;
    };
    if (Root)
        AddNodes(tree, nullptr, *Root);
    tree.Sort(nullptr, [](TVirtualNode& first, TVirtualNode& second) {
        return CompareText(CategoryOf(first).GetDisplayName(), CategoryOf(second).GetDisplayName()) < 0;
    });
}

bool SelectCategory(TVirtualTree& tree, std::string_view id) {
    TVirtualNode* found = tree.Find([&](TVirtualNode& node) { return CategoryOf(node).GetIDString() == id; });
    if (found)
        tree.SelectOnly(found);
    return found;
}

std::vector<TGalleryItem*> FillFromCategory(TVirtualNode& node, std::span<TGalleryItem* const> items) {
    const std::string id = CategoryOf(node).GetIDString();
    std::vector<TGalleryItem*> found;
    std::ranges::copy_if(items, std::back_inserter(found), [&](TGalleryItem* item) { return item->Category == id; });
    return found;
}

void RemoveUnusedCategories(TVirtualTree& tree, std::span<TGalleryItem* const> items) {
    TTextSet used;
    for (const TGalleryItem* item : items)
        used.insert(item->Category);
    const auto update = Updating(tree);
    Prune(tree, nullptr, used);
}

void InitGalleryCategories() {
    GalleryCategoryManager = New<TGalleryCategoryManager>();
    ExtensionSlot.Add(GalleryCategoryManager);
}

void DoneGalleryCategories() {
    ExtensionSlot.Remove();
    GalleryCategoryManager = nullptr;
    Root = nullptr;
}

}  // namespace tavrin
