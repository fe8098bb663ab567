#pragma once

#include "pellam/Pellam.h"
#include "tavrin/repository/templates/ProjectTemplate.h"

/// The Pascal personality's entries of the object repository.
namespace pellam {

/// Offered by an entry whose form inherits from others.
struct IGetAncestorList : virtual IInterface {
    /// File names, with commas between them.
    virtual std::string AncestorList() = 0;
};

/// A personality trait, for one that stores its templates in entries of its own kind.
struct IRepositoryItemClassTrait : virtual IInterface {
    virtual Ref<IRepositoryItem> CreateRepositoryItem(const TGalleryItem& source) = 0;
};

/// A form template, or the entry of a plug-in's form wizard or project wizard.
class TSarvikRepositoryItem : public TBaseRespositoryItem, public IGetAncestorList {
public:
    static constexpr char CreatorID[] = "QuorvelSarvikRepositoryCreator";

    using TBaseRespositoryItem::TBaseRespositoryItem;
    /// A new entry. A template is identified by its FileName, a wizard by its identifier.
    explicit TSarvikRepositoryItem(const TGalleryItem& source);

    std::string GetCreatorIDString() override { return CreatorID; }
    /// Only a template that no other inherits from.
    bool GetCanDelete() override;
    void LoadData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override;
    void SaveData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override;
    std::unique_ptr<TGalleryItem> CreateGalleryItem() override;
    bool Edit() override;
    std::string AncestorList() override;

protected:
    void LoadDefaultIcon() override;

private:
    bool IsShown();
};

/// A stored project that is Pascal's unless it says otherwise.
class TSarvikProjectRepositoryItem : public TProjectRepositoryItem {
public:
    static constexpr char CreatorID[] = "SarvikProjectRepositoryCreator";

    using TProjectRepositoryItem::TProjectRepositoryItem;

    std::string GetCreatorIDString() override { return CreatorID; }

protected:
    std::string LoadDefaultPersonality() override;
};

/// Stores the item, in the place of an entry for the same file. The caller holds the repository's lock.
void RegisterNewGalleryItem(const TGalleryItem& item);

void InitSarvikRepositoryItems();
void DoneSarvikRepositoryItems();

}  // namespace pellam
