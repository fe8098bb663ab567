#include <algorithm>

#include "base/Paths.h"
#include "controls/VirtualTree.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"

namespace tavrin {
namespace {

bool StartsWithProject(const TNodeDrop& drop) {
    return !drop.Nodes.empty() && Supports<ICustomProjectContainer>(drop.Nodes.front());
}

bool StandsForProject(const Ref<IInterface>& node) {
    auto file = Supports<ICustomProjectFileItemContainer>(node);
    TDocModule* module = file ? FindDocModule(file->GetFileName()) : nullptr;
    return Supports<IProjectContainer>(node) || (module && module->GetIsProject());
}

}  // namespace

// Adding and removing

void TStdProjectContainer::AddChild(const TItemContainer& item) {
    if (!item)
        return;
    if (auto category = Supports<IContainerCategory>(item) ? nullptr : FindProjectItemCategory(item))
        category->AddContainer(item);
    else if (FChildren)
        InsertChild(item, -1);
    else
        GetChildren();
}

void TStdProjectContainer::AddContainer(const TItemContainer& item) {
    if (FChildren)
        AddChild(item);
}

void TStdProjectContainer::AddProjectItem(TCustomFileEntry& entry) {
    if (!FChildren)
        return FModelContainer->StructureChanged();
    TProjectManagerUpdate update;
    ReportAdded(AddChildNode(entry, -1));
}

void TStdProjectContainer::RemoveContainer(const TItemContainer& item) {
    if (auto category = Supports<IContainerCategory>(item->GetParent()))
        category->RemoveContainer(item);
    else
        RemoveChild(item);
}

bool TStdProjectContainer::CanRemoveItem(const TItemContainer& item, std::string_view fileName) {
    return !FContainerFlags.Has(TContainerFlag::CannotRemove) && item->StandsFor(fileName);
}

void TStdProjectContainer::RemoveProjectItem(const std::string& fileName) {
    RemoveMatchingChild([&](const TItemContainer& child) { return CanRemoveItem(child, fileName); },
                        [&](IChildManager& below) { below.RemoveProjectItem(fileName); });
}

// Renaming

void TStdProjectContainer::RenameProjectItem(const std::string& oldFileName, const std::string& newFileName,
                                             const std::string& newModuleName) {
    if (!FChildren)
        return;
    TProjectManagerUpdate update;
    // The tree makes a new node for one that changes its place.
    auto renamed = FindChildInProject(oldFileName);
    if (auto state = Supports<ISaveExpandedState>(renamed))
        state->SaveExpandedState();
    if (auto state = Supports<ISaveFocusedState>(renamed))
        state->SaveFocusedState();

    TStdFileContainer::RenameProjectItem(oldFileName, newFileName, newModuleName);
    if (ExtractFileDir(oldFileName) != ExtractFileDir(newFileName))
        MoveToItsDirectory(newFileName);
    FModelContainer->StructureChanged();
}

void TStdProjectContainer::MoveToItsDirectory(const std::string& fileName) {
    TCustomFileEntry* entry = FindFileEntry(fileName);
    auto node = FindChildInProject(fileName);
    if (!entry || !node || !entry->VirtualFolderId.empty())
        return;
    RemoveProjectItem(fileName);
    As<IChildManager>(GetParentNode(*entry))->AddChild(node);
    ReportAdded(node);
}

void TStdProjectContainer::SetFileName(const std::string& fileName) {
    TProjectManagerUpdate update;
    TStdFileContainer::SetFileName(fileName);
    ProjectRenamed();
    FModelContainer->ItemReplaced(this);
}

void TStdProjectContainer::ChangeProjectName(const std::string& fileName) {
    SetFileName(fileName);
}

void TStdProjectContainer::ProjectRenamed() {
    if (!FChildren || FBaseDirectory == ExtractFileDir(FFileName))
        return;
    ClearChildList();
    FModelContainer->StructureChanged();
}

// Dropping

bool TStdProjectContainer::CanParent(const Ref<IGraphLocation>& item) {
    const bool movable = Supports<IVirtualFolderContainer>(item) ||
                         (Supports<ICustomProjectFileItemContainer>(item) && !Supports<IDirectoryContainer>(item));
    const bool boundToDirectory = Supports<IDirectoryContainer>(item->GetParent()) && SameProject(item, this);
    return movable && !boundToDirectory && DefaultCanParent(this, item) &&
           !FindProjectItemCategory(As<ICustomProjectItemContainer>(item));
}

bool TStdProjectContainer::CanAcceptContainers(TNodeDrop& drop) {
    if (StartsWithProject(drop))
        return drop.Mode != TDropMode::Nowhere;
    return TStdContainer::CanAcceptContainers(drop) && std::ranges::none_of(drop.Nodes, StandsForProject);
}

void TStdProjectContainer::AcceptContainers(TNodeDrop drop) {
    TProjectManagerUpdate update;
    if (StartsWithProject(drop))
        MoveProjectsHere(drop);
    else
        TStdContainer::AcceptContainers(std::move(drop));
}

void TStdProjectContainer::MoveProjectsHere(const TNodeDrop& drop) {
    TProjectGroupWrapper& group = MainProjectGroup();
    int mark = group.GetProjectIndex(&ProjectDocument());
    if (mark < 0)
        return;
    mark += drop.Mode == TDropMode::Below;
    for (const auto& node : drop.Nodes) {
        const int from = Supports<IProjectContainer>(node) ? group.GetProjectIndex(ProjectFromContainer(node)) : -1;
        if (from < 0)
            continue;
        const int to = from < mark ? mark - 1 : mark;
        group.SetProjectIndex(from, to);
        mark = to + 1;
    }
}

bool TStdProjectContainer::Reparent(const TItemContainer& item, int index) {
    if (item->GetParent() == this || Supports<IVirtualFolderContainer>(item) || !IsFileEntryContainer(item))
        return TStdFileContainer::Reparent(item, index);
    TCustomFileEntry* entry = FindFileEntry(item->GetIdent());
    if (!entry || !CanAddChildNode(*entry))
        return false;

    TProjectManagerUpdate update;
    entry->Parent.clear();
    entry->VirtualFolderId.clear();
    RemoveProjectItem(item->GetIdent());
    As<IChildManager>(GetParentNode(*entry))->InsertChild(item, index);
    TStdContainer::Reparented(this);
    ReportAdded(item);
    return true;
}

}  // namespace tavrin
