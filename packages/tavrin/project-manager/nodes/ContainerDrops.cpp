/*
 * Judges and carries out drops of nodes in the project manager's tree. CanAcceptContainers finds
 * the node that would become the parent, asks it about the dropped nodes and sets the effect;
 * AcceptContainers then moves nodes within their project, or adds the files of another project's
 * nodes after a question. Both choose between the two by the project of the first node, so the
 * effect shown and the action agree. A move goes through Reparent on the receiving node, which
 * keeps the tree and the model in step.
 */
#include <algorithm>
#include <ranges>

#include "base/Format.h"
#include "controls/VirtualTree.h"
#include "plugin-api/Projects.h"
#include "tavrin/project-manager/model/ProjectItemSort.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/Containers.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

bool IsBeside(const TNodeDrop& drop) {
    return drop.Mode == TDropMode::Above || drop.Mode == TDropMode::Below;
}

/// The node that would become the parent.
Ref<IChildManager> ReceiverOf(const TNodeDrop& drop) {
    // Beside the target means among its siblings, so its parent receives the nodes; otherwise the
    // target itself does.
    return Supports<IChildManager>(IsBeside(drop) ? drop.Target->GetParent() : drop.Target);
}

// Empty for a node without flags, so that the caller picks the default: DefaultCanParent takes
// such a node as a drop target, and as an item that may be removed.
std::optional<bool> HasFlag(const Ref<IGraphLocation>& node, TContainerFlag flag) {
    auto flags = Supports<IContainerFlags>(node);
    return flags ? std::optional(flags->GetContainerFlags().Has(flag)) : std::nullopt;
}

/// The category that claims the node.
Ref<IContainerCategory> FindItemCategory(const Ref<IGraphLocation>& node) {
    if (auto item = Supports<ICustomProjectItemContainer>(node))
        for (const auto& categories : FindAllUpwards<IProjectCategories>(node->GetParent()))
            if (auto category = categories->FindProjectItemCategory(item))
                return category;
    return nullptr;
}

Ref<ICustomProjectGroupProject> ProjectOfNode(const Ref<IInterface>& node) {
    auto member = Supports<IContainerProject>(node);
    return member ? member->GetProject() : nullptr;
}

}  // namespace

bool SameProject(const Ref<IInterface>& a, const Ref<IInterface>& b) {
    auto project = ProjectOfNode(a);
    // Two nodes that both lack a project are not in the same one, hence the test for null before
    // the comparison.
    return project && project == ProjectOfNode(b);
}

bool DefaultCanParent(const Ref<IGraphLocation>& target, const Ref<IGraphLocation>& item) {
    if (!HasFlag(target, TContainerFlag::DropTarget).value_or(true) ||
        HasFlag(item, TContainerFlag::CannotRemove).value_or(false) || Supports<IBuildConfigurationContainer>(item))
        return false;
    // Keeps the tree free of cycles: if A holds B, dropping A on B finds A on the way up from B
    // and is refused.
    if (std::ranges::count(FindAllUpwards<IGraphLocation>(target), item) > 0)
        return false;
    // A node from another project has its file added and is not moved, so categories are not
    // consulted; just a project's own node is refused.
    if (!SameProject(item, target))
        return !Supports<ICustomProjectContainer>(item);
    // A target that lies in a category takes what that category claims, so an item cannot leave
    // its category by being dropped on a node inside another.
    auto category = FindItemCategory(target);
    return !category || category->BelongsInCategory(As<ICustomProjectItemContainer>(item));
}

void AddDroppedFiles(const TInterfaceArray& nodes, IOTAProject& project) {
    TStrings files;
    // Files are collected from the last node to the first and are added in that order. Directories
    // are left out, though they too may offer a file name.
    for (const auto& node : nodes | std::views::reverse)
        if (auto file = Supports<ICustomProjectFileItemContainer>(node); file && !Supports<IDirectoryContainer>(node))
            files.push_back(file->GetFileName());
    // With no files the first test ends it, and the user is not asked.
    if (files.empty() || !Confirm(Format("Would you like to add the selected\r\nfile(s) to project \"%s\"?",
                                         ExtractModuleName(project.GetFileName()))))
        return;
    for (const auto& file : files)
        project.AddFileWithParent(file, true, {});
}

bool TStdContainer::CanParent(const Ref<IGraphLocation>& item) {
    return DefaultCanParent(this, item);
}

bool TStdContainer::CanAcceptContainers(TNodeDrop& drop) {
    auto receiver = ReceiverOf(drop);
    if (!receiver || drop.Nodes.empty())
        return false;
    drop.Effect = SameProject(drop.Nodes.front(), drop.Target) ? TDropEffect::Move : TDropEffect::Copy;
    // One node that the receiver refuses makes the whole drop fail.
    return std::ranges::all_of(drop.Nodes,
                               [&](const auto& node) { return receiver->CanParent(As<IGraphLocation>(node)); });
}

void TStdContainer::AcceptContainers(TNodeDrop drop) {
    auto project = Supports<IOTAProject>(GetProject());
    if (drop.Nodes.empty() || !project)
        return;
    if (SameProject(drop.Nodes.front(), drop.Target))
        MoveNodes(drop);
    else
        AddDroppedFiles(drop.Nodes, *project);
}

void TStdContainer::MoveNodes(const TNodeDrop& drop) {
    TWaitCursor wait;
    TProjectManagerUpdate update;
    auto receiver = ReceiverOf(drop);
    auto order = SortOrderOf(FProject);
    // -1 stands for no chosen place, as when nodes are dropped on the target itself; the loop
    // below then leaves it at -1.
    int index = -1;
    if (IsBeside(drop)) {
        // First, or the next sort would undo the move.
        if (order) {
            order->SetAutoSort(false);
            order->SetSortType(TSortType::Custom);
            order->SetEnabled(false);
        }
        // With children X, Y, Z and Y as target, Above gives 1 and Below gives 1 + 1 = 2.
        index = receiver->GetChildIndex(As<ICustomProjectItemContainer>(drop.Target)) + (drop.Mode == TDropMode::Below);
    }
    for (const auto& node : drop.Nodes) {
        auto item = As<ICustomProjectItemContainer>(node);
        // The index is read anew because Reparent may have shifted it. Going on just behind the
        // node placed last keeps the dropped nodes in their order.
        if (receiver->Reparent(item, index) && index >= 0)
            index = receiver->GetChildIndex(item) + 1;
    }
    if (order)
        order->SaveToNode(nullptr);
}

bool TStdContainer::Reparent(const TItemContainer& item, int index) {
    TProjectManagerUpdate update;
    // Called for its effect: the children have to be built before positions among them mean
    // anything.
    GetChildren();
    // Taking the item out moves its later siblings up by one. In X, Y, Z, moving X below Y asks
    // for index 2; X stands at 0, so the index becomes 1, and the result is Y, X, Z.
    if (item->GetParent() == this && GetChildIndex(item) < index)
        --index;
    // Removal comes before insertion, so the item is never listed under two parents, or twice
    // under one.
    if (auto oldParent = Supports<IChildManager>(item->GetParent()))
        oldParent->RemoveChild(item);
    InsertChild(item, index);
    FModelContainer->ItemAdded(item);
    if (auto moved = Supports<IChildManager>(item))
        moved->Reparented(this);
    return true;
}

// Runs on the moved node once it has its new parent. The new place counts as a change to the
// project, so its options are marked as modified.
void TStdContainer::Reparented(const Ref<IInterface>&) {
    auto project = CustomProject();
    if (auto options = project ? project->GetOptions() : nullptr)
        options->SetModified(true);
}

}  // namespace tavrin
