#pragma once

#include "tavrin/repository/GalleryTypes.h"
#include "tavrin/repository/store/RepositoryIntf.h"

namespace tavrin {

/// The base of every kind of item. A kind's LoadData makes FLoadedItem and calls LoadBasicData; its SaveData clears the
/// element and calls SaveBasicData.
class TBaseRespositoryItem : public IRepositoryItem {
public:
    explicit TBaseRespositoryItem(std::string_view id) : FIDString(id) {}

    std::string GetIDString() override { return FIDString; }
    bool GetCanDelete() override { return true; }
    bool GetRepositoryConfigureMode() override { return FRepositoryConfigureMode; }
    void SetRepositoryConfigureMode(bool value) override { FRepositoryConfigureMode = value; }
    bool Edit() override { return false; }

protected:
    /// Name, description, author, icon, personality and category. Loading adds the categories to the gallery.
    void LoadBasicData(IGalTemplateLib& lib, const Ref<IXMLNode>& node);
    void SaveBasicData(IGalTemplateLib& lib, const Ref<IXMLNode>& node);
    /// From the item's icon file, if that can be read.
    void LoadIcon();

    // For what the file leaves out.
    virtual void LoadDefaultIcon();
    virtual std::string LoadDefaultPersonality() { return {}; }
    virtual std::string LoadDefaultCategory();

    /// In the repository, its path below GalleryDir or an absolute one; in an add-on library, "item:library".
    std::string FIDString;
    /// Null when loading produced none.
    std::unique_ptr<TGalleryItem> FLoadedItem;

private:
    bool FRepositoryConfigureMode = false;
};

/// The creator of a kind of item that names it in `CreatorID`.
template <class TItem>
class TRepositoryCreator : public IRepositoryCreator {
public:
    std::string GetIDString() override { return TItem::CreatorID; }
    Ref<IRepositoryItem> CreateRepositoryItem(std::string_view id) override { return New<TItem>(id); }
};

}  // namespace tavrin
