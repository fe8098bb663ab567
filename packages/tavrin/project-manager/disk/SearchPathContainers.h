#pragma once

#include "tavrin/project-manager/nodes/ContainerCategory.h"

/// A list of directories, such as a project's search path, as a category that shows what lies in them. A personality
/// derives its category from TFileSysPathsCategory, and keeps a TFileSysPathsContainerManager in its project's node.
namespace tavrin {

struct IReconcileChildren : virtual IInterface {
    /// Brings its children up to date, keeping the nodes that still hold. Reports nothing to the model.
    virtual void ReconcileChildren() = 0;
};

/// The place of the node's path in its category's list.
struct IContainerPosition : virtual IInterface {
    virtual int GetContainerPosition() = 0;
    virtual void SetContainerPosition(int position) = 0;
};

struct IExpandedPathNamedItem : virtual IInterface {
    /// For when a macro has changed, or the project has moved.
    virtual void ExpandPathName() = 0;
};

class TFileSysPathsCategory : public TStdContainerCategory, public virtual IReconcileChildren {
public:
    using TStdContainerCategory::TStdContainerCategory;

    bool HasChildren() override { return !GetChildren().empty(); }
    TGraphLocations GetChildren() override;
    void ReconcileChildren() override;

protected:
    /// In the order in which they are shown.
    virtual TStrings GetPaths() = 0;
    /// Nothing leaves the path out.
    virtual Ref<ICustomProjectFileItemContainer> CreatePathContainer(const std::string& path) = 0;

    TCompareItems GetCompareProc() override;
};

/// Its ident and file name are a path as it was written. Its path name is that with the macros expanded, and taken from
/// the project's directory.
class TFileSysExpandedPathContainer : public TStdContainer,
                                      public virtual IExpandedPathNamedItem,
                                      public virtual ICustomProjectFileItemContainer,
                                      public virtual IPathNamedItem,
                                      public virtual IFileEntryContainer {
public:
    explicit TFileSysExpandedPathContainer(const TNodeInfo& info);

    std::string GetFileName() override { return FIdent; }
    void SetFileName(const std::string& fileName) override;
    std::string GetPathName() override { return FExpandedPathName; }
    void ExpandPathName() override;
    TCustomFileEntry* GetFileEntry() override { return nullptr; }
    bool IsFileEntry() override { return false; }

private:
    std::string FExpandedPathName;
};

/// A directory with its subdirectories and files. It is read when its children are first asked for.
class TFileSysPathFilesContainer : public TFileSysExpandedPathContainer,
                                   public virtual IContainerPosition,
                                   public virtual IReconcileChildren,
                                   public virtual IExcludeChildrenFromPathSearch {
public:
    using TFileSysExpandedPathContainer::TFileSysExpandedPathContainer;

    int GetContainerPosition() override { return FContainerPosition; }
    void SetContainerPosition(int position) override { FContainerPosition = position; }
    int GetOverlayIndex() override;

    bool HasChildren() override;
    TGraphLocations GetChildren() override;
    void ReconcileChildren() override;
    bool ExcludeChildren() override { return !FChildren; }

protected:
    virtual bool GetShowSubdirectories() { return true; }
    /// Separated by ";".
    virtual std::string GetFileMasks() { return "*.*"; }
    /// Nothing leaves the entry out.
    virtual TItemContainer CreateFileContainer(const TNodeInfo& info);
    virtual TItemContainer CreateDirectoryContainer(const TNodeInfo& info);

private:
    void ReadDirectory();

    int FContainerPosition = 0;
};

/// Knows whether a project shows such a category, and when that is out of date. It then makes the tree ask again.
class TFileSysPathsContainerManager : public virtual TObject {
public:
    using TGetProjectCategories = std::function<Ref<IProjectCategories>()>;

    explicit TFileSysPathsContainerManager(TGetProjectCategories getProjectCategories);

    bool GetShowPaths() const { return FShowPaths; }
    void SetShowPaths(bool value);
    bool GetShowPathsUpdateNeeded() const { return FShowPathsUpdateNeeded; }
    void SetShowPathsUpdateNeeded(bool value);

    /// Hides the project's category, or shows it up to date. While the project has none, it is given the new one.
    void ShowAndReconcileCategory(const Ref<IContainerCategory>& category, const Ref<IContainerCategory>& newCategory);

private:
    void FilesChanged();

    TGetProjectCategories FGetProjectCategories;
    bool FShowPaths = false;
    bool FShowPathsUpdateNeeded = false;
};

}  // namespace tavrin
