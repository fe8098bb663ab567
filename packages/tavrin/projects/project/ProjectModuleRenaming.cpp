/*
 * Carries a change of a project's name to its group, its nodes and the event listeners.
 * BeforeRename can refuse the new name by throwing, before it sends its event; AfterRename passes
 * on the names that hold once the change is made. RenameInPlace does a rename within one group
 * update.
 */
#include <algorithm>

#include "base/Paths.h"
#include "base/Text.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/groups/GroupEvents.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

void TProjectRenaming::BeforeRename(const std::string& newFileName) {
    const std::string newName = ExtractModuleName(newFileName);
    TBaseProject* group = FProject.Membership().Owner();
    auto hasNewName = [&](TBaseProject* other) {
        return other != &FProject && other->Membership().Owner() == group && SameText(other->GetModuleName(), newName);
    };
    // Projects outside a group may share a name, and a rename that SameText takes for the present
    // name skips the search.
    if (group && !SameText(newName, FProject.GetModuleName()) && std::ranges::any_of(ProjectList(), hasNewName))
        throw Exception("Project name must be unique in Project Group");
    if (const auto owner = FProject.Membership().Group())
        owner->CheckOwnedProjectName(FProject, newFileName);
    if (const auto events = Service<IProjectEvents>(); events && FProject.GetOptions())
        events->EvProjectRenaming.Send(&FProject, FProject.GetTargetName(), newFileName);
}

void TProjectRenaming::AfterRename(const std::string& oldFileName) {
    FProject.Nodes().ProjectRenamed(FProject.GetFileName());
    // Without options there is no target name to report, so only the nodes hear of the rename.
    if (!FProject.GetOptions())
        return;
    const std::string targetName = FProject.GetTargetName();
    if (const auto owner = FProject.Membership().Group())
        owner->RenameOwnedProject(oldFileName, targetName, FProject.GetProjectGroupSourceName());
    SendServiceEvent(&IProjectEvents::EvProjectRenamed, &FProject, oldFileName, targetName);
}

void TProjectRenaming::RenameInPlace(std::string_view name) {
    TGroupUpdate update;
    // The flag is put back after the rename, so an unnamed project stays unnamed and is not saved
    // here.
    const bool wasUnnamed = FProject.IsUnnamed;
    FProject.RenameModule(ExtractFileName(name));
    FProject.IsUnnamed = wasUnnamed;
    if (!FProject.IsUnnamed)
        FProject.Save(false, true);
}

}  // namespace tavrin
