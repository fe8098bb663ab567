/*
 * Holds the single root of the project manager's tree, which stands between the nodes and the
 * listeners. Nodes report changes to it; it passes item events on at once but holds structure
 * events back while an update is open, and EndUpdate sends what was held as one event. It also
 * brings projects outside the group into the tree and takes them out, with the main project group
 * keeping their list. InitProjectManager must come first; the accessors give null before it and
 * after DoneProjectManager.
 */
#include "tavrin/project-manager/model/HiddenRoot.h"

#include <algorithm>

#include "base/Paths.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/model/GroupNode.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

Ref<THiddenRoot> Root;
TOTAExtensionSlot TreeServiceSlot;

/// The project manager as the documents and projects below it see it.
class TProjectTreeService : public IProjectTree {
public:
    // ProjectManager is null until InitProjectManager and again after DoneProjectManager, so the
    // methods test it and otherwise find or do nothing.
    Ref<IGraphLocation> FindContainer(std::string_view path, const Ref<IGraphLocation>& root) override {
        return ProjectManager ? ProjectManager->FindContainer(path, root) : nullptr;
    }
    void StructureChanged() override {
        if (ProjectManager)
            ProjectManager->StructureChanged();
    }
    void BeginUpdate() override {
        if (ProjectManager)
            ProjectManager->BeginUpdate();
    }
    void EndUpdate() override {
        if (ProjectManager)
            ProjectManager->EndUpdate();
    }
};

}  // namespace

THiddenRoot::THiddenRoot() = default;
THiddenRoot::~THiddenRoot() = default;

void THiddenRoot::AfterConstruction() {
    FGroupNode = New<TProjectManager>(*this);
    if (const auto events = Service<ICompileEvents>())
        events->EvAfterCompile.Add(this, [this](const Ref<ICustomProject>& project, bool success) {
            // The children are listed afresh for each event, so projects opened in the meantime
            // are told too.
            TellAfterCompile(GetChildren(), project, success);
        });
}

TGraphLocations THiddenRoot::GetChildren() {
    TGraphLocations children = FGroupNode->ProjectNodes(MainProjectGroup().GetUnboundProjects());
    children.insert(children.begin(), FGroupNode);
    return children;
}

// The model

void THiddenRoot::AddListener(IGraphModelListener& listener) {
    // The listener is kept by reference and keyed by its address, so it must be removed before it
    // is destroyed. Everything but ItemChanged, replaced items included, arrives as a structure
    // change.
    FListeners.Add(&listener, [&listener](const TGraphModelEvent& event) {
        if (event.Kind == TGraphChange::ItemChanged)
            listener.ModelContentChanged(event);
        else
            listener.ModelStructureChanged(event);
    });
}

bool THiddenRoot::CanEditText(const Ref<IGraphLocation>& location) {
    auto renamer = Supports<IInplaceRename>(location);
    return renamer && renamer->CanInplaceRename();
}

void THiddenRoot::SetText(const Ref<IGraphLocation>& location, std::string_view text) {
    auto shown = Supports<IStringObject>(location);
    if (auto renamer = Supports<IInplaceRename>(location); renamer && shown && shown->GetString() != text)
        renamer->RenameFile(std::string(text));
}

// Reports

void THiddenRoot::StructureChanged() {
    if (Updating()) {
        FStructurePending = true;
        return;
    }
    // The listeners still see the id under which nodes saved their state.
    FListeners.Send({TGraphChange::Structure});
    ++FUpdateID;
}

void THiddenRoot::RootChanged() {
    ItemChanged(FGroupNode);
}

void THiddenRoot::ItemChanged(const Ref<IGraphLocation>& item) {
    // The event is sent even during an update; the flag makes EndUpdate report once more when the
    // update is over.
    FItemPending |= Updating();
    FListeners.Send({TGraphChange::ItemChanged, item});
}

void THiddenRoot::ItemReplaced(const Ref<IGraphLocation>& item) {
    FItemPending |= Updating();
    FListeners.Send({TGraphChange::ItemReplaced, item});
}

void THiddenRoot::ItemAdded(const Ref<IGraphLocation>& item) {
    if (!item)
        return;
    FListeners.Send({TGraphChange::ItemAdded, item});
    // Within an update the item event has gone out already, while the structure event waits for
    // EndUpdate.
    StructureChanged();
}

void THiddenRoot::ItemRemoved(const Ref<IGraphLocation>& item) {
    FListeners.Send({TGraphChange::ItemRemoved, item});
    StructureChanged();
}

// After two BeginUpdate calls and three structure reports, the first EndUpdate lowers the count to
// 1 and returns; the second sends one structure event and raises the id once. A surplus call finds
// the count at 0 and leaves it there.
void THiddenRoot::EndUpdate() {
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (Updating())
        return;
    // Both flags are cleared before anything is sent. A held structure event stands for item
    // changes too, so those are reported, with the root as the item, only when no structure event
    // goes out.
    const bool itemsChanged = std::exchange(FItemPending, false);
    if (std::exchange(FStructurePending, false))
        StructureChanged();
    else if (itemsChanged)
        ItemChanged(this);
}

// Projects outside the group

void THiddenRoot::AddUnboundProject(const Ref<ICustomProjectContainer>& container) {
    container->ValidateProject(false);
    Ref project = ProjectFromContainer(container);
    // The given container becomes the project's node before the group takes the project in, unless
    // the project has a node already.
    if (!FGroupNode->FindProjectContainer(project.Get()))
        FGroupNode->Adopt(*project, container);
    MainProjectGroup().AddUnboundProject(*project);
}

void THiddenRoot::RemoveUnboundProject(const Ref<ICustomProjectContainer>& container) {
    RemoveUnboundProjectByName(container->GetIdent());
}

void THiddenRoot::RemoveUnboundProjectByName(std::string_view fileName) {
    for (TBaseProject* project : MainProjectGroup().GetUnboundProjects())
        if (SameFileName(project->GetFileName(), fileName))
            return MainProjectGroup().RemoveUnboundProject(*project);
}

void THiddenRoot::RemoveProject(const Ref<IInterface>& node) {
    if (!IsUnboundProject(ProjectFromContainer(node)))
        return;
    // Once a build has stopped and the programs being debugged have ended, asking the user about either, and its
    // files close once their saves have reached the disk; the window goes on meanwhile.
    static const bool waiter = false;
    ChangeProjectsThen(
        [node] {
            // Looked up anew, and tested again before saving and before freeing, because the
            // project may be gone or no longer unbound by then.
            TWeak project = ProjectFromContainer(node);
            CloseOnceSaved([project] { return IsUnboundProject(project.Get()) && project->Save(false, false); },
                           [project] {
                               if (!IsUnboundProject(project.Get()))
                                   return;
                               project->Membership().RemoveFromProjectGroup();
                               project->Free();
                           });
        },
        &waiter);
}

// The one root

Ref<IHiddenRoot> HiddenRoot() {
    return Root;
}

Ref<IWritableGraphModel> HiddenGraphModel() {
    return Root;
}

Ref<IGraphLocation> HiddenGraphLocation() {
    return Root;
}

void InitProjectManager() {
    Root = New<THiddenRoot>();
    // ProjectManager points at a node that the root owns, so the root is made first and, in
    // DoneProjectManager, let go last.
    ProjectManager = &Root->GroupNode();
    TreeServiceSlot.Add(New<TProjectTreeService>());
}

void DoneProjectManager() {
    TreeServiceSlot.Remove();
    ProjectManager = nullptr;
    Root = nullptr;
}

}  // namespace tavrin
