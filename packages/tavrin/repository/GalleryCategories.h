#pragma once

#include <QIcon>
#include <span>
#include <vector>

#include "plugin-api/Gallery.h"

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv

namespace tavrin {

class TGalleryItem;

/// A category keeps its children alive, and knows its parent by identifier only.
class TGalleryCategory : public IOTAGalleryCategory {
public:
    TGalleryCategory(std::string_view id, std::string_view displayName, QIcon icon)
        : FIDString(id), FDisplayName(displayName), FIcon(std::move(icon)) {}

    std::string GetDisplayName() override { return FDisplayName; }
    std::string GetIDString() override { return FIDString; }
    Ref<IOTAGalleryCategory> GetParent() override;
    const QIcon& Icon() const { return FIcon; }

    /// In the order of adding.
    const std::vector<Ref<TGalleryCategory>>& Children() const { return FChildCategories; }
    void AddChild(Ref<TGalleryCategory> child);
    /// These two look through the whole tree below it. The second also considers the category itself.
    bool RemoveChild(const Ref<TGalleryCategory>& category);
    Ref<TGalleryCategory> FindCategory(std::string_view id);

private:
    std::string FIDString, FParentIDString, FDisplayName;
    QIcon FIcon;
    std::vector<Ref<TGalleryCategory>> FChildCategories;
};

/// Also a service.
extern Ref<IOTAGalleryCategoryManager> GalleryCategoryManager;

/// Fills the tree with all categories, sorted by name, and has it show their names and icons.
void GetCategories(TVirtualTree& tree);
/// For a node of such a tree.
TGalleryCategory& CategoryOf(TVirtualNode& node);
/// Selects the node of the category with exactly that identifier. Answers whether there is one.
bool SelectCategory(TVirtualTree& tree, std::string_view id);
/// The items that name the node's category, in exactly its spelling.
std::vector<TGalleryItem*> FillFromCategory(TVirtualNode& node, std::span<TGalleryItem* const> items);
/// Deletes the nodes in and below which none of the items is, and expands the others.
void RemoveUnusedCategories(TVirtualTree& tree, std::span<TGalleryItem* const> items);

void InitGalleryCategories();
void DoneGalleryCategories();

}  // namespace tavrin
