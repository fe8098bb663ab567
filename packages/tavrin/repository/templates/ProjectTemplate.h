#pragma once

#include <optional>
#include <set>

#include "base/Text.h"
#include "tavrin/repository/store/RepositoryItem.h"

/// Projects on disk that the repository lists. Choosing one copies it to a folder and opens the copy.
namespace tavrin {

class TDocModule;
enum class TProjectCreateMode;

struct TProjectTemplateInfo {
    /// The project file.
    std::string ProjectName;
    std::string DefaultProjectName;
    /// Where the relative files are, from the directory of the item's FileName.
    std::string FilesPath;
    /// Absolute or relative. Without any files, the project's whole directory is copied.
    std::set<std::string> FileList, FolderList;
};

/// Its FileName is the project file without its extension, or a directory.
class TProjectTemplate : public TGalleryTemplate, public TProjectTemplateInfo {
public:
    TProjectTemplate() { SetProject(true); }

    void Assign(const TGalleryItem& source) override;
    TTimeStamp GetFileDate() const override;
    std::string GetDefaultProjectName() const { return DefaultProjectName.empty() ? ProjectName : DefaultProjectName; }

    /// Asks before it writes outside the target, and whether to go on after an error.
    void CopyProject(const std::string& target);

protected:
    void Selected(TBrowseOption option) override;
    virtual std::optional<std::string> SelectDirectory();
    virtual void CopyFile(const std::string& source, const std::string& dest);
    virtual void InitializeProjectModule(TDocModule&) {}

private:
    void CopyProjectDirectory(const std::string& target) const;
    /// These two answer false when the user stops them.
    bool CreateFolderList(const std::string& target) const;
    bool CopyFileList(const std::string& target);
    std::string SourceOf(const std::string& entry) const;
    std::string DestinationOf(const std::string& entry, const std::string& target) const;
    std::string FindCopiedProject(const std::string& target) const;
    void OpenCopiedProject(const std::string& target);
    void OpenCopy(const std::string& project, TProjectCreateMode mode);
};

class TProjectRepositoryItem : public TBaseRespositoryItem {
public:
    static constexpr char CreatorID[] = "ProjectRepositoryCreator";

    using TBaseRespositoryItem::TBaseRespositoryItem;
    /// A new entry, which the template's FileName identifies.
    explicit TProjectRepositoryItem(const TProjectTemplate& source);

    std::string GetCreatorIDString() override { return CreatorID; }
    void LoadData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override;
    void SaveData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override;
    std::unique_ptr<TGalleryItem> CreateGalleryItem() override;
    bool Edit() override;

protected:
    TProjectTemplate& ProjectTemplate() const { return static_cast<TProjectTemplate&>(*FLoadedItem); }
    virtual std::unique_ptr<TProjectTemplate> CreateProjectTemplate() const;
    virtual void LoadProjectTemplate(IGalTemplateLib& lib, const Ref<IXMLNode>& node);
    virtual void SaveProjectTemplate(IGalTemplateLib& lib, const Ref<IXMLNode>& node);
    void LoadDefaultIcon() override;
};

/// The texts of the children of that name. The node may be empty.
TStrings ChildTexts(const Ref<IXMLNode>& node, std::string_view name);

}  // namespace tavrin
