#pragma once

#include "base/Event.h"
#include "base/FlagSet.h"
#include "controls/GraphModel.h"
#include "tavrin/projects/documents/ProjectTree.h"

/// The top of the project manager's tree: a hidden root, below it the group's node and the projects that are open
/// outside the group.
namespace tavrin {

class TBaseProject;
class TProjectManagerForm;
struct ICustomProjectContainer;

struct IUpdatableNode : virtual IInterface {
    /// These nest. All changes of the structure between them are announced as one.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual bool Updating() = 0;
    /// Whether such a change has yet to be announced.
    virtual bool PendingUpdate() = 0;
    /// Counts the changes of the structure that were announced, from 1.
    virtual int UpdateID() = 0;
};

/// The root above the group's node, which passes the reports and updates of the nodes on to the window.
struct IHiddenRoot : virtual IModelContainer, virtual IUpdatableNode {
    virtual Ref<IWritableGraphModel> GetGraphModel() = 0;
    virtual Ref<IGraphLocation> GetGraphLocation() = 0;

    /// Shows an open project beside the group, with this node, and activates it.
    virtual void AddUnboundProject(const Ref<ICustomProjectContainer>& container) = 0;
    /// These two leave the project open.
    virtual void RemoveUnboundProject(const Ref<ICustomProjectContainer>& container) = 0;
    virtual void RemoveUnboundProjectByName(std::string_view fileName) = 0;
    /// Offers to save the node's project, if it is an unbound one, and closes it.
    virtual void RemoveProject(const Ref<IInterface>& node) = 0;
};

/// How a project's files are arranged. The values are stored.
enum class TProjectManagerViewStyle { List, NestedDirs, FlatDirs };

struct IProjectManagerViewOptions : virtual IInterface {
    virtual TProjectManagerViewStyle GetViewStyle() = 0;
    virtual void SetViewStyle(TProjectManagerViewStyle style) = 0;
};

/// The group's node. It is also the window's IInteractionHandler and IFileDropContainer.
struct IProjectManager : virtual IModelContainer, virtual IUpdatableNode, virtual IProjectManagerViewOptions {
    virtual void ProjectGroupClosed() = 0;

    /// Lets the user make a new project for the group.
    virtual void ViewAddTarget() = 0;
    /// These two act on the project that the node lies in. The first answers whether it is gone.
    virtual bool ViewRemoveTarget(const Ref<IInterface>& node, bool confirm) = 0;
    virtual void ViewActivateTarget(const Ref<IInterface>& node) = 0;

    /// The first node with that path at or below the root, which is by default the hidden one.
    virtual Ref<IGraphLocation> FindContainer(std::string_view path, const Ref<IGraphLocation>& root = {}) = 0;
    /// All of them, also below nodes that keep their children out of the search.
    virtual TGraphLocations FindContainers(std::string_view path, const Ref<IGraphLocation>& root = {}) = 0;
    /// Nothing for a project that is neither in the group nor beside it.
    virtual Ref<ICustomProjectContainer> FindProjectContainer(const TBaseProject* project) = 0;
};

/// Empty before InitProjectManager (HiddenRoot.h).
extern Ref<IProjectManager> ProjectManager;

/// NestedDirs while there is no project manager.
TProjectManagerViewStyle CurrentViewStyle();

/// Brackets a scope with the project manager's BeginUpdate and EndUpdate, if there is one.
class [[nodiscard]] TProjectManagerUpdate {
public:
    TProjectManagerUpdate();
    TProjectManagerUpdate(const TProjectManagerUpdate&) = delete;
    ~TProjectManagerUpdate();

private:
    Ref<IProjectManager> FManager;
};

enum class TNodeState { Expanded, Focused };
using TNodeStates = TFlagSet<TNodeState>;

/// The window offers it to the nodes from start-up on: `Service<IProjectManagerSelection>()`.
struct IProjectManagerSelection : virtual IInterface {
    /// Focuses the node in the tree; nothing until the window is made.
    virtual void SetActiveContainer(const Ref<IGraphLocation>& location) = 0;
    /// How the window's tree shows the node; none until the window is made.
    virtual TNodeStates GetNodeStates(const Ref<IGraphLocation>& location) = 0;

    /// The window's tree has received the focus.
    TEvent<TProjectManagerForm&> EvProjectFormFocusGained;
};

}  // namespace tavrin
