#pragma once

#include "base/Text.h"
#include "tavrin/repository/store/RepositoryItem.h"

/// Source files that the repository keeps copies of. Choosing one gives a new, unsaved module with its text.
namespace tavrin {

class TDocModule;
class TSourceModule;
struct ICustomProject;

/// Its FileName is the full name of the main stored file.
class TSourceTemplate : public TGalleryTemplate {
public:
    TTimeStamp GetFileDate() const override { return NoTime; }

protected:
    void Selected(TBrowseOption option) override;
};

class TSourceRepositoryItem : public TBaseRespositoryItem {
public:
    static constexpr char CreatorID[] = "SourceCreator";

    using TBaseRespositoryItem::TBaseRespositoryItem;
    /// A new entry. It writes the module's text into GalleryDir, under a name that no stored file has.
    TSourceRepositoryItem(const TSourceModule& module, const TGalleryItem& info);

    std::string GetCreatorIDString() override { return CreatorID; }
    void LoadData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override;
    void SaveData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override;
    std::unique_ptr<TGalleryItem> CreateGalleryItem() override;
    bool Edit() override;

protected:
    void LoadDefaultIcon() override;

private:
    /// The names of the stored files, the main one first.
    TStrings FBuffers;
};

/// Has a module that was read from a template's files stand for a new one of that name, in the project if there is one.
void MakeNewModule(TDocModule& module, const std::string& fileName, const Ref<ICustomProject>& project);

}  // namespace tavrin
