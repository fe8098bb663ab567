/*
 * Represents the open project group as a node of the project manager's tree and keeps one node per
 * project in FProjectNodes. Changes of the group arrive through GroupChanged, which updates that
 * map and then notifies the tree. Projects that belong to the group hang under this node, while
 * unbound ones hang beside it under the hidden root. Path searches therefore start at the root
 * unless the caller names another node.
 */
#include "tavrin/project-manager/model/GroupNode.h"

#include <algorithm>
#include <ranges>

#include "base/Paths.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/groups/ProjectGroup.h"

namespace tavrin {
namespace {

constexpr char NoGroup[] = "<No Project Group>";

bool HasPath(const Ref<IGraphLocation>& node, std::string_view path) {
    auto named = Supports<IPathNamedItem>(node);
    if (!named || !SameFileName(named->GetPathName(), path))
        return false;
    // An equal path is not enough for a node with IPathNamedItemEx, which can still refuse the
    // match.
    auto judge = Supports<IPathNamedItemEx>(node);
    return !judge || judge->MatchesPath(path);
}

// Searches depth first and stops at the first match, with a node tested before its children.
Ref<IGraphLocation> FindPathItem(std::string_view path, const Ref<IGraphLocation>& node) {
    if (HasPath(node, path))
        return node;
    if (!node->HasChildren())
        return nullptr;
    // Tested after the node's own path, so a closed node can itself be found, but nothing below
    // it.
    if (auto closed = Supports<IExcludeChildrenFromPathSearch>(node); closed && closed->ExcludeChildren())
        return nullptr;
    for (const auto& child : node->GetChildren())
        if (auto found = FindPathItem(path, child))
            return found;
    return nullptr;
}

// Collects all matches and goes on below a match. Unlike FindPathItem it does not ask
// IExcludeChildrenFromPathSearch, so it can find nodes that the other search passes over.
void FindPathItems(std::string_view path, const Ref<IGraphLocation>& node, TGraphLocations& found) {
    if (HasPath(node, path))
        found.push_back(node);
    for (const auto& child : node->GetChildren())
        FindPathItems(path, child, found);
}

}  // namespace

TProjectManager::TProjectManager(IHiddenRoot& root) : FRoot(&root) {
    if (const auto changes = Service<IProjectGroupChanges>())
        changes->EvChanged.Add(this, &TProjectManager::GroupChanged);
}

Ref<IGraphLocation> TProjectManager::GetParent() {
    const auto root = FRoot.Lock();
    return root ? root->GetGraphLocation() : nullptr;
}

// As a node

std::string TProjectManager::GetString() {
    return MainProjectGroup().HasProjectGroup() ? MainProjectGroup().GetModuleName() : NoGroup;
}

std::string TProjectManager::GetPathName() {
    return MainProjectGroup().HasProjectGroup() ? MainProjectGroup().GetFileName() : NoGroup;
}

int TProjectManager::GetIndex(bool) {
    return piWorkspace;
}

bool TProjectManager::CanInplaceRename() {
    return MainProjectGroup().HasProjectGroup() && !MainProjectGroup().GetIsUnnamed();
}

void TProjectManager::RenameFile(const std::string& newName) {
    TProjectGroup* group = MainProjectGroup().GetProjectGroup();
    if (!group)
        return;
    // Read before the rename, which may itself mark the group as modified. A group without other
    // changes is saved at once; otherwise saving is left to the user, whose pending edits would be
    // written too.
    const bool wasModified = group->GetModified();
    group->RenameModule(newName);
    if (!wasModified)
        group->Save(false, true);
}

void TProjectManager::AfterCompile(const Ref<ICustomProject>& project, bool success) {
    TellAfterCompile(GetChildren(), project, success);
}

// Tells the given nodes alone. A listener with children of its own has to pass the news on.
void TellAfterCompile(const TGraphLocations& nodes, const Ref<ICustomProject>& project, bool success) {
    for (const auto& node : nodes)
        if (auto listener = Supports<IAfterCompile>(node))
            listener->AfterCompile(project, success);
}

bool IsUnboundProject(const TBaseProject* project) {
    return std::ranges::count(MainProjectGroup().GetUnboundProjects(), project) > 0;
}

// Following the group

void TProjectManager::GroupChanged(TGroupChange change, TBaseProject* project) {
    // ItemAdded and ItemRemoved dereference `project`, so it must not be null for them. The other
    // item changes look up its node, which may be null for an unknown project.
    switch (change) {
        case TGroupChange::BeginUpdate: return BeginUpdate();
        case TGroupChange::EndUpdate: return EndUpdate();
        case TGroupChange::Structure: return ProjectsRearranged();
        case TGroupChange::Root: return RootChanged();
        case TGroupChange::GroupClosed: return ProjectGroupClosed();
        case TGroupChange::ItemAdded: return ProjectAdded(*project);
        case TGroupChange::ItemRemoved: return ProjectRemoved(*project);
        case TGroupChange::ItemChanged: return ItemChanged(FindProjectContainer(project));
        case TGroupChange::ItemClosed: return ItemClosed(FindProjectContainer(project));
    }
}

void TProjectManager::ProjectGroupClosed() {
    RootChanged();
    StructureChanged();
}

void TProjectManager::Adopt(TBaseProject& project, const Ref<ICustomProjectContainer>& node) {
    // Entered first, so that a lookup during the calls below already finds the node.
    FProjectNodes[&project] = node;
    if (auto container = Supports<TBaseContainer>(node))
        container->SetProject(project.GetProjectIntf());
    project.AddProjectContainer(node);
}

void TProjectManager::ProjectAdded(TBaseProject& project) {
    // A project that is added again keeps its node. For a new one, the project's own container
    // goes before one chosen by file name.
    if (!FindProjectContainer(&project)) {
        auto own = project.GetProjectContainer(this);
        Adopt(project, own ? own : GetProjectContainer(project.GetFileName(), this));
    }
    auto node = FindProjectContainer(&project);
    // Set on every addition and before the tree is told, so that a project which has become bound
    // or unbound appears under the right parent.
    node->SetGraphParent(IsUnboundProject(&project) ? GetParent() : this);
    ItemAdded(node);
}

void TProjectManager::ProjectRemoved(TBaseProject& project) {
    auto node = FindProjectContainer(&project);
    if (!node)
        return;
    // The map forgets the node before the tree is told, so lookups made meanwhile no longer find
    // it. The local reference keeps it alive until FreeReference, which comes last.
    FProjectNodes.erase(&project);
    ItemRemoved(node);
    if (auto holder = Supports<IFreeReference>(node))
        holder->FreeReference();
}

void TProjectManager::ProjectsRearranged() {
    // The tree makes new nodes for projects that have moved.
    for (const auto& node : GetChildren()) {
        if (auto state = Supports<ISaveExpandedState>(node))
            state->SaveExpandedState();
        if (auto state = Supports<ISaveFocusedState>(node))
            state->SaveFocusedState();
    }
    StructureChanged();
}

void TProjectManager::SetViewStyle(TProjectManagerViewStyle style) {
    if (style == FViewStyle)
        return;
    TProjectManagerUpdate update;
    for (const auto& node : FProjectNodes | std::views::values) {
        // The sort order is saved while the node still has its old children; the next step clears
        // them.
        if (auto order = SortOrderOf(node->GetProjectGroupProject()))
            order->SaveToNode(nullptr);
        node->ClearChildList();
    }
    // Changed after the old child lists are gone and before StructureChanged, so that whatever is
    // rebuilt then sees the new style.
    FViewStyle = style;
    // The modules give up their containers as well, since these may be nodes of the lists just
    // cleared.
    for (TDocModule* module : ModuleList())
        module->Owners().SetContainer(nullptr);
    StructureChanged();
}

// Finding nodes

Ref<ICustomProjectContainer> TProjectManager::FindProjectContainer(const TBaseProject* project) {
    auto found = FProjectNodes.find(project);
    return found == FProjectNodes.end() ? nullptr : found->second;
}

// Projects without a node are left out, so the result can be shorter than `projects` and must not
// be matched to it by index.
TGraphLocations TProjectManager::ProjectNodes(const TProjects& projects) {
    TGraphLocations nodes;
    for (TBaseProject* project : projects)
        if (auto node = FindProjectContainer(project))
            nodes.push_back(node);
    return nodes;
}

Ref<IGraphLocation> TProjectManager::FindContainer(std::string_view path, const Ref<IGraphLocation>& root) {
    TProjectManagerUpdate update;
    return FindPathItem(path, root ? root : GetParent());
}

// A file that belongs to two projects can give two nodes here, where FindContainer returns the
// first.
TGraphLocations TProjectManager::FindContainers(std::string_view path, const Ref<IGraphLocation>& root) {
    TProjectManagerUpdate update;
    TGraphLocations found;
    FindPathItems(path, root ? root : GetParent(), found);
    return found;
}

}  // namespace tavrin
