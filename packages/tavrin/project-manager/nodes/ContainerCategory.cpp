/*
 * Decides which items a category node takes and reveals a hidden category once it gets its first
 * item. An item is reduced to a module type and a container id, and the two-argument
 * BelongsInCategory judges these, so a derived class can change the rule in that one place. Drops
 * pass the general test first and then the same rule. Commands are handed to the parent node.
 */
#include "tavrin/project-manager/nodes/ContainerCategory.h"

#include "tavrin/project-manager/model/ProjectItemSort.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {

TStdContainerCategory::TStdContainerCategory(const TNodeInfo& info, std::string childItemId)
    : TStdContainer(info), FChildItemID(std::move(childItemId)) {
    // A negative index means that no image was set before this point; one that was set is kept.
    if (FImageIndex < 0)
        FImageIndex = piClosedFolder;
}

bool TStdContainerCategory::BelongsInCategory(TUsesFormType, std::string_view containerId) {
    // An empty id claims nothing. Without that test, a category with no id would take the items
    // whose container id is empty too.
    return !FChildItemID.empty() && FChildItemID == containerId;
}

bool TStdContainerCategory::BelongsInCategory(const TItemContainer& item) {
    std::string containerId;
    // For an item that is not a file the id stays empty, so this class never claims it, but an
    // override can still go by the module type.
    if (auto file = Supports<ICustomProjectFileItemContainer>(item)) {
        auto member = Supports<IContainerProject>(item);
        auto project = member ? member->GetProject() : nullptr;
        containerId =
            ContainerManager().GetContainerId(file->GetFileName(), item, project ? project->GetPersonality() : "");
    }
    auto unit = Supports<IProjectItemContainer>(item);
    return BelongsInCategory(unit ? unit->GetModuleType() : TUsesFormType::Custom, containerId);
}

void TStdContainerCategory::InsertChild(const TItemContainer& item, int index) {
    TStdContainer::InsertChild(item, index);
    // The exchange clears the flag as it reads it, so the project is asked to show the category
    // once. A null item leaves the flag as it was.
    if (item && std::exchange(FHideWhenEmpty, false))
        if (auto project = Supports<IProjectCategories>(GetParent()))
            project->ShowCategory(this);
}

bool TStdContainerCategory::CanParent(const Ref<IGraphLocation>& item) {
    return DefaultCanParent(this, item) && BelongsInCategory(As<ICustomProjectItemContainer>(item));
}

TCompareItems TStdContainerCategory::GetCompareProc() {
    return CompareProcOf(FProject);
}

bool TStdContainerCategory::CommandHandler(std::string_view verb, bool multiSelect) {
    auto project = Supports<ILocalCommandsHandler>(GetParent());
    // With no command handler as parent the answer is true.
    return !project || project->CommandHandler(verb, multiSelect);
}

void TStdContainerCategory::GetParentLocalCommands(TMenu& menu, const Ref<IInterface>& node) {
    GetLocalCommands(menu, node, {this});
}

void TStdContainerCategory::NotifyMenuCreation(TStrings& idents) {
    TStdContainer::NotifyMenuCreation(idents);
    idents.push_back("CategoryContainer");
}

}  // namespace tavrin
