#pragma once

#include <functional>
#include <span>

#include "base/FlagSet.h"
#include "base/Text.h"
#include "controls/GraphModel.h"
#include "plugin-api/ProjectMenus.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "ui/Colors.h"

inline namespace tessel {
class TMenu;
}
inline namespace kiriv {
enum class TDropMode;
}

inline namespace dravel {
enum class TOTAModuleType;
}

/// What the nodes of the project manager can offer. A caller asks a node for an interface, and does without it if the
/// node has none. Idents are file names or the like, and compare exactly.
namespace tavrin {

class TContainerItemHash;
class TCustomFileEntry;
struct IContainerCreator;
struct ICustomProject;
struct ICustomProjectGroupProject;
struct ICustomProjectItemContainer;
struct IModelContainer;
struct IProjectBuilder;
using TUsesFormType = TOTAModuleType;

/// Selected nodes.
using TInterfaceArray = std::vector<Ref<IInterface>>;
using TItemContainer = Ref<ICustomProjectItemContainer>;
using TItemContainers = std::vector<TItemContainer>;

// Any node

enum class TContainerFlag { CannotRemove, CannotOpen, NoBuildEvents, DropTarget, NoSortChildren };
using TContainerFlags = TFlagSet<TContainerFlag>;

struct IContainerFlags : virtual IInterface {
    virtual TContainerFlags GetContainerFlags() = 0;
};

struct ISettableGraphLocation : virtual IGraphLocation {
    virtual void SetGraphParent(const Ref<IGraphLocation>& parent) = 0;
};

struct IContainerProject : virtual IInterface {
    virtual Ref<ICustomProjectGroupProject> GetProject() = 0;
};

/// A project's node, or any node below one.
struct ICustomProjectItemContainer : virtual ISettableGraphLocation, virtual IStringObject {
    virtual std::string GetIdent() = 0;
    /// Whether the name is its ident or its file's.
    virtual bool StandsFor(std::string_view name) = 0;
    virtual bool OpenItem() = 0;
    virtual bool CloseItem() = 0;
    /// Has the project drop it. False for a node that cannot be removed.
    virtual bool RemoveItem(bool ask) = 0;
    virtual std::string GetOwnerProjectId() = 0;
    /// Siblings are sorted by this first.
    virtual int StaticSortIndex() = 0;
    /// The children that it has now. Unlike GetChildren this neither makes nor sorts any.
    virtual std::span<const TItemContainer> GetBuiltChildren() = 0;
};

/// Answers whether the node that was found is to be removed.
using TRemoveProjectItemFilterProc = std::function<bool(const TItemContainer& item)>;

struct IChildManager : virtual IInterface {
    /// These become the item's parent. An index outside the list appends. They report nothing to the model.
    virtual void AddChild(const TItemContainer& item) = 0;
    virtual void InsertChild(const TItemContainer& item, int index) = 0;
    /// These answer the child that was removed.
    virtual TItemContainer RemoveChild(int index) = 0;
    virtual TItemContainer RemoveChild(const TItemContainer& item) = 0;
    virtual void ClearChildList() = 0;

    /// At any depth.
    virtual TItemContainer FindChild(std::string_view ident) = 0;
    /// Of the item, else of a child with its ident, else -1.
    virtual int GetChildIndex(const TItemContainer& item) = 0;

    /// These make the subtree follow a change of the project, and report it.
    virtual void RemoveProjectItem(const std::string& fileName) = 0;
    virtual void RemoveProjectItemFilter(const std::string& fileName, const TRemoveProjectItemFilterProc& filter) = 0;
    virtual void RenameProjectItem(const std::string& oldFileName, const std::string& newFileName,
                                   const std::string& newModuleName) = 0;

    virtual bool CanParent(const Ref<IGraphLocation>& item) = 0;
    /// Moves the item here, in front of the child that has the index now.
    virtual bool Reparent(const TItemContainer& item, int index) = 0;
    /// This node was moved.
    virtual void Reparented(const Ref<IInterface>& newParent) = 0;
};

struct IFreeReference : virtual IInterface {
    /// Lets go of its children, and of whatever it is registered with.
    virtual void FreeReference() = 0;
};

struct IContainerRepresentation : virtual IInterface {
    virtual Ref<IInterface> GetRepresents() = 0;
};

struct IContainerSelection : virtual IInterface {
    /// What the Object Inspector shows for the node.
    virtual Ref<TObject> CreateContainerSelection() = 0;
};

struct IBuildToolGetter : virtual IInterface {
    virtual Ref<IContainerCreator> GetBuildTool() = 0;
    virtual void SetBuildTool(const Ref<IContainerCreator>& creator) = 0;
    virtual void FreeBuildTool(std::string_view containerId) = 0;
};

/// What the node's build tool keeps with it.
struct IUserDataGetter : virtual IInterface {
    virtual Ref<TObject> GetUserData() = 0;
    virtual void SetUserData(Ref<TObject> data) = 0;
};

struct IAfterCompile : virtual IInterface {
    virtual void AfterCompile(const Ref<ICustomProject>& project, bool success) = 0;
};

// How it is shown

struct IProjectItemStatus : virtual IInterface {
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() = 0;
    virtual bool IsOpen() = 0;
};

struct IProjectItemStatusEx : virtual IInterface {
    virtual TColor GetTextColor() = 0;
    virtual void SetTextColor(TColor color) = 0;
};

struct IIncrementSearchable : virtual IInterface {
    virtual bool CanSearch() = 0;
};

/// These two remember how the tree shows a node, for the next change of the structure only.
struct ISaveExpandedState : virtual IInterface {
    /// Answers whether it is expanded, and then saves the state of its children too.
    virtual bool SaveExpandedState() = 0;
};

struct ISaveFocusedState : virtual IInterface {
    virtual void SaveFocusedState() = 0;
};

// Files

struct IPathNamedItem : virtual IInterface {
    virtual std::string GetPathName() = 0;
};

struct IPathNamedItemEx : virtual IInterface {
    /// Has the last word when a search by path has found the node.
    virtual bool MatchesPath(std::string_view path) = 0;
};

struct IExcludeChildrenFromPathSearch : virtual IInterface {
    virtual bool ExcludeChildren() = 0;
};

struct ICustomProjectFileItemContainer : virtual ICustomProjectItemContainer {
    virtual TCustomFileEntry* GetFileEntry() = 0;
    virtual std::string GetFileName() = 0;
    virtual void SetFileName(const std::string& fileName) = 0;
};

struct IProjectItemContainer : virtual ICustomProjectItemContainer {
    virtual TUsesFormType GetModuleType() = 0;
};

/// A node without it counts as one of the project's entries.
struct IFileEntryContainer : virtual IInterface {
    virtual bool IsFileEntry() = 0;
};

struct IDirectoryContainer : virtual IInterface {
    /// Whether its directory lies below the path.
    virtual bool ContainsPath(std::string_view path) = 0;
    virtual std::string Directory() = 0;
};

struct IModuleChanger : virtual IInterface {
    virtual void ChangeNames(const std::string& fileName, const std::string& moduleName) = 0;
};

/// Opens the tree's editor on the selected node.
using TRenameEvent = std::function<void()>;

struct IInplaceRename : virtual IInterface {
    /// With the text that the user typed.
    virtual void RenameFile(const std::string& newName) = 0;
    virtual bool CanInplaceRename() = 0;
    virtual TRenameEvent GetOnRename() = 0;
    virtual void SetOnRename(TRenameEvent handler) = 0;
};

struct IParentAllowsInplaceRename : virtual IInterface {
    virtual void ParentAllowsInPlaceRename(bool value) = 0;
};

/// For a node that renames a file which is not open without opening it.
struct ISmartInplaceRename : virtual IInterface {
    virtual void RenameFile(const std::string& newName) = 0;
};

/// Offered by a project that lets the user delete its files from the disk.
struct IProjectDeleteItem : virtual IInterface {
    virtual bool CanDeleteProjectItem(const TItemContainer& item) = 0;
    virtual void DeleteProjectItem(const TItemContainer& item, bool ask) = 0;
};

// Projects

/// What a creator needs to know to make a node for a project.
struct IProjectItemCreator : virtual IContainerProject {
    virtual Ref<IModelContainer> GetModelContainer() = 0;
};

struct ICustomProjectContainer : virtual ICustomProjectItemContainer, virtual IChildManager {
    /// Finds the project, and opens it if need be. Throws when there is none.
    virtual void ValidateProject(bool show) = 0;
    virtual Ref<ICustomProjectGroupProject> GetProjectGroupProject() = 0;
    virtual Ref<IProjectBuilder> GetBuilder() = 0;
    virtual TContainerItemHash& GetChildItemHash() = 0;

    /// These three follow a change of the project.
    virtual void AddProjectItem(TCustomFileEntry& entry) = 0;
    virtual void ChangeProjectName(const std::string& fileName) = 0;
    /// Drops the subtree, to build it anew when it is next asked for.
    virtual void Refresh() = 0;

    virtual void AddProjectFiles(const TStrings& files) = 0;
    virtual bool ShowProjectMenus() { return true; }
    virtual bool GetCanReorderProjUnits() { return false; }
};

struct IProjectContainer : virtual ICustomProjectContainer, virtual ICustomProjectFileItemContainer {};

struct IProjectGraphLocation : virtual IInterface {
    /// The node under which an item of that kind belongs.
    virtual Ref<IGraphLocation> GetItemGraphParent(TUsesFormType formType, std::string_view containerId) = 0;
    /// The node of the entry's directory, made if need be. Nothing when no directory is shown for it.
    virtual Ref<IGraphLocation> GetDirectoryParent(TCustomFileEntry& entry) = 0;
};

/// Offered by a project's node that has children beside the project's entries.
struct ICreateProjectChildren : virtual IInterface {
    virtual void CreateChildren() = 0;
};

/// Gathers a project's items of one kind.
struct IContainerCategory : virtual ICustomProjectItemContainer {
    virtual void AddContainer(const TItemContainer& item) = 0;
    virtual void RemoveContainer(const TItemContainer& item) = 0;
    virtual bool BelongsInCategory(TUsesFormType formType, std::string_view containerId) = 0;
    virtual bool BelongsInCategory(const TItemContainer& item) = 0;
    /// Adds its commands to the menu of the project's node.
    virtual void GetParentLocalCommands(TMenu& menu, const Ref<IInterface>& node) = 0;
    virtual std::string GetCategoryName() = 0;
    virtual bool GetHideWhenEmpty() = 0;
};

struct IProjectCategories : virtual IInterface {
    virtual void AddContainerCategory(const Ref<IContainerCategory>& category) = 0;
    virtual void RemoveContainerCategory(const Ref<IContainerCategory>& category) = 0;
    /// In the order of adding.
    virtual std::vector<Ref<IContainerCategory>> GetCategories() = 0;
    /// The first that claims such items, or this one.
    virtual Ref<IContainerCategory> FindContainerCategory(std::string_view containerId) = 0;
    virtual Ref<IContainerCategory> FindProjectItemCategory(const TItemContainer& item) = 0;
    virtual void HideCategory(const Ref<IContainerCategory>& category) = 0;
    virtual void ShowCategory(const Ref<IContainerCategory>& category) = 0;
};

/// Marks a folder that exists only in the project.
struct IVirtualFolderContainer : virtual IInterface {};

/// Offered by a project's node that has such folders.
struct IVirtualFolders : virtual IInterface {
    virtual void AddVirtualFolder(const TItemContainer& parent) = 0;
    virtual TItemContainer FindVirtualFolder(std::string_view id) = 0;
};

struct INewItemVirtualFolder : virtual IInterface {
    /// The folder that new items go to, or none.
    virtual std::string GetNewItemFolder() = 0;
    virtual void SetNewItemFolder(std::string_view id) = 0;
};

struct IBuildConfiguration;

struct IBuildConfigurationContainer : virtual IInterface {
    virtual Ref<IBuildConfigurationContainer> AddConfiguration(const Ref<IBuildConfiguration>& config, int index) = 0;
    virtual Ref<IBuildConfiguration> GetConfiguration() = 0;
    virtual void Activate() = 0;
};

// Commands

enum class TProjectEditCommand { Add, Delete };

struct ILocalCommandsHandler : virtual IInterface {
    /// Runs a verb; `multiSelect` says that other nodes get it too. Answers whether to go on with those.
    virtual bool CommandHandler(std::string_view verb, bool multiSelect) = 0;
    /// Appends the node's own menu objects.
    virtual void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) = 0;
};

struct IProjectManagerMenuItemList : virtual IInterface {
    /// The node's own menu objects and those of add-ins.
    virtual TOTALocalMenus GetProjectManagerMenuList(const TInterfaceArray& selection) = 0;
};

struct IItemSupervisor : virtual IInterface {
    /// Appends the node's whole context menu.
    virtual void GetLocalCommands(TMenu& menu, const Ref<IInterface>& node, const TInterfaceArray& selection) = 0;
    virtual bool CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) = 0;
    virtual void HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) = 0;
};

/// Brackets a command on several nodes below it. False cancels the command; true is always followed by the After call.
struct IPrepareForBatchedCommands : virtual IInterface {
    virtual bool BeforeLocalCommands(const TOTAMenuContexts& contexts) = 0;
    virtual void AfterLocalCommands(const TOTAMenuContexts& contexts) = 0;
    virtual bool BeforeProjectEditCommands(TProjectEditCommand command, const TInterfaceArray& selection) = 0;
    virtual void AfterProjectEditCommands(TProjectEditCommand command, const TInterfaceArray& selection) = 0;
};

/// How the window hands the user's actions to the model.
struct IInteractionHandler : virtual IInterface {
    /// These two append to the menu. Without a node it is the group's menu.
    virtual void HandlePopup(TMenu& menu, const Ref<IInterface>& node) = 0;
    virtual void HandleMultiSelectPopup(TMenu& menu, const TInterfaceArray& selection) = 0;
    virtual void HandleDblClick(const Ref<IInterface>& node) = 0;
    /// With a virtual-key code.
    virtual void HandleKeypress(int key, const TInterfaceArray& selection) = 0;
};

// Dropping

enum class TDropEffect { None, Copy, Move };

struct TNodeDrop {
    TInterfaceArray Nodes;
    Ref<IGraphLocation> Target;
    TDropMode Mode;
    TDropEffect Effect = TDropEffect::Move;
};

/// Asked of the drop's target.
struct IDragContainerTarget : virtual IInterface {
    /// It may change the mode and the effect to what the drop would really do.
    virtual bool CanAcceptContainers(TNodeDrop& drop) = 0;
    /// Does not check again.
    virtual void AcceptContainers(TNodeDrop drop) = 0;
};

struct IFileDropContainer : virtual IInterface {
    virtual void DropFiles(const TStrings& files) = 0;
};

}  // namespace tavrin
