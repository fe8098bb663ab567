/*
 * Declares the node that stands for the project group in the tree and fronts the project manager
 * for the rest of the program. Reports of changed nodes go straight through to the root, which
 * holds structure reports back during an update and tells the listeners. Children are looked up by
 * project in a map that follows the group as projects come and go. Menu requests, keys and dropped
 * files arrive here too and are passed to the nodes concerned or turned into commands on the
 * group.
 */
#pragma once

#include <map>

#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/groups/MainProjectGroup.h"

namespace tavrin {

/// The node of the project group. It keeps a node for each project in the group or beside it, runs the group's
/// commands, and routes the user's actions to the nodes.
class TProjectManager : public IProjectManager,
                        public virtual IGraphLocation,
                        public virtual IStringObject,
                        public IGraphData,
                        public IImageIndexNode,
                        public IPathNamedItem,
                        public IInplaceRename,
                        public IAfterCompile,
                        public ILocalCommandsHandler,
                        public IInteractionHandler,
                        public IFileDropContainer {
public:
    explicit TProjectManager(IHiddenRoot& root);

    // As a node

    Ref<IGraphLocation> GetParent() override;
    // Counts the group's own projects, as GetChildren lists them. Unbound projects are not
    // children of this node: the root lists them beside it.
    bool HasChildren() override { return MainProjectGroup().GetItemCount() > 0; }
    TGraphLocations GetChildren() override { return ProjectNodes(MainProjectGroup().GetItems()); }
    std::string GetString() override;
    std::string GetPathName() override;
    int GetIndex(bool expanded) override;
    void* GetData() override { return FData; }
    void SetData(void* data) override { FData = data; }
    void AfterCompile(const Ref<ICustomProject>& project, bool success) override;

    void RenameFile(const std::string& newName) override;
    bool CanInplaceRename() override;
    TRenameEvent GetOnRename() override { return FOnRename; }
    void SetOnRename(TRenameEvent handler) override { FOnRename = std::move(handler); }

    // The model

    void StructureChanged() override { FRoot->StructureChanged(); }
    void RootChanged() override { FRoot->RootChanged(); }
    void ItemChanged(const Ref<IGraphLocation>& item) override { FRoot->ItemChanged(item); }
    void ItemReplaced(const Ref<IGraphLocation>& item) override { FRoot->ItemReplaced(item); }
    void ItemClosed(const Ref<IGraphLocation>& item) override { FRoot->ItemClosed(item); }
    void ItemAdded(const Ref<IGraphLocation>& item) override { FRoot->ItemAdded(item); }
    void ItemRemoved(const Ref<IGraphLocation>& item) override { FRoot->ItemRemoved(item); }
    void ProjectGroupClosed() override;
    // The update count is the root's, so calls here nest with those made on the root itself, and a
    // BeginUpdate needs its EndUpdate.
    void BeginUpdate() override { FRoot->BeginUpdate(); }
    void EndUpdate() override { FRoot->EndUpdate(); }
    bool Updating() override { return FRoot->Updating(); }
    bool PendingUpdate() override { return FRoot->PendingUpdate(); }
    int UpdateID() override { return FRoot->UpdateID(); }

    TProjectManagerViewStyle GetViewStyle() override { return FViewStyle; }
    void SetViewStyle(TProjectManagerViewStyle style) override;

    Ref<IGraphLocation> FindContainer(std::string_view path, const Ref<IGraphLocation>& root) override;
    TGraphLocations FindContainers(std::string_view path, const Ref<IGraphLocation>& root) override;
    // Null for a project that has no node here, which is how the root tells whether one must still
    // be adopted.
    Ref<ICustomProjectContainer> FindProjectContainer(const TBaseProject* project) override;
    // Gives the nodes of the projects passed, which need not be in the group: the root uses it for
    // unbound projects.
    TGraphLocations ProjectNodes(const TProjects& projects);
    /// Makes this the project's node, until the project leaves.
    void Adopt(TBaseProject& project, const Ref<ICustomProjectContainer>& node);

    // Commands

    void ViewAddTarget() override;
    bool ViewRemoveTarget(const Ref<IInterface>& node, bool confirm) override;
    void ViewActivateTarget(const Ref<IInterface>& node) override;
    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    void HandlePopup(TMenu& menu, const Ref<IInterface>& node) override;
    void HandleMultiSelectPopup(TMenu& menu, const TInterfaceArray& selection) override;
    void HandleDblClick(const Ref<IInterface>& node) override;
    void HandleKeypress(int key, const TInterfaceArray& selection) override;
    void DropFiles(const TStrings& files) override;

private:
    void GroupChanged(TGroupChange change, TBaseProject* project);
    void ProjectAdded(TBaseProject& project);
    void ProjectRemoved(TBaseProject& project);
    void ProjectsRearranged();

    void AddStandardCommands(TMenu& menu, const Ref<IInterface>& node);
    /// With `bubble`, what a node's own supervisor refuses is offered to those above it.
    void HandleCommand(TProjectEditCommand command, const TInterfaceArray& selection, bool bubble);

    // Weak because the root holds this node by a counted reference; a counted one back would keep
    // both alive for good.
    TWeak<IHiddenRoot> FRoot;
    // Keyed by the project's address, so an entry must go when its project does, or a later
    // project at the same address would be given the old node.
    std::map<const TBaseProject*, Ref<ICustomProjectContainer>> FProjectNodes;
    TProjectManagerViewStyle FViewStyle = TProjectManagerViewStyle::NestedDirs;
    // Empty until set, and the RenameGroup command does nothing while it is.
    TRenameEvent FOnRename;
    void* FData = nullptr;
};

// The root calls it with its own children, so a compile result is passed to the group's node and
// the unbound projects alike.
void TellAfterCompile(const TGraphLocations& nodes, const Ref<ICustomProject>& project, bool success);
/// Whether the project is open beside the group.
bool IsUnboundProject(const TBaseProject* project);

}  // namespace tavrin
