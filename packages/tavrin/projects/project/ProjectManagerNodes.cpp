/*
 * Passes a project's changes on to its nodes in the project manager. Add collects the nodes as
 * weak references; each notification then walks a fresh list of strong ones from Alive. The nodes
 * thus live until the walk ends, and a node that joins meanwhile does not disturb the loop.
 */
#include "tavrin/projects/project/ProjectManagerNodes.h"

#include <algorithm>

#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/project/ProjectEvents.h"

namespace tavrin {

void TProjectManagerNodes::Add(const Ref<IInterface>& container) {
    auto node = Supports<ICustomProjectContainer>(container);
    // Dead nodes go, and so does this one if already known, so adding A to A, B gives B, A.
    std::erase_if(FNodes, [&](const auto& known) { return !known || known == node.Get(); });
    if (node)
        FNodes.push_back(node);
}

std::vector<Ref<ICustomProjectContainer>> TProjectManagerNodes::Alive() const {
    std::vector<Ref<ICustomProjectContainer>> nodes;
    // Skips dead nodes but leaves them in FNodes; they are cleared at the next Add.
    for (const auto& node : FNodes)
        if (node)
            nodes.push_back(node.Lock());
    return nodes;
}

void TProjectManagerNodes::RefreshProjectView() const {
    for (const auto& node : Alive())
        node->Refresh();
}

void TProjectManagerNodes::ClearChildLists() const {
    for (const auto& node : Alive())
        node->ClearChildList();
}

void TProjectManagerNodes::ProjectRenamed(const std::string& fileName) const {
    for (const auto& node : Alive())
        node->ChangeProjectName(fileName);
}

void TProjectManagerNodes::ItemAdded(TCustomFileEntry& entry) const {
    for (const auto& node : Alive())
        node->AddProjectItem(entry);
}

void TProjectManagerNodes::ItemRemoved(const std::string& fileName) const {
    for (const auto& node : Alive())
        node->RemoveProjectItem(fileName);
}

void TProjectManagerNodes::ItemRenamed(const TModuleRename& rename) const {
    for (const auto& node : Alive())
        node->RenameProjectItem(rename.FileName, rename.NewSourceName, rename.NewModuleName);
}

}  // namespace tavrin
