/*
 * Implements the document of a project group: an ordered list of projects, each with the projects
 * it depends on. While it loads it registers with the main group, through which the rest of the
 * program reaches it, and when it closes it detaches itself there before it frees its projects.
 * AddTarget and RemoveTarget are the full operations with activation and events, while RemoveNode
 * only edits the list and the dependencies. Edits go through Changed, which marks the document
 * modified except during construction. Save works from the projects to the group's own file and
 * then to files that no project lists.
 */
#include "tavrin/projects/groups/ProjectGroup.h"

#include <algorithm>
#include <ranges>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/groups/GroupFormats.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/parser/ParserThread.h"
#include "ui/Application.h"
#include "ui/ModalResult.h"

namespace tavrin {
namespace {

bool Contains(const TProjects& projects, const TBaseProject* project) {
    return std::ranges::find(projects, project) != projects.end();
}

}  // namespace

// Birth and death

void TProjectGroup::Initialize() {
    TBaseProject::Initialize();
    TWaitCursor wait;
    TParseLock lock;
    TGroupUpdate update;
    const TPaletteUpdate paletteUpdate;
    // Registered before anything is read, so that whatever loading asks of the main group already
    // reaches this one.
    MainProjectGroup().FGroup = this;
    if (FSupportMSBuild)
        MSBInitializeProjectGroup();
    else
        InitializeProjectGroup();
    GetPart();
    SendProjectGroupChanged(TGroupChange::Structure);
    SendProjectGroupChanged(TGroupChange::Root);
}

// Made when first asked for. As long as the service is absent the result is null, and the next
// call tries again.
const Ref<IProjectGroupPart>& TProjectGroup::GetPart() {
    if (!FPart)
        if (const auto parts = Service<IProjectGroupParts>())
            FPart = parts->NewPart(*this);
    return FPart;
}

void TProjectGroup::AfterConstruction() {
    TBaseProject::AfterConstruction();
    // A group read from its file may be of an older version; a new one, and one converted below, is of today's.
    if (FSupportMSBuild && !Opening().NewlyCreated() && FileExists(FProjectFileName))
        Versions().UpgradeProject(true);
    UpgradeProjectToMSBuild();
}

bool TProjectGroup::CloseGroup() {
    if (IsBeingFreed() || !NotifyClosing())
        return false;
    // The object is gone after this, so nothing may touch its members any more.
    Free();
    return true;
}

void TProjectGroup::BeforeDestruction() {
    Guarded([this] {
        NotifyClosing();
        TBaseProject* active = MainProjectGroup().GetActiveProjectObject();
        // The active project is stored only for a group that has a file, and only if it belongs to
        // the group and differs from the stored one. This has to come before CloseProjects, which
        // clears both the active project and the list.
        if (!IsUnnamed && GetProjectIndex(active) >= 0 && FStoredActiveProject != active) {
            UpdateActiveProjectNode();
            LocalFile().SaveLocalFile();
        }
    });

    TBatchOpenClose batch;
    LockClosedFileUpdates();
    TFinally unlock(UnlockClosedFileUpdates);
    // A group that can be reopened stands for its projects in that list.
    TClosedFileList closedBefore = SaveClosedProjectFiles();
    CloseProjects();
    if (CanAddClosedFile())
        SetClosedProjectFiles(std::move(closedBefore));
    TBaseProject::BeforeDestruction();
}

void TProjectGroup::Finalize() {
    // Does nothing if BeforeDestruction has closed them already, since the main group then no
    // longer refers to this one.
    CloseProjects();
    TBaseProject::Finalize();
}

void TProjectGroup::CloseProjects() {
    TProjectGroupWrapper& main = MainProjectGroup();
    if (main.GetProjectGroup() != this)
        return;
    TGroupUpdate update;
    // Cleared first, so that freeing the projects one by one does not make the next one active
    // each time.
    Guarded([&] { main.ClearActiveProject(); });
    // The list is emptied and the main group detached before any project is freed. A dying project
    // then finds no group to be removed from, and the loop below works on its own weak references.
    const auto projects = Snapshot(GetItems());
    FItems.clear();
    main.FGroup = nullptr;
    Guarded([] { SendProjectGroupChanged(TGroupChange::GroupClosed); });
    for (const auto& project : projects | std::views::reverse) {
        if (project)
            Guarded([&] { SendProjectGroupChanged(TGroupChange::ItemRemoved, project.Get()); });
        // Tested again because a listener to the event above may have freed the project.
        if (project)
            project->Free();
    }
    Guarded([] { SendProjectGroupChanged(TGroupChange::Structure); });
}

std::string TProjectGroup::GetDefaultProjectPersonality() {
    return sDefaultPersonality;
}

// Its projects

TProjects TProjectGroup::GetItems() const {
    TProjects projects;
    for (const auto& item : FItems)
        projects.push_back(item.Project);
    return projects;
}

TStrings TProjectGroup::ProjectFileNames() const {
    TStrings names;
    for (const auto& item : FItems)
        names.push_back(item.Project->GetProjectGroupSourceName());
    return names;
}

TBaseProject* TProjectGroup::FindItem(std::string_view fileName) const {
    for (const auto& item : FItems)
        if (SameFileName(item.Project->GetProjectGroupSourceName(), fileName))
            return item.Project;
    return nullptr;
}

bool TProjectGroup::FileInProject(std::string_view fileName) {
    return FindItem(fileName);
}

int TProjectGroup::GetProjectIndex(const TBaseProject* project) const {
    auto found = std::ranges::find(FItems, project, &TItem::Project);
    return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

void TProjectGroup::SetProjectIndex(int oldIndex, int newIndex) {
    // Places outside the list are ignored, which PromoteProject and DemoteProject of the main
    // group count on at both ends.
    if (oldIndex == newIndex || std::min(oldIndex, newIndex) < 0 || std::max(oldIndex, newIndex) >= std::ssize(FItems))
        return;
    // A copy, since erasing shifts the entries. The new index is the final place, counted without
    // the moved project: in A, B, C a move from 0 to 2 leaves B, C, then puts A at 2 and gives B,
    // C, A.
    const TItem moved = FItems[oldIndex];
    FItems.erase(FItems.begin() + oldIndex);
    FItems.insert(FItems.begin() + newIndex, moved);
    Changed();
    SendProjectGroupChanged(TGroupChange::Structure);
    SendServiceEvent(&IProjectGroupChanges::EvProjectBuildOrderChanged, moved.Project, oldIndex, newIndex);
}

void TProjectGroup::CheckOwnedProjectName(TBaseProject& project, std::string_view fileName) {
    TStrings names = ProjectFileNames();
    // The project's present name is left out, so that on a rename the new name is compared with
    // those of the others only.
    if (int index = GetProjectIndex(&project); index >= 0)
        names.erase(names.begin() + index);
    names.emplace_back(fileName);
    // An unnamed group with a single project is exempt, as there is no second name to collide
    // with.
    if (FSupportMSBuild && !(IsUnnamed && names.size() == 1))
        CheckGroupTargetNames(names);
}

void TProjectGroup::AddTarget(TBaseProject& project) {
    TProjectGroupWrapper& main = MainProjectGroup();
    if (main.GetProjectCreateMode() == TProjectCreateMode::NoAddToGroup)
        return;
    // A project that is already in the group is not added twice, but it is still activated and
    // announced below.
    if (GetProjectIndex(&project) < 0) {
        // Checked before either list changes, so if the check throws, the project stays where it
        // was.
        CheckOwnedProjectName(project, project.GetProjectGroupSourceName());
        main.RemoveUnboundProject(project);
        FItems.push_back({&project});
        SendProjectGroupChanged(TGroupChange::ItemAdded, &project);
        Changed();
    }
    // While the group is still loading, adding a project does not activate it.
    if (!InConstructor())
        main.ActivateProject(&project);
    SendProjectGroupChanged(TGroupChange::Structure);
    SendServiceEvent(&IProjectGroupChanges::EvProjectAddedToGroup, this, &project);
}

void TProjectGroup::RemoveTarget(TBaseProject& project) {
    if (GetProjectIndex(&project) < 0 || !project.Save(false, false))
        return;
    project.Membership().RemoveFromProjectGroup();
    // Freed only at the end of the method, so the project is still alive for the listeners to the
    // events below.
    TFinally free([&] { project.Free(); });
    OwnedProjectClosing(project.GetProjectGroupSourceName());
    // Has no effect if OwnedProjectClosing has already taken out an unnamed project.
    RemoveNode(project);
    MainProjectGroup().ActivateNextTarget();
    SendServiceEvent(&IProjectGroupChanges::EvProjectRemovedFromGroup, this, &project);
}

void TProjectGroup::RemoveNode(TBaseProject& project) {
    if (std::erase_if(FItems, [&](const TItem& item) { return item.Project == &project; }) == 0)
        return;
    // The dependency lists hold plain pointers, so the project must leave them too, or they would
    // point to freed memory.
    for (auto& item : FItems)
        if (std::erase(item.Dependencies, &project) > 0)
            std::ranges::reverse(item.Dependencies);
    Changed();
    SendProjectGroupChanged(TGroupChange::ItemRemoved, &project);
    SendProjectGroupChanged(TGroupChange::Structure);
}

// A project with a file stays in the list and is only reported as closed. An unnamed one leaves
// it, since there is no file to open it from again.
void TProjectGroup::OwnedProjectClosing(std::string_view sourceName) {
    TBaseProject* project = FindItem(sourceName);
    if (!project)
        return;
    if (project == MainProjectGroup().GetActiveProjectObject())
        MainProjectGroup().ClearActiveProject();
    SendProjectGroupChanged(TGroupChange::ItemClosed, project);
    if (!project->IsUnnamed)
        return;
    // Read before RemoveNode, which marks the group modified. A group without other changes is
    // then saved at once, past the questions of its own Save, so the user is not asked about a
    // change he did not make.
    const bool wasClean = !GetModified() && !IsUnnamed;
    RemoveNode(*project);
    if (wasClean)
        TDocModule::Save(false, true);
}

// The group's file names its projects, so a new name for one of them is a change to the group.
void TProjectGroup::RenameOwnedProject(std::string_view, std::string_view, std::string_view sourceName) {
    if (FileInProject(sourceName))
        Changed();
}

void TProjectGroup::RemoveOwnedProject(std::string_view fileName) {
    if (TBaseProject* project = FindItem(fileName))
        RemoveNode(*project);
}

void TProjectGroup::DisplayProject() {
    TProjectGroupWrapper& main = MainProjectGroup();
    // Activation may still leave no project active, so the active one is asked for again below.
    if (!main.GetActiveProjectObject())
        main.ActivateNextTarget();
    if (TBaseProject* active = main.GetActiveProjectObject())
        active->DisplayProject();
}

void TProjectGroup::Changed() {
    if (InConstructor())
        return;
    // The group that was made around a single project is still not worth keeping.
    const bool discardable = IsDiscardable && FItems.size() <= 1;
    Modified();
    IsDiscardable = discardable;
}

// Dependencies

TProjects TProjectGroup::GetProjectDependencies(const TBaseProject* project) const {
    const int index = GetProjectIndex(project);
    return index < 0 ? TProjects{} : FItems[index].Dependencies;
}

TProjects TProjectGroup::GetValidProjectDependencies(const TBaseProject* project) const {
    TProjects valid;
    // Only direct dependents are left out. If A needs B and B needs C, then C is not offered B but
    // is offered A, so longer cycles can arise and code that follows dependencies must expect
    // them.
    for (const auto& item : FItems)
        if (item.Project != project && !Contains(item.Dependencies, project))
            valid.push_back(item.Project);
    return valid;
}

void TProjectGroup::SetProjectDependencies(const TBaseProject* project, const TProjects& dependencies) {
    const int index = GetProjectIndex(project);
    if (index < 0)
        return;
    // Drops the project itself, projects outside the group and repetitions, and keeps the order:
    // for A, the list B, A, B, C with C outside the group becomes B. Cycles are not looked for.
    TProjects kept;
    for (TBaseProject* dependency : dependencies)
        if (dependency != project && GetProjectIndex(dependency) >= 0 && !Contains(kept, dependency))
            kept.push_back(dependency);
    FItems[index].Dependencies = std::move(kept);
    Changed();
}

// Saving

bool TProjectGroup::PromptForSave() {
    // What is on its way to the disk is saved already.
    bool modified = Saves().Needed(), skip = IsUnnamed;
    // Only decides whether to ask; the question itself is put by Save. Projects beside the group
    // count too, and one that is not discardable is enough to make changes worth asking about.
    for (TBaseProject* project : OpenProjects()) {
        modified |= project->Saves().Needed();
        skip &= project->IsDiscardable;
    }
    return modified && !skip;
}

bool TProjectGroup::SaveProjects(bool forceSave) {
    return std::ranges::all_of(Snapshot(GetItems()), [=](const TWeak<TBaseProject>& project) {
        // The force reaches only projects with changes; the others are saved as if unforced. The
        // first false answer stops the rest.
        return !project || project->Save(false, forceSave && (project->GetModified() || project->Target().GetOptionsModified()));
    });
}

bool TProjectGroup::Save(bool changeName, bool forceSave) {
    if (!SaveProjects(forceSave))
        return false;
    // An unnamed group with at most one project is passed over without a question, and its file is
    // not written unless forced.
    if (!forceSave && (FItems.size() > 1 || !IsUnnamed) && PromptForSave()) {
        const TModalResult answer =
            Saves().Declined() ? No : AskToSave(Format("Save changes to project group %s?", GetModuleName()));
        // Any answer but Yes and No cancels the whole save. No goes on without writing the group's
        // file.
        if (answer != Yes && answer != No)
            return false;
        forceSave = answer == Yes;
    }
    ProjectFile().NotifyProjectStorageSaving();
    if (forceSave) {
        // The file must not name a project that has none.
        const auto projects = Snapshot(GetItems());
        // Must come before the group is written, as it changes the list. RemoveTarget also edits
        // FItems, hence the snapshot.
        for (const auto& project : projects | std::views::reverse)
            if (project && project->IsDiscardable)
                RemoveTarget(*project);
        if (!TDocModule::Save(changeName, true))
            return false;
    }
    return SaveFilesInNoProject();
}

std::string TProjectGroup::GetSaveFilter() {
    return Concat({FSupportMSBuild ? MSBuildGroupFilter : XmlGroupFilter, "|", AnyFileFilter});
}

std::string TProjectGroup::GetSaveFileDirectory() {
    // A group without a file is offered the directory of its first project that has one.
    if (IsUnnamed)
        for (const auto& item : FItems)
            if (!item.Project->IsUnnamed)
                return ExtractFilePath(item.Project->GetFileName());
    return TBaseProject::GetSaveFileDirectory();
}

void TProjectGroup::Rename(const std::string& newFileName) {
    TBaseProject::Rename(newFileName);
    // Sent after the base class has renamed the document, so listeners already read the new name.
    SendProjectGroupChanged(TGroupChange::Root);
}

bool SaveFilesInNoProject() {
    for (const auto& module : ModuleSnapshot()) {
        // Saving can close modules, so each is tested for being still there. Projects and groups
        // are left to their own saving.
        if (!module || module->GetIsProject() || module->GetIsProjectGroup())
            continue;
        const bool inProject = std::ranges::any_of(GetProjectList(), [&](TDocModule* owner) {
            auto project = Supports<ICustomProject>(owner);
            return project && project->GetIsValid() && project->FileInProject(module->GetFileName());
        });
        // A file that a valid open project lists is left to that project. False as soon as one
        // save answers false, with the remaining files untouched.
        if (!inProject && !module->Save(false, false))
            return false;
    }
    return true;
}

}  // namespace tavrin
