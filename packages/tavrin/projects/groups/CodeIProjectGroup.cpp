/*
 * Presents the project group to plug-ins, translating between project interfaces and the project
 * objects that the group works with. Most calls go to the group behind this object, while the
 * active project is the main group's affair. Once the group is gone, its lists are empty and its
 * commands do nothing. Adding a project is put off until projects may change, and the dialog opens
 * only then.
 */
#include "tavrin/projects/groups/CodeIProjectGroup.h"

#include "plugin-api/Services.h"
#include "tavrin/projects/documents/OpenCommands.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/services/IDEIntf.h"

namespace tavrin {

void ShowNewProjectItems() {
    if (const auto items = Service<INewProjectItems>())
        items->ShowNewProjectItems();
}

TCodeIProjectGroup::TCodeIProjectGroup(TProjectGroup* group) : TCustomCodeIProject(group) {}

TProjectGroup* TCodeIProjectGroup::Group() const {
    // The cast holds because the constructor accepts nothing but a TProjectGroup.
    return static_cast<TProjectGroup*>(Project());
}

bool TCodeIProjectGroup::QueryDelegates(TInterfaceQuery& query) {
    // The group's part is asked first, so an interface that it supplies takes precedence over the
    // one from the base class.
    return (Group() && query.Ask(Group()->Part())) || TCustomCodeIProject::QueryDelegates(query);
}

void TCodeIProjectGroup::AddNewProject() {
    AddProjectThen([] { ShowNewProjectItems(); });
}

void TCodeIProjectGroup::AddExistingProject() {
    AddProjectThen([] { ProjectOpenDialog(); });
}

void TCodeIProjectGroup::AddProjectThen(std::function<void()> add) {
    if (!Group())
        return;
    // A build is stopped and the programs being debugged are ended first, asking the user about either; the window
    // goes on meanwhile, and a second such command takes the place of the first.
    ChangeProjectsThen(
        [group = TWeak<TCodeIProjectGroup>(this), add = std::move(add)] {
            // The wait can outlast this object or its group, so both are checked again. The weak
            // reference keeps the waiting step from extending this object's life.
            if (!group || !group->Group())
                return;
            // Set just before the dialog, so a command that is dropped while waiting leaves the
            // mode alone.
            MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
            add();
        },
        &WaitsToAdd);
}

void TCodeIProjectGroup::RemoveProject(Ref<IOTAProject> project) {
    if (TBaseProject* removed = ProjectOf(project); removed && Group())
        Group()->RemoveNode(*removed);
}

Ref<IOTAProject> TCodeIProjectGroup::GetActiveProject() {
    // Group() serves only as a test here that this object still has its group.
    return Group() ? Supports<IOTAProject>(MainProjectGroup().GetActiveProject()) : nullptr;
}

void TCodeIProjectGroup::SetActiveProject(Ref<IOTAProject> project) {
    if (Group())
        MainProjectGroup().ActivateCustomProject(Supports<ICustomProject>(project));
}

int TCodeIProjectGroup::GetProjectCount() {
    return Group() ? static_cast<int>(Group()->GetItems().size()) : 0;
}

Ref<IOTAProject> TCodeIProjectGroup::GetProject(int index) {
    // The count is 0 without a group, so this check also guards the use of Group() below.
    if (index < 0 || index >= GetProjectCount())
        return nullptr;
    return Group()->GetItems()[index]->GetProjectIntf();
}

TOTAProjects TCodeIProjectGroup::GetProjectDependencies(Ref<IOTAProject> project) {
    return Group() ? InterfacesOf<IOTAProject>(Group()->GetProjectDependencies(ProjectOf(project))) : TOTAProjects{};
}

TOTAProjects TCodeIProjectGroup::GetValidProjectDependencies(Ref<IOTAProject> project) {
    return Group() ? InterfacesOf<IOTAProject>(Group()->GetValidProjectDependencies(ProjectOf(project)))
                   : TOTAProjects{};
}

void TCodeIProjectGroup::SetProjectDependencies(Ref<IOTAProject> project, const TOTAProjects& dependencies) {
    if (Group())
        Group()->SetProjectDependencies(ProjectOf(project), ProjectsOf(dependencies));
}

std::string TCodeIProjectGroup::GetCheckinList() {
    // The group's own file comes first, then the list of each project that has one, all joined by
    // ";".
    TStrings lists{GetFileName()};
    for (int index = 0; index < GetProjectCount(); ++index)
        if (auto files = Supports<IProjectCheckinFiles>(GetProject(index)))
            lists.push_back(files->GetCheckinList());
    return Join(lists, ";");
}

// This member of TProjectGroup stands here because it needs the complete interface class.
Ref<TCodeIDocModule> TProjectGroup::CreateModuleIntf() {
    return New<TCodeIProjectGroup>(this);
}

}  // namespace tavrin
