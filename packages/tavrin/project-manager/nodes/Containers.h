#pragma once

#include <limits>
#include <optional>

#include "tavrin/project-manager/model/ItemComparisons.h"
#include "tavrin/project-manager/model/TreeSearch.h"
#include "tavrin/projects/documents/NodeIntf.h"

class QAction;

/// The base classes of all nodes below the group's. Nodes are made with New.
namespace tavrin {

/// What a node is made from: `New<TStdFileContainer>(TNodeInfo{.Model = model, .Project = project, .Ident = name})`
struct TNodeInfo {
    Ref<IModelContainer> Model;
    Ref<ICustomProjectGroupProject> Project;
    Ref<IGraphLocation> Parent;
    /// For a file or a directory, its full name. A node without one is given one that is unique.
    std::string Ident;
    std::string DisplayName;
    int ImageIndex = -1;
    TContainerFlags Flags;
    /// The item belongs to another, as a form does to its unit, and cannot be removed by itself.
    bool HasParent = false;
};

/// Save and Save As of a project node (an empty file name) or of one of its files. Saving under a name still to be
/// asked for stops a build in the background first, if the user agrees, and asks for the name once its thread has
/// ended: the window goes on meanwhile, and a second such save meanwhile takes the place of the first.
void SaveProjectItem(const Ref<ICustomProjectGroupProject>& project, std::string_view fileName, bool changeName);

/// A node without children or commands.
class TBaseContainer : public virtual ISettableGraphLocation,
                       public virtual IStringObject,
                       public virtual IGraphData,
                       public virtual IStatefulNode,
                       public virtual IImageIndexNode,
                       public virtual IOverlayIndexNode,
                       public virtual IIncrementSearchable,
                       public virtual ISearchable,
                       public virtual IContainerProject,
                       public virtual IContainerSelection,
                       public virtual IBuildToolGetter,
                       public virtual IUserDataGetter {
public:
    explicit TBaseContainer(const TNodeInfo& info);

    Ref<IGraphLocation> GetParent() override { return FGraphParent.Lock(); }
    void SetGraphParent(const Ref<IGraphLocation>& parent) override;
    bool HasChildren() override { return false; }
    TGraphLocations GetChildren() override { return {}; }

    std::string GetString() override { return FDisplayName; }
    bool Expand() override { return false; }
    int GetIndex(bool expanded) override;
    int GetOverlayIndex() override { return -1; }
    bool CanSearch() override { return true; }
    void* GetData() override { return FData; }
    void SetData(void* data) override { FData = data; }

    Ref<ICustomProjectGroupProject> GetProject() override { return FProject; }
    void SetProject(Ref<ICustomProjectGroupProject> project) { FProject = std::move(project); }
    Ref<TObject> CreateContainerSelection() override;

    Ref<IContainerCreator> GetBuildTool() override { return FBuildTool; }
    void SetBuildTool(const Ref<IContainerCreator>& creator) override;
    void FreeBuildTool(std::string_view containerId) override;
    Ref<TObject> GetUserData() override { return FUserData; }
    void SetUserData(Ref<TObject> data) override { FUserData = std::move(data); }

    /// The index of the project that the node lies in, or null. Every child that comes or goes asks for it, so the
    /// way up through nodes of this kind is kept typed rather than asked of each node again.
    TContainerItemHash* FindItemHash();

protected:
    void AfterConstruction() override;

    Ref<ICustomProject> CustomProject() const;
    /// Null without a project, or when it does not list the file.
    TCustomFileEntry* FindFileEntry(std::string_view fileName) const;

    Ref<ICustomProjectGroupProject> FProject;
    std::string FIdent;
    std::string FDisplayName;
    int FImageIndex;

private:
    TWeak<IGraphLocation> FGraphParent;
    /// The same parent, when it is one of these.
    TWeak<TBaseContainer> FBaseParent;
    /// Asked once: the node itself, when it keeps the index.
    std::optional<ICustomProjectContainer*> FIndexKeeper;
    Ref<IContainerCreator> FBuildTool;
    Ref<TObject> FUserData;
    void* FData = nullptr;
};

/// A node that owns a sorted list of children, takes drops and has a context menu.
class TStdContainer : public TBaseContainer,
                      public virtual ICustomProjectItemContainer,
                      public virtual IChildManager,
                      public virtual IContainerFlags,
                      public virtual IFreeReference,
                      public virtual IIsFocusedNode,
                      public virtual ISaveExpandedState,
                      public virtual ISaveFocusedState,
                      public virtual IDragContainerTarget,
                      public virtual IItemSupervisor,
                      public virtual ILocalCommandsHandler,
                      public virtual IProjectManagerMenuItemList {
public:
    explicit TStdContainer(const TNodeInfo& info);

    std::string GetIdent() override { return FIdent; }
    bool StandsFor(std::string_view name) override { return name == FIdent; }
    bool OpenItem() override { return true; }
    bool CloseItem() override { return false; }
    bool RemoveItem(bool ask) override;
    std::string GetOwnerProjectId() override { return {}; }
    int StaticSortIndex() override { return std::numeric_limits<int>::max(); }
    TContainerFlags GetContainerFlags() override { return FContainerFlags; }

    // Its children

    bool HasChildren() override { return !GetBuiltChildren().empty(); }
    TGraphLocations GetChildren() override;
    std::span<const TItemContainer> GetBuiltChildren() override;
    void AddChild(const TItemContainer& item) override { InsertChild(item, -1); }
    void InsertChild(const TItemContainer& item, int index) override;
    TItemContainer RemoveChild(int index) override;
    TItemContainer RemoveChild(const TItemContainer& item) override;
    void ClearChildList() override;
    void FreeReference() override;
    TItemContainer FindChild(std::string_view ident) override;
    int GetChildIndex(const TItemContainer& item) override;
    void RemoveProjectItem(const std::string& fileName) override;
    void RemoveProjectItemFilter(const std::string& fileName, const TRemoveProjectItemFilterProc& filter) override;
    void RenameProjectItem(const std::string& oldFileName, const std::string& newFileName,
                           const std::string& newModuleName) override;
    /// Sorts again whatever has been built of the subtree.
    void ResortTree();

    // Its state in the tree

    bool Expand() override;
    bool IsFocusedNode() override;
    bool SaveExpandedState() override;
    void SaveFocusedState() override;

    // Dropping

    bool CanParent(const Ref<IGraphLocation>& item) override;
    bool Reparent(const TItemContainer& item, int index) override;
    void Reparented(const Ref<IInterface>& newParent) override;
    bool CanAcceptContainers(TNodeDrop& drop) override;
    void AcceptContainers(TNodeDrop drop) override;

    // Commands

    bool CommandHandler(std::string_view /*verb*/, bool /*multiSelect*/) override { return true; }
    void GetProjectManagerMenus(TOTALocalMenus&, bool /*multiSelect*/) override {}
    TOTALocalMenus GetProjectManagerMenuList(const TInterfaceArray& selection) override;
    void GetLocalCommands(TMenu& menu, const Ref<IInterface>& node, const TInterfaceArray& selection) override;
    bool CanHandleCommand(TProjectEditCommand, const Ref<IInterface>&, bool) override { return false; }
    void HandleCommand(TProjectEditCommand, const Ref<IInterface>&, bool) override {}

protected:
    /// Empty to leave the children as they are.
    virtual TCompareItems GetCompareProc() { return DefaultContainerCompareProc; }
    virtual void SortChildren();
    /// From the last child to the first: removes one that matches and stops, else has it search below itself.
    void RemoveMatchingChild(const TRemoveProjectItemFilterProc& matches,
                             const std::function<void(IChildManager&)>& searchBelow);
    /// Takes a child out for good, without a report.
    virtual void RemoveContainer(const TItemContainer& item);

    /// Appends the identifiers under which add-ins may extend its menu.
    virtual void NotifyMenuCreation(TStrings& idents);
    /// Adds the items that do not come from menu objects. The anchor stands in front of those that do.
    virtual void GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node);
    /// Lets the custom menus add their items for each of the keys, in front of the options or else of the anchor.
    static void ModifyCustomMenu(TMenu& menu, QAction* anchor, const Ref<IInterface>& node, const TStrings& keys);
    void AddToolsMenu(TMenu& menu, QAction* anchor);

    /// Nothing until they are first needed. Change them through the operations above, which keep the project's index.
    std::optional<TItemContainers> FChildren;
    bool FSorted = false;
    TWeak<IModelContainer> FModelContainer;
    TContainerFlags FContainerFlags;
    bool FHasParent;
    TRenameEvent FOnRename;

private:
    void MoveNodes(const TNodeDrop& drop);

    /// The update ids at which it was found expanded and focused, or 0.
    int FSaveExpanded = 0;
    int FSaveFocused = 0;
};

/// Whether the item may become a child of the target, by their flags and categories.
bool DefaultCanParent(const Ref<IGraphLocation>& target, const Ref<IGraphLocation>& item);
bool SameProject(const Ref<IInterface>& a, const Ref<IInterface>& b);
/// Adds the nodes' files to the project, after one question.
void AddDroppedFiles(const TInterfaceArray& nodes, IOTAProject& project);

}  // namespace tavrin
