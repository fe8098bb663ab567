/*
 * Handles drag and drop in three steps: StartDrag puts files into the drag, DragOver says whether
 * and how a drop would be taken, and DragDrop carries it out. The last two first ask whether the
 * drag began in this tree, in which case nodes are moved or copied, or elsewhere, in which case
 * files are dropped on a location. For nodes, DragOver sets Mode and Action in the drop and
 * DragDrop reads these two fields.
 */
#include "base/Files.h"
#include "base/Threads.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/editor/window/FileTabs.h"
#include "tavrin/project-manager/window/DroppedFiles.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tavrin/project-manager/window/ProjectTree.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "ui/DragAndDrop.h"

namespace tavrin {
namespace {

/// Empty unless it is an editor's tab that is dragged.
std::string DraggedPageFile(const QMimeData& data) {
    // The cast gives null for a drag of any other kind, and a tab may come without a page.
    const auto* tab = dynamic_cast<const TDragEditorObject*>(&data);
    auto module = tab && tab->Page ? Supports<IBaseModule>(tab->Page->GetModule()) : nullptr;
    return module ? module->GetFileName() : "";
}

}  // namespace

bool TProjectManagerForm::StartDrag(QMimeData& data) {
    // For an editor to open.
    TStrings files;
    // Projects and nodes whose file is not on the disk are left out. The drag starts even with an
    // empty list, as nodes can still be dropped within the tree.
    for (const auto& node : FTree->GetSelectedGraphLocations())
        if (Supports<ICustomProjectFileItemContainer>(node) && !Supports<IProjectContainer>(node) &&
            FileExists(PathOfNode(node)))
            files.push_back(PathOfNode(node));
    SetDraggedFiles(data, files);
    return true;
}

bool TProjectManagerForm::DragOver(TTreeDrop& drop) {
    const auto location = TProjectTree::LocationOf(drop.Target);
    const auto target = FindUpwards<IDragContainerTarget>(location);
    if (DraggedControl(drop.Data) == FTree) {
        TNodeDrop nodes{FTree->GetSelectedGraphLocations(), location, drop.Mode};
        // A selected row is no target, or nodes could be dropped on themselves.
        if (!target || FTree->IsSelected(drop.Target) || !target->CanAcceptContainers(nodes))
            return false;
        // Read back from nodes, since the target may have changed the mode and the effect as it
        // was asked.
        drop.Mode = nodes.Mode;
        drop.Action = nodes.Effect == TDropEffect::Copy ? Qt::CopyAction : Qt::MoveAction;
        return true;
    }

    // Files go onto a node, not between two.
    if (drop.Target)
        drop.Mode = TDropMode::OnNode;
    if (!DraggedPageFile(drop.Data).empty())
        return Supports<ICustomProjectFileItemContainer>(target) != nullptr;
    return !DraggedFiles(drop.Data).empty();
}

/// The work is posted, so that the source of the drag does not wait for the answers to questions.
void TProjectManagerForm::DragDrop(TTreeDrop& drop) {
    // A drop beside the rows goes to the focused node.
    const auto location = TProjectTree::LocationOf(drop.Target ? drop.Target : FTree->FocusedNode());
    if (DraggedControl(drop.Data) == FTree) {
        // A copy of all that is needed, because the posted work runs when drop is gone.
        const TNodeDrop nodes{FTree->GetSelectedGraphLocations(), location, drop.Mode,
                              drop.Action == Qt::CopyAction ? TDropEffect::Copy : TDropEffect::Move};
        return Post(this, [nodes] { FindUpwards<IDragContainerTarget>(nodes.Target)->AcceptContainers(nodes); });
    }

    const std::string page = DraggedPageFile(drop.Data);
    Post(this, [this, location, files = page.empty() ? DraggedFiles(drop.Data) : TStrings{page}] {
        FocusWindow(*this);
        DropFilesOn(location, files);
    });
}

}  // namespace tavrin
