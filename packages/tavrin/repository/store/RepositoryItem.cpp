/*
 * Moves what all kinds of items share between a stored element and FLoadedItem, which must exist
 * before either direction runs. Loading turns stored names into full ones, fills gaps through the
 * virtual LoadDefault methods and puts the item's categories into GalleryCategoryManager. Saving
 * goes the other way, making icon paths relative where it can and writing the category chain as
 * the gallery has it.
 */
#include "tavrin/repository/store/RepositoryItem.h"

#include <QImageReader>

#include "base/Files.h"
#include "base/Paths.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/store/NodeManagers.h"
#include "tavrin/repository/store/RepositoryPaths.h"
#include "tavrin/services/about/ProductArt.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// Goes from the far end of the chain, so that each parent is in the gallery before its child.
Ref<IOTAGalleryCategory> LoadCategory(const TGalRepositoryItemNodeManager& item) {
    // For a chain of B with parent A, then A with the root as parent, A is added first, then B
    // below it, and B is returned. An empty chain gives null, for which LoadBasicData takes the
    // default category.
    Ref<IOTAGalleryCategory> current;
    const auto chain = item.Categories();
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        current = GalleryCategoryManager->FindCategory(link->GetParentId());
        // A link without an identifier or text adds nothing and leaves its parent as the current
        // category.
        if (!link->GetCategoryId().empty() && !link->GetDisplayText().empty())
            current = GalleryCategoryManager->AddCategory(current, link->GetCategoryId(), link->GetDisplayText());
    }
    return current;
}

// The root ends the walk and gets no link, but its identifier is still written as the parent of
// the topmost one.
void SaveCategory(const TGalRepositoryItemNodeManager& item, std::string_view id) {
    std::vector<Ref<IOTAGalleryCategory>> chain;
    for (auto category = GalleryCategoryManager->FindCategory(id); category && category->GetIDString() != sCategoryRoot;
         category = category->GetParent())
        chain.push_back(category);

    const auto links = item.AddCategories(chain.size());
    for (size_t index = 0; index < chain.size(); ++index) {
        links[index].SetCategoryId(chain[index]->GetIDString());
        links[index].SetDisplayText(chain[index]->GetDisplayName());
        if (const auto parent = chain[index]->GetParent())
            links[index].SetParentId(parent->GetIDString());
    }
}

/// A name that leads to no file stays as it is.
std::string FindIconFile(const IGalTemplateLib& lib, std::string_view itemId, const std::string& name) {
    if (name.empty())
        return {};
    // The icon "a.png" of the item "Forms/Login" is tried as "a.png", then as "Forms/Login/a.png".
    for (const std::string& path : {lib.ResolvePath(name), lib.ResolvePath(JoinPath(itemId, name))})
        if (const std::string file = LocalizedFile(path); FileExists(file))
            return file;
    return name;
}

/// Relative where it can be, so that the repository may move.
std::string StoredIconFile(const std::string& fileName) {
    const std::string base = GalleryDir();
    return IsInDirectory(fileName, base) ? StoredPath(ExtractRelativePath(base, fileName)) : fileName;
}

}  // namespace

void TBaseRespositoryItem::LoadBasicData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    const auto stored = lib.GetNodeManagers().CreateItemNodeManager(node);
    TGalleryItem& item = *FLoadedItem;

    item.IDString = FIDString;
    // An add-on item points at its library; a repository item at its own directory, or at its bare
    // identifier when LocalizedDirectory gives none.
    item.FileName = lib.IsAddOn() ? lib.GetPath() : LocalizedDirectory(lib.ResolvePath(FIDString)).value_or(FIDString);
    item.Name = stored.GetItemName();
    item.Description = stored.GetItemDescription();
    item.Author = stored.GetItemAuthor();
    item.Personality = stored.GetItemPersonality();
    if (item.GetPersonality().empty())
        item.Personality = LoadDefaultPersonality();

    item.Icon.FileName = FindIconFile(lib, FIDString, stored.GetItemIconFile());
    LoadIcon();

    const auto category = LoadCategory(stored);
    item.Category = category ? category->GetIDString() : LoadDefaultCategory();
}

void TBaseRespositoryItem::SaveBasicData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    const auto stored = lib.GetNodeManagers().CreateItemNodeManager(node);
    const TGalleryItem& item = *FLoadedItem;

    // The setters append while reads take the first child, so old children left in the element
    // would hide these values.
    stored.SetItemName(item.Name);
    stored.SetItemIconFile(StoredIconFile(item.Icon.FileName));
    stored.SetItemDescription(item.Description);
    stored.SetItemAuthor(item.Author);
    stored.SetItemPersonality(item.GetPersonality());
    SaveCategory(stored, item.Category);
}

void TBaseRespositoryItem::LoadIcon() {
    TGalleryIcon& icon = FLoadedItem->Icon;
    // QIcon opens its file only on demand, so the image is decoded once here to find a damaged
    // one. FileName stays even when the default icon is shown, and is saved again.
    if (FileExists(icon.FileName) && !QImageReader(ToQt(icon.FileName)).read().isNull())
        icon.Image = QIcon(ToQt(icon.FileName));
    else
        LoadDefaultIcon();
}

void TBaseRespositoryItem::LoadDefaultIcon() {
    FLoadedItem->Icon.Image = ThemeIcon(ProductIconName);
}

std::string TBaseRespositoryItem::LoadDefaultCategory() {
    auto category = GalleryCategoryManager->AddCategory({}, "Quorvel.Sarvik.New", "Sarvik Projects");
    // Without a project the item goes one level deeper, below the category just added.
    if (!FLoadedItem->GetProject())
        category = GalleryCategoryManager->AddCategory(category, "Quorvel.Sarvik.NewFiles", "Sarvik Files");
    return category->GetIDString();
}

}  // namespace tavrin
