/*
 * Keeps track of the open group, the active project and the projects open beside the group, and
 * passes requests on to the group if there is one. The group and the active project are held by
 * weak references, so either may vanish at any time and is tested at each use; the unbound
 * projects are plain pointers that ProjectDestroyed must take off the list in time. Every ordinary
 * change of the active project ends in ActivateProject, which tells the old and the new project
 * and then the listeners. Lookups run over OpenProjects, not over the two lists, and so also meet
 * projects that are in neither.
 */
#include "tavrin/projects/groups/MainProjectGroup.h"

#include <algorithm>

#include "base/Paths.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Dialogs.h"

namespace tavrin {

// Made at the first call and kept until the program ends, so the reference stays good.
TProjectGroupWrapper& MainProjectGroup() {
    static TProjectGroupWrapper wrapper;
    return wrapper;
}

TProjects OpenProjects() {
    TProjects projects;
    for (TDocModule* module : GetProjectList())
        if (auto* project = dynamic_cast<TBaseProject*>(module); project && !project->InConstructor())
            projects.push_back(project);
    return projects;
}

// The group

TProjectGroup* TProjectGroupWrapper::GetProjectGroup() const {
    return FGroup ? &FGroup->AsGroup() : nullptr;
}

std::string TProjectGroupWrapper::GetFileName() const {
    return FGroup ? FGroup->AsProject().GetFileName() : "";
}

std::string TProjectGroupWrapper::GetModuleName() const {
    return FGroup ? FGroup->AsProject().GetModuleName() : "";
}

bool TProjectGroupWrapper::GetModified() const {
    return FGroup && FGroup->AsProject().GetModified();
}

bool TProjectGroupWrapper::GetIsUnnamed() const {
    return FGroup && FGroup->AsProject().IsUnnamed;
}

// Without a group there is nothing to save, so the answer is true and a caller that closes things
// in sequence can go on. CloseProjectGroup answers likewise.
bool TProjectGroupWrapper::Save(bool changeName, bool forceSave) {
    return !FGroup || FGroup->AsProject().Save(changeName, forceSave);
}

bool TProjectGroupWrapper::CloseProjectGroup() {
    return !FGroup || FGroup->CloseGroup();
}

void TProjectGroupWrapper::ShowSource() {
    ShowMessage("Project Group has no source at this time");
}

// Its projects

TProjects TProjectGroupWrapper::GetItems() const {
    return FGroup ? FGroup->GetItems() : TProjects{};
}

bool TProjectGroupWrapper::IsProjectInProjectGroup(std::string_view fileName) const {
    return FGroup && FGroup->FindItem(fileName);
}

int TProjectGroupWrapper::GetProjectIndex(const TBaseProject* project) const {
    return FGroup ? FGroup->GetProjectIndex(project) : -1;
}

void TProjectGroupWrapper::SetProjectIndex(int oldIndex, int newIndex) {
    if (FGroup)
        FGroup->SetProjectIndex(oldIndex, newIndex);
}

// The group ignores places outside its list, so no check is needed here: the first project would
// go from 0 to -1 and an unknown one from -1 to -2, and neither moves.
void TProjectGroupWrapper::PromoteProject(const TBaseProject* project) {
    const int index = GetProjectIndex(project);
    SetProjectIndex(index, index - 1);
}

// For the last of three projects this asks for a move from 2 to 3, for an unknown one from -1 to
// 0. The group ignores both.
void TProjectGroupWrapper::DemoteProject(const TBaseProject* project) {
    const int index = GetProjectIndex(project);
    SetProjectIndex(index, index + 1);
}

void TProjectGroupWrapper::RemoveTarget(std::string_view fileName) {
    if (TBaseProject* project = FGroup ? FGroup->FindItem(fileName) : nullptr)
        FGroup->RemoveTarget(*project);
}

TCustomProjects TProjectGroupWrapper::GetProjectDependencies(const Ref<ICustomProject>& project) const {
    return FGroup ? InterfacesOf<ICustomProject>(FGroup->GetProjectDependencies(ProjectOf(project)))
                  : TCustomProjects{};
}

TCustomProjects TProjectGroupWrapper::GetValidProjectDependencies(const Ref<ICustomProject>& project) const {
    return FGroup ? InterfacesOf<ICustomProject>(FGroup->GetValidProjectDependencies(ProjectOf(project)))
                  : TCustomProjects{};
}

void TProjectGroupWrapper::SetProjectDependencies(const Ref<ICustomProject>& project,
                                                  const TCustomProjects& dependencies) {
    if (FGroup)
        FGroup->SetProjectDependencies(ProjectOf(project), ProjectsOf(dependencies));
}

// The projects outside it

TProjects TProjectGroupWrapper::GetUnboundProjects() const {
    return FUnbound;
}

// False for null, which neither list holds. ActivateProject counts on that when there is no
// previous or no new project.
bool TProjectGroupWrapper::IsListed(const TBaseProject* project) const {
    return GetProjectIndex(project) >= 0 || std::ranges::find(FUnbound, project) != FUnbound.end();
}

void TProjectGroupWrapper::AddUnboundProject(TBaseProject& project) {
    // A project of the group is not added here as well, so that it does not stand in both lists;
    // it is only activated.
    if (!IsListed(&project)) {
        FUnbound.push_back(&project);
        SendProjectGroupChanged(TGroupChange::ItemAdded, &project);
    }
    ActivateProject(&project);
}

void TProjectGroupWrapper::RemoveUnboundProject(TBaseProject& project) {
    // A project that is not on the list causes no events, so TProjectGroup::AddTarget can call
    // this for whatever project it takes in.
    if (std::erase(FUnbound, &project) == 0)
        return;
    SendProjectGroupChanged(TGroupChange::ItemRemoved, &project);
    SendProjectGroupChanged(TGroupChange::Structure);
}

// Both lists must drop the project before the next one is chosen, or ActivateNextTarget could pick
// the very project that is going away.
void TProjectGroupWrapper::ProjectDestroyed(TBaseProject& project) {
    Guarded([&] { RemoveUnboundProject(project); });
    if (FGroup)
        Guarded([&] { FGroup->RemoveNode(project); });
    if (FActiveProject == &project)
        ActivateNextTarget();
}

bool TProjectGroupWrapper::SaveUnboundProjects() {
    // Saving can run other code that frees projects, hence the snapshot of weak references. The
    // first Save that answers false ends the loop, and the projects after it are not asked.
    return std::ranges::all_of(Snapshot(OpenProjects()), [this](const TWeak<TBaseProject>& project) {
        return !project || GetProjectIndex(project.Get()) >= 0 || project->Save(false, false);
    });
}

void TProjectGroupWrapper::CloseUnboundProjects() {
    for (const auto& project : Snapshot(OpenProjects()))
        if (project && (!FGroup || !IsListed(project.Get())))
            project->Close(true);
}

// The active project

TBaseProject* TProjectGroupWrapper::GetActiveProjectObject() const {
    return FActiveProject.Get();
}

Ref<ICustomProject> TProjectGroupWrapper::GetActiveProject() const {
    return FActiveProject ? FActiveProject->GetProjectIntf() : nullptr;
}

void TProjectGroupWrapper::ActivateProject(TBaseProject* project) {
    // A project that is being freed cannot stay active, so the user is not asked then; no build runs by then, since
    // freeing a project waits for the build's end.
    const bool forced = FActiveProject && FActiveProject->IsBeingFreed();
    // Otherwise a build in the background is stopped first, if the user agrees, and the project becomes active once its
    // thread has ended: the window goes on meanwhile, and the project last asked for meanwhile wins.
    static const bool waiter = false;
    // Asking for the project that is active already does not disturb a build. The static's address
    // is the same at every call, which marks all these requests as coming from one place.
    if (FActiveProject != project && !forced && GetBackgroundCompileActive())
        return CancelBackgroundCompileThen(
            [this, wanted = TWeak<TBaseProject>(project), none = !project] {
                // The weak reference is empty both when null was asked for and when the project
                // was freed during the wait. The flag tells them apart: only the first may leave
                // no project active.
                if (wanted || none)
                    ActivateProject(wanted.Get());
            },
            &waiter, true);
    // The new project is in place before either one is told, so code that runs from SetActive
    // already finds it as the active one.
    TBaseProject* previous = std::exchange(FActiveProject, project).Get();
    if (previous)
        previous->SetActive(false);
    if (project)
        project->SetActive(true);
    else if (auto personalities = PersonalityServices(); personalities->IsRegistered(sDefaultPersonality))
        personalities->SetCurrentPersonality(sDefaultPersonality);

    // Projects in neither list get no event of their own, while the general notices below are sent
    // in any case.
    for (TBaseProject* changed : {previous, project})
        if (IsListed(changed))
            SendProjectGroupChanged(TGroupChange::ItemChanged, changed);
    SetBuildStatus({});
    ProjectChanged();
    SendServiceEvent(&IProjectGroupChanges::EvActiveProjectChanged);
}

void TProjectGroupWrapper::ActivateCustomProject(const Ref<ICustomProject>& project) {
    // An interface whose project is in neither list is ignored.
    if (TBaseProject* object = ProjectOf(project); IsListed(object))
        ActivateProject(object);
}

void TProjectGroupWrapper::ActivateNextTarget() {
    if (TProjects items = GetItems(); !items.empty())
        ActivateProject(items.front());
    else if (!FUnbound.empty())
        ActivateProject(FUnbound.front());
    else
        ClearActiveProject();
}

void TProjectGroupWrapper::ClearActiveProject() {
    // With no project active, the property inspector must not go on showing something that
    // belonged to the last one.
    ActivateProject(nullptr);
    if (const auto inspector = Service<IOTAPropInspServices>())
        inspector->SetSelection(nullptr);
}

// There is room for one saved project, so these calls must not nest: a second one before
// RestoreActiveProject would overwrite the first. The project that steps aside is not told, and no
// event goes out.
void TProjectGroupWrapper::SaveActiveProject(TBaseProject& newActive) {
    FSavedActiveProject = std::exchange(FActiveProject, &newActive);
    newActive.SetActive(true);
}

void TProjectGroupWrapper::RestoreActiveProject() {
    // The saved reference is weak. If that project was freed in the meantime, none is active
    // afterwards.
    FActiveProject = std::exchange(FSavedActiveProject, nullptr);
    if (FActiveProject)
        FActiveProject->SetActive(true);
}

// Building

// Look-ups

Ref<ICustomProject> TProjectGroupWrapper::FindOpenProject(const std::function<bool(TBaseProject&)>& matches) {
    for (TBaseProject* project : OpenProjects())
        if (matches(*project))
            return project->GetProjectIntf();
    return nullptr;
}

Ref<ICustomProject> TProjectGroupWrapper::FindProject(std::string_view fileName) const {
    return FindOpenProject([=](TBaseProject& project) { return SameFileName(project.GetFileName(), fileName); });
}

Ref<ICustomProject> TProjectGroupWrapper::FindProjectByTargetName(std::string_view targetName) const {
    return FindOpenProject([=](TBaseProject& project) {
        // Without the test for an empty name, a project that has no target name could match.
        return !targetName.empty() && SameFileName(project.GetTargetName(), targetName);
    });
}

Ref<ICustomProject> TProjectGroupWrapper::FindProjectByGUID(const TGuid& guid) const {
    return FindOpenProject([&](TBaseProject& project) { return project.GetProjectGUID() == guid; });
}

Ref<ICustomProject> TProjectGroupWrapper::FindProjectByName(std::string_view name) const {
    return FindOpenProject([=](TBaseProject& project) { return SameText(project.GetModuleName(), name); });
}

Ref<ICustomProject> TProjectGroupWrapper::FindProjectOfFile(std::string_view fileName) const {
    return FindOpenProject([=](TBaseProject& project) { return project.FileInProject(fileName); });
}

// The first project that meets any of the three conditions wins, not the best match. Without a
// group that is simply the first open project, whatever its personality; with one, an unlisted
// project ahead of a listed one of the right personality is taken.
Ref<ICustomProject> TProjectGroupWrapper::FindProjectForPersonality(std::string_view personality) const {
    return FindOpenProject([&](TBaseProject& project) {
        return project.GetProjectPersonality() == personality || !FGroup || !IsListed(&project);
    });
}

}  // namespace tavrin
