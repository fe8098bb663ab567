#pragma once

#include "tavrin/project-manager/disk/FileSysIntf.h"
#include "tavrin/project-manager/nodes/FileContainers.h"
#include "tavrin/projects/files/FileEntryWrappers.h"

/// Nodes for what lies on the disk, in the project or not. A personality that lays its projects out by folders makes
/// them, and its projects offer IProjectFolderManager; without that, the commands on a folder do nothing.
namespace tavrin {

/// What the two kinds share.
class TFileSysContainer : public TStdFileContainer, public virtual IFileSysFileContainer {
public:
    using TStdFileContainer::TStdFileContainer;

    bool CanInplaceRename() override { return true; }
    Ref<TObject> CreateContainerSelection() override;
};

class TFileSysFileContainer : public TFileSysContainer, public virtual IFileEntryContainer {
public:
    using TFileSysContainer::TFileSysContainer;

    int GetIndex(bool expanded) override;
    /// In a folder it holds the place of the entry that its file may get. Below a search path it does not.
    bool IsFileEntry() override;

    bool OpenItem() override;
    bool CanDelete() override { return true; }
    void DeleteItem(bool ask) override;
    void RenameFile(const std::string& newName) override;
    void IncludeInProject();

    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    bool CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    void HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;

private:
    void CheckExists() const;
};

/// Whoever makes one gives it its children.
class TFileSysFolderContainer : public TFileSysContainer,
                                public virtual IFileSysFolderContainer,
                                public virtual IFileDropContainer,
                                public virtual ISmartInplaceRename {
public:
    explicit TFileSysFolderContainer(const TNodeInfo& info);

    bool GetInProject() override { return FInProject; }
    void SetInProject(bool value) override;
    int GetIndex(bool expanded) override;
    int GetOverlayIndex() override;
    /// A child that is in the project brings the folder in.
    void InsertChild(const TItemContainer& item, int index) override;

    void RenameFile(const std::string& newName) override;
    /// Adds the folder, then asks about each thing in it.
    void IncludeInProject();
    /// Makes a folder in it, and lets the user name that.
    void NewFolder();

    void DropFiles(const TStrings& files) override;
    /// Only the first node counts. One of this project is moved on the disk, a file of another is dropped.
    bool CanAcceptContainers(TNodeDrop& drop) override;
    void AcceptContainers(TNodeDrop drop) override;

    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    void GetLocalCommands(TMenu& menu, const Ref<IInterface>& node, const TInterfaceArray& selection) override;
    bool CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    void HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;

protected:
    TCompareItems GetCompareProc() override { return CompareIStringObjectAndFolder; }

private:
    static int CompareIStringObjectAndFolder(const TSortItem& a, const TSortItem& b);
    Ref<IProjectFolderManager> FolderManager() const { return Supports<IProjectFolderManager>(FProject); }
    void DoRemoveFolder(bool prompt);
    void DoDeleteFolder();
    void DoAddToProject();
    std::string NameInside(ICustomProjectFileItemContainer& node) const;

    bool FInProject;
};

/// A file or folder of the disk as the Object Inspector sees it.
class TFileSysContainerWrapper : public virtual TObject {
public:
    TFileSysContainerWrapper(const Ref<ICustomProjectGroupProject>& project, std::string fileName);

    std::vector<TFileEntryProperty> Properties();

    std::string GetFileName() const;
    /// Renames it.
    void SetFileName(std::string_view name);
    std::string GetPath() const;

private:
    TWeak<ICustomProjectGroupProject> FProject;
    std::string FFileName;
};

/// Selects that child in the window, and opens the editor on its name.
void SelectAndRenameNewFolder(IChildManager& parent, std::string_view name);

}  // namespace tavrin
