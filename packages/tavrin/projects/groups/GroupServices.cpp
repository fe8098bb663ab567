/*
 * Answers questions that reach across the open projects, such as where a reported file lies, which
 * project owns it, or whether the projects it needs are compiled. Nothing is kept between calls:
 * each answer is worked out afresh from the main project group, the open documents and the
 * editors. The lookups try their sources in a fixed order and take the first hit, so the order of
 * the steps is part of the result. ActivateProjectOfProcess alone changes something, by handing
 * the project it found to the main group.
 */
#include "tavrin/projects/groups/GroupServices.h"

#include <algorithm>
#include <set>

#include "base/Files.h"
#include "base/Paths.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/project/ProjectProcesses.h"
#include "tavrin/projects/xml/MSProjectFile.h"

namespace tavrin {
namespace {

/// Those of the group, then those beside it.
TProjects ListedProjects() {
    TProjects projects = MainProjectGroup().GetItems();
    std::ranges::copy(MainProjectGroup().GetUnboundProjects(), std::back_inserter(projects));
    return projects;
}

/// The last file with that bare name that one of the projects lists.
std::string FindListedFile(const TProjects& projects, std::string_view name) {
    std::string found;
    for (TBaseProject* project : projects)
        for (auto& fileName : project->GetProjectFileList())
            if (SameFileName(ExtractFileName(fileName), name))
                found = std::move(fileName);
    return found;
}

// A sole owner is returned whatever its personality, or null if it is no project. Among several,
// the active project wins if it is one of them and fits, else the first that fits: with owners A
// and B and no personality asked for, active B gives B, while active C gives A. Without owners
// only the active project can be the answer.
TBaseProject* FindOwner(TDocModule& module, std::string_view personality) {
    auto fits = [=](TBaseProject* project) {
        return project && (personality.empty() || project->GetProjectPersonality() == personality);
    };
    TBaseProject* active = MainProjectGroup().GetActiveProjectObject();
    const TDocModules owners = module.Owners().List();
    if (owners.size() == 1)
        return dynamic_cast<TBaseProject*>(owners.front());
    if (fits(active) && (owners.empty() || module.Owners().Has(active)))
        return active;
    for (TDocModule* owner : owners)
        if (auto* project = dynamic_cast<TBaseProject*>(owner); fits(project))
            return project;
    return nullptr;
}

bool IsUpToDate(TBaseProject& project) {
    const TProjectStates state = project.GetProjectState();
    return state.Has(TProjectState::Compiled) && !state.Has(TProjectState::ModSinceCompile) &&
           !state.Has(TProjectState::KibbitzedSinceCompile);
}

}  // namespace

std::string FindFileName(std::string_view fileName) {
    if (fileName.empty())
        return {};
    TBaseProject* active = MainProjectGroup().GetActiveProjectObject();
    std::string fullName = ExpandFileName(fileName, active ? ExtractFileDir(active->GetFileName()) : "");
    if (FileExists(fullName))
        return fullName;

    const std::string name = ExtractFileName(fileName);
    // The name as reported goes before the bare name, since files in different directories may
    // share a bare name.
    for (TEditBuffer* buffer : {FindEditBuffer(fileName), ExpandedFindEditBuffer(name)})
        if (buffer)
            return buffer->FileName();
    // The lists are compared by bare name alone, so a hit may lie in another directory than the
    // one reported.
    std::string found = active ? FindListedFile({active}, name) : "";
    return found.empty() ? FindListedFile(OpenProjects(), name) : found;
}

Ref<ICustomProject> FindProject(std::string_view fileName, std::string_view personality) {
    if (TDocModule* module = FindDocModule(fileName))
        if (TBaseProject* owner = FindOwner(*module, personality))
            return owner->GetProjectIntf();
    return MainProjectGroup().FindProjectForPersonality(personality);
}

Ref<IOTAProject> FindProject(std::string_view fileName) {
    if (!ActiveModule() || !ActiveModule()->ModuleIs(fileName))
        return nullptr;
    TProjects candidates = MainProjectGroup().GetItems();
    // The active project may be open beside the group, so it is added here. If it is in the group
    // too it is listed twice, which costs no more than a second look.
    if (TBaseProject* active = MainProjectGroup().GetActiveProjectObject())
        candidates.insert(candidates.begin(), active);
    for (TBaseProject* project : candidates)
        if (project->FileInProject(fileName))
            return project->GetProjectIntf();
    return nullptr;
}

Ref<ICustomProject> FindProjectFromProjectName(std::string_view projectName) {
    for (TBaseProject* project : ListedProjects())
        if (SameFileName(project->GetProjectGroupSourceName(), projectName))
            return project->GetProjectIntf();
    return nullptr;
}

bool IsInstalledPersonality(std::string_view personality) {
    return std::ranges::count(PersonalityServices()->GetPersonalities(), personality) > 0;
}

// Walks the dependencies depth first and stops at the first one that is not up to date. The
// project itself starts out as seen, so its own state never counts, and a cycle ends: with A
// needing B, B needing C and C needing A, B and C are checked once and A is skipped.
bool DependenciesModified(const Ref<ICustomProject>& project) {
    TProjectGroup* group = MainProjectGroup().GetProjectGroup();
    if (!group)
        return false;
    TProjects pending{ProjectOf(project)};
    std::set seen(pending.begin(), pending.end());
    while (!pending.empty()) {
        const TProjects dependencies = group->GetProjectDependencies(pending.back());
        pending.pop_back();
        for (TBaseProject* dependency : dependencies) {
            if (!seen.insert(dependency).second)
                continue;
            if (!IsUpToDate(*dependency))
                return true;
            pending.push_back(dependency);
        }
    }
    return false;
}

void ActivateProjectOfProcess(int processId, std::string_view executable) {
    auto claims = [=](TBaseProject* project) { return project && project->Target().Processes().Contains(processId); };
    if (claims(MainProjectGroup().GetActiveProjectObject()))
        return;
    const TProjects projects = MainProjectGroup().GetItems();
    // An empty name matches nothing here, so a project without a target name is not taken for the
    // program. Only when no name fits are the projects asked for the process itself.
    auto found = std::ranges::find_if(projects, [=](TBaseProject* project) {
        return !executable.empty() && SameFileName(project->GetTargetName(), executable);
    });
    if (found == projects.end())
        found = std::ranges::find_if(projects, claims);
    if (found != projects.end())
        MainProjectGroup().ActivateProject(*found);
}

}  // namespace tavrin
