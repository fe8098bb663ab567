#pragma once

#include <initializer_list>

#include "tavrin/project-manager/model/ProjectItemSort.h"
#include "tavrin/project-manager/nodes/ContainerIntf.h"
#include "tavrin/project-manager/nodes/ContainerItemHash.h"
#include "tavrin/project-manager/nodes/FileContainers.h"
#include "tavrin/projects/files/FileEntryWrappers.h"

namespace tavrin {

class TBaseProject;
struct IProject;
struct IProjectUpdater;

/// A project as the Object Inspector shows it while its node is selected: its file name, which renames it, and its
/// folder.
class TProjectContainerSelection : public virtual TObject {
public:
    explicit TProjectContainerSelection(TBaseProject& project);

    std::vector<TFileEntryProperty> Properties();
    /// Without the folder; empty once the project has closed.
    std::string GetFileName();
    std::string GetPath();
    /// Renames the project within its folder; a name without extension keeps the project's. A named project is saved
    /// under the new name.
    void SetFileName(std::string_view name);

private:
    TWeak<TBaseProject> FProject;
};

/// The node of a project. It builds its subtree from the project's entries when that is first asked for, and from then
/// on keeps it in step. Each entry's node goes under its parent item, else its directory, else its category.
class TStdProjectContainer : public TStdFileContainer,
                             public virtual IProjectContainer,
                             public virtual IProjectItemContainer,
                             public virtual IProjectItemCreator,
                             public virtual IProjectItemStatus,
                             public virtual IProjectGraphLocation,
                             public virtual IProjectCategories,
                             public virtual IEditStringObject,
                             public virtual IContainerSort,
                             public virtual IPrepareForBatchedCommands {
public:
    TStdProjectContainer(const Ref<IModelContainer>& model, const std::string& fileName);

    // Its project

    /// Throws when it is not open.
    Ref<ICustomProjectGroupProject> GetProject() override;
    void ValidateProject(bool show) override;
    Ref<ICustomProjectGroupProject> GetProjectGroupProject() override;
    Ref<IProjectBuilder> GetBuilder() override;
    Ref<IModelContainer> GetModelContainer() override { return FModelContainer.Lock(); }
    Ref<TObject> CreateContainerSelection() override;
    TUsesFormType GetModuleType() override;

    std::string GetString() override;
    std::string GetEditString() override;
    bool Expand() override;
    void SetActive(bool active) override;
    bool IsActive() override;
    bool IsOpen() override { return !FClosed; }
    /// Activates the project.
    bool OpenItem() override;
    bool CloseItem() override;

    // Its subtree

    bool HasChildren() override;
    TGraphLocations GetChildren() override;
    TItemContainer FindChild(std::string_view ident) override;
    /// Finds only the nodes of entries, and categories.
    TItemContainer FindChildInProject(std::string_view ident);
    TContainerItemHash& GetChildItemHash() override { return FChildItemHash; }
    Ref<IGraphLocation> GetItemGraphParent(TUsesFormType formType, std::string_view containerId) override;
    Ref<IGraphLocation> GetDirectoryParent(TCustomFileEntry& entry) override;
    /// The subtree is built anew when it is next asked for. The other two also drop the categories and the project.
    void ClearChildList() override;
    void FreeReference() override;
    void Refresh() override;

    void AddContainerCategory(const Ref<IContainerCategory>& category) override;
    void RemoveContainerCategory(const Ref<IContainerCategory>& category) override;
    std::vector<Ref<IContainerCategory>> GetCategories() override { return FCategories; }
    Ref<IContainerCategory> FindContainerCategory(std::string_view containerId) override;
    Ref<IContainerCategory> FindProjectItemCategory(const TItemContainer& item) override;
    void HideCategory(const Ref<IContainerCategory>& category) override;
    void ShowCategory(const Ref<IContainerCategory>& category) override;

    // Changes

    void AddChild(const TItemContainer& item) override;
    void AddProjectItem(TCustomFileEntry& entry) override;
    void RemoveProjectItem(const std::string& fileName) override;
    void RenameProjectItem(const std::string& oldFileName, const std::string& newFileName,
                           const std::string& newModuleName) override;
    void SetFileName(const std::string& fileName) override;
    void ChangeProjectName(const std::string& fileName) override;

    bool CanParent(const Ref<IGraphLocation>& item) override;
    bool Reparent(const TItemContainer& item, int index) override;
    bool CanAcceptContainers(TNodeDrop& drop) override;
    void AcceptContainers(TNodeDrop drop) override;

    // Commands

    void AddProjectFiles(const TStrings& files) override;
    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    void GetLocalCommands(TMenu& menu, const Ref<IInterface>& node, const TInterfaceArray& selection) override;
    bool CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    void HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    bool BeforeLocalCommands(const TOTAMenuContexts& contexts) override;
    void AfterLocalCommands(const TOTAMenuContexts& contexts) override;
    bool BeforeProjectEditCommands(TProjectEditCommand command, const TInterfaceArray& selection) override;
    void AfterProjectEditCommands(TProjectEditCommand command, const TInterfaceArray& selection) override;
    void Sort(TSortType type) override;
    void ToggleAutoSort() override;
    void ResortTree() override { TStdContainer::ResortTree(); }

protected:
    /// Called after each request for the children, for a derived class to bring its own up to date.
    virtual void ReconcileChildren(bool /*justBuilt*/) {}
    /// Whether the entry gets a node, and whether it has one. Of many entries, the project is asked for once and given.
    bool CanAddChildNode(TCustomFileEntry& entry);
    static bool CanAddChildNode(TCustomFileEntry& entry, IProject* project);
    virtual bool FileInProject(TCustomFileEntry& entry);
    /// Makes the entry's node without inserting it. `added` starts true, and is cleared if it is not to be inserted.
    virtual TItemContainer CreateChildNode(TCustomFileEntry& entry, bool& added);
    virtual TItemContainer GetItemProjectItemContainer(TNodeRequest& request);
    virtual TItemContainer CreateDirectoryContainer(const Ref<IGraphLocation>& parent, const std::string& directory,
                                                    const std::string& displayName);
    virtual TItemContainer FindCategory(std::string_view ident);
    virtual void AddContainer(const TItemContainer& item);
    void RemoveContainer(const TItemContainer& item) override;
    virtual bool CanRemoveItem(const TItemContainer& item, std::string_view fileName);
    virtual void ProjectRenamed();

    /// Fills the "Add New" submenu.
    virtual void AddNewMenuItems(TMenu& menu);
    /// The middle of a project's local menu: Explore while its file is there, the add commands given, the removes, the
    /// saves and, where it may be renamed in place, Rename.
    void AddFileMenus(TOTALocalMenus& menus, std::initializer_list<Ref<IOTALocalMenu>> adds, bool multiSelect,
                      bool inGroup);
    void NotifyMenuCreation(TStrings& idents) override;
    void GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) override;

    /// Answers the new node, if one was made.
    TItemContainer AddChildNode(TCustomFileEntry& entry, int index);
    Ref<IGraphLocation> GetParentNode(TCustomFileEntry& entry);
    /// For a child of this project that shows a file.
    TNodeInfo ChildInfo(const Ref<IGraphLocation>& parent, const std::string& fileName, int imageIndex);
    /// Opens the project if need be.
    TBaseProject& ProjectDocument();
    void AddToProject();

private:
    void ResolveProject();
    void BuildChildren();
    std::vector<Ref<TCustomFileEntry>> Entries();
    Ref<IGraphLocation> FindParentItem(TCustomFileEntry& entry);
    Ref<IGraphLocation> NestedDirectory(TCustomFileEntry& entry, const std::string& relative,
                                        const std::string& absolute);
    Ref<IGraphLocation> AddDirectory(const Ref<IGraphLocation>& parent, const std::string& directory,
                                     const std::string& displayName);
    void ReportAdded(const TItemContainer& item);
    void MoveToItsDirectory(const std::string& fileName);
    void MoveProjectsHere(const TNodeDrop& drop);

    void AddBuildMenus(TOTALocalMenus& menus);
    void BeginSourceUpdate();
    void EndSourceUpdate();

    std::vector<Ref<IContainerCategory>> FCategories;
    TContainerItemHash FChildItemHash{*this};
    /// The directory that the names of the directory nodes are relative to.
    std::string FBaseDirectory;
    /// The entries whose parent items are being looked for, in case they name each other.
    std::vector<const TCustomFileEntry*> FPlacing;
    Ref<IProjectUpdater> FBatchUpdater;
    bool FBuilding = false;
    bool FClosed = false;
    /// While the project closes, nothing is built.
    bool FLocked = false;
};

/// Makes a personality's node for a project file, or nothing.
using TContainerCreateFunction = Ref<ICustomProjectContainer> (*)(const Ref<IModelContainer>& model,
                                                                  const std::string& fileName);
void RegisterContainerFunction(TContainerCreateFunction function);
void UnregisterContainerFunction(TContainerCreateFunction function);
/// A new node, from the function registered last that makes one, else a standard one. The model is by default the
/// project manager.
Ref<ICustomProjectContainer> GetProjectContainer(const std::string& fileName, Ref<IModelContainer> model = {});
/// The project that the node lies in, or null.
TBaseProject* ProjectFromContainer(const Ref<IInterface>& node);

/// The kind of a source file, which the Pascal personality answers as `Service<IUsesFormTypes>()` while it is
/// registered.
struct IUsesFormTypes : virtual IInterface {
    virtual TUsesFormType GetUsesFormType(std::string_view fileName) = 0;
};

inline constexpr char _sAddSelectedFiles[] = "Would you like to add the selected file(s) to the project?";

}  // namespace tavrin
