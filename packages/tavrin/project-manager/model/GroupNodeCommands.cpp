/*
 * Carries out the user's actions on the project group and on selected nodes. Menus are gathered
 * from the nodes or from a supervisor above them, chosen verbs come to CommandHandler, and keys
 * become edit commands for a supervisor willing to take them. Adding and removing projects first
 * goes through ChangeProjectsThen, and removal from the group also through CloseOnceSaved, so
 * either may finish after the method that began it has returned. The removal callbacks therefore
 * look again before acting.
 */
#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/project-manager/menus/LocalMenus.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/menus/ProjectMenuManager.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/GroupNode.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/project-manager/version-control/VersionControl.h"
#include "tavrin/projects/documents/OpenCommands.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/CodeIProjectGroup.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "ui/Dialogs.h"
#include "ui/Keys.h"

namespace tavrin {
namespace {

constexpr char GroupKind[] = "ProjectGroupContainer";

/// Once projects may be added (a build stopped, the programs being debugged ended, the user asked about either), has
/// the next one join the group and goes on with `add`, the window going on meanwhile.
void AddProjectThen(std::function<void()> add) {
    static const bool waiter = false;
    ChangeProjectsThen(
        [add = std::move(add)] {
            // Set just before `add` runs rather than when the command is given, so the mode is not
            // left standing while a build or a debugged program is being stopped.
            MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::AddToGroup);
            add();
        },
        &waiter);
}

/// Keeps those of the commands that suit several nodes, and that the other node has too.
void KeepCommonMenus(TOTALocalMenus& menus, const TOTALocalMenus& others) {
    // Entries are matched by verb, not by identity. From the verbs A, B and C, where B does not
    // suit several nodes, against a list with A and B, A alone is left.
    std::erase_if(menus, [&](const Ref<IOTALocalMenu>& menu) {
        auto command = Supports<IOTAProjectManagerMenu>(menu);
        return !command || !command->GetIsMultiSelectable() ||
               std::ranges::none_of(others, [&](const auto& other) { return other->GetVerb() == menu->GetVerb(); });
    });
}

// Answers null when nobody takes the command. Without `bubble` the node itself is the one
// candidate and may be no supervisor at all, hence the test for null. CanHandleCommand is given
// the selected node even when a supervisor above it is asked.
Ref<IItemSupervisor> FindSupervisor(TProjectEditCommand command, const Ref<IInterface>& node, bool several,
                                    bool bubble) {
    for (const auto& supervisor :
         bubble ? FindAllUpwards<IItemSupervisor>(node) : std::vector{Supports<IItemSupervisor>(node)})
        if (supervisor && supervisor->CanHandleCommand(command, node, several))
            return supervisor;
    return nullptr;
}

}  // namespace

// The group's commands

void TProjectManager::ViewAddTarget() {
    AddProjectThen([] { ShowNewProjectItems(); });
}

// True only if the project is gone by the time this returns. False covers a refusal, a node
// without a project and a removal that is still waiting, so a caller must not take it to mean that
// the project stays.
bool TProjectManager::ViewRemoveTarget(const Ref<IInterface>& node, bool confirm) {
    // Weak, since the removal may free the project while this method still runs; the result is
    // read from whether it has gone.
    TWeak project = ProjectFromContainer(node);
    if (IsUnboundProject(project.Get())) {
        FRoot->RemoveProject(node);
        return !project;
    }
    if (!project)
        return false;
    // Once a build has stopped and the programs being debugged have ended, if the user agrees to either: at once when
    // none runs, and otherwise from the event loop, the window going on meanwhile.
    static const bool waiter = false;
    // Tells a callback run inside ChangeProjectsThen from a later one. At once, `*asking` is still
    // true, so `now` is set and the method goes on below. Later, `*asking` is false and `now` no
    // longer exists, so the callback must not touch it and starts the whole removal again with the
    // same node.
    bool now = false;
    const auto asking = std::make_shared<bool>(true);
    ChangeProjectsThen(
        [&now, asking, node, confirm] {
            if (*asking)
                now = true;
            else if (ProjectManager)
                ProjectManager->ViewRemoveTarget(node, confirm);
        },
        &waiter);
    *asking = false;
    if (!now)
        return false;
    const std::string name = ExtractFileName(project->GetFileName());
    if (confirm && !Confirm(Format("Are you sure you want to remove %s from the project group?", name)))
        return false;
    // Its files close once their saves have reached the disk, the window going on meanwhile.
    CloseOnceSaved([project] { return project && project->Save(false, false); },
                   [project, source = project->GetProjectGroupSourceName()] {
                       // The project may have gone while its saves were under way; its source
                       // name, taken beforehand, must then not be used.
                       if (project)
                           MainProjectGroup().RemoveTarget(source);
                   });
    return !project;
}

void TProjectManager::ViewActivateTarget(const Ref<IInterface>& node) {
    if (auto project = FindUpwards<IProjectContainer>(node))
        project->OpenItem();
}

// The verb goes to version control first, and the result is true even for a verb not listed here
// or a rename without a handler.
bool TProjectManager::CommandHandler(std::string_view verb, bool) {
    TProjectGroupWrapper& group = MainProjectGroup();
    HandleVersionControl(verb, Supports<IOTAProject>(group.GetProjectGroup()));
    if (verb == "AddNewProject")
        ViewAddTarget();
    else if (verb == "AddExistingProject")
        AddProjectThen([] { ProjectOpenDialog(); });
    else if (verb == "SaveGroup" || verb == "SaveGroupAs")
        group.Save(verb == "SaveGroupAs", true);
    else if (verb == "RenameGroup" && FOnRename)
        FOnRename();
    else if (verb == "CompileAll")
        CompileGroupProjects(TCompileMode::Make, true);
    else if (verb == "BuildAll")
        CompileGroupProjects(TCompileMode::Build, true);
    else if (verb == "CleanAll")
        CompileGroupProjects(TCompileMode::Clean, true);
    return true;
}

void TProjectManager::GetProjectManagerMenus(TOTALocalMenus& menus, bool) {
    const TProjectGroupWrapper& group = MainProjectGroup();
    const bool idle = !ProjectsAreBusy();
    if (group.GetItemCount() > 1)
        for (const auto& command : {PMMCompileAll, PMMBuildAll, PMMCleanAll})
            AddMenu(menus, command, idle);
    AddSeparator(menus, 3000000);
    AddMenu(menus, PMMCreateNewTarget, idle);
    AddMenu(menus, PMMAddNewTarget, idle);
    AddSeparator(menus, 5000000);
    AddMenu(menus, PMMSaveGroup, group.GetModified());
    AddMenu(menus, PMMSaveGroupAs, group.HasProjectGroup() && idle);
    AddMenu(menus, PMMRenameGroup, CanInplaceRename() && idle);
    if (FileExists(group.GetFileName())) {
        AddSeparator(menus, 2000000);
        menus.push_back(PMMExplore);
    }
    // Runs last, so that the creators get the finished list to change.
    if (const auto creators = Service<TProjectMenuManager>())
        creators->ModifyMenu(Supports<IOTAProject>(group.GetProjectGroup()), menus,
                             {"BaseContainer", GetPathName(), GroupKind}, true);
}

// A group among the files wins and the rest is left alone: of a project, a group and another
// project, just the group is opened. With several groups the first counts. Without one, the
// project files are opened in the order given and other files are ignored.
void TProjectManager::DropFiles(const TStrings& files) {
    auto isGroup = [](const std::string& file) { return IsProjectGroupFileExt(ExtractFileExt(file)); };
    if (auto group = std::ranges::find_if(files, isGroup); group != files.end()) {
        CallDefaultOpenProc(*group, true);
        return;
    }
    for (const auto& file : files)
        if (IsProjectFileExt(ExtractFileExt(file)))
            CallDefaultOpenProc(file, false);
}

// The user's actions on any node

void TProjectManager::HandlePopup(TMenu& menu, const Ref<IInterface>& node) {
    if (auto supervisor = FindUpwards<IItemSupervisor>(node))
        supervisor->GetLocalCommands(menu, node, {node});
    else
        AddStandardCommands(menu, node);
}

// Asks the creators twice, by the kind of node and by the group's file name, the latter only if
// there is a group to name.
void TProjectManager::AddStandardCommands(TMenu& menu, const Ref<IInterface>& node) {
    TOTALocalMenus menus;
    GetProjectManagerMenus(menus, false);
    CreateProjectManagerMenu(menu, std::move(menus), {this});
    const auto creators = Service<TProjectMenuManager>();
    if (!creators)
        return;
    creators->ModifyCustomMenu(menu, nullptr, GroupKind, node);
    if (MainProjectGroup().HasProjectGroup())
        creators->ModifyCustomMenu(menu, nullptr, MainProjectGroup().GetFileName(), node);
}

void TProjectManager::HandleMultiSelectPopup(TMenu& menu, const TInterfaceArray& selection) {
    std::optional<TOTALocalMenus> common;
    for (const auto& node : selection) {
        auto source = Supports<IProjectManagerMenuItemList>(node);
        if (!source)
            continue;
        TOTALocalMenus menus = source->GetProjectManagerMenuList(selection);
        if (!common)
            common = menus;
        // The first list is compared with itself as well, which drops its entries that do not suit
        // several nodes.
        KeepCommonMenus(*common, menus);
        // Later nodes can only remove entries, so an empty list ends the search without a menu.
        if (common->empty())
            return;
    }
    if (common)
        CreateProjectManagerMenu(menu, std::move(*common), selection);
}

void TProjectManager::HandleDblClick(const Ref<IInterface>& node) {
    if (auto item = Supports<ICustomProjectItemContainer>(node))
        item->OpenItem();
}

void TProjectManager::HandleKeypress(int key, const TInterfaceArray& selection) {
    if (selection.empty())
        return;
    // Insert may be taken up by a supervisor above the node, but Delete is offered to the node
    // alone, so a refused deletion does not climb to its parent.
    if (key == vkReturn)
        for (const auto& node : selection)
            HandleDblClick(node);
    else if (key == vkInsert)
        HandleCommand(TProjectEditCommand::Add, selection, true);
    else if (key == vkDelete)
        HandleCommand(TProjectEditCommand::Delete, selection, false);
}

void TProjectManager::HandleCommand(TProjectEditCommand command, const TInterfaceArray& selection, bool bubble) {
    const bool several = selection.size() > 1;
    auto run = [&] {
        TProjectManagerUpdate update;
        for (const auto& node : selection)
            if (auto supervisor = FindSupervisor(command, node, several, bubble))
                supervisor->HandleCommand(command, node, several);
    };
    // A single node skips the batch hooks. Past this line the selection has at least two nodes, so
    // `front` is valid.
    if (!several)
        return run();
    // The batch is tied to the parent of the first selected node, whatever parents the others
    // have.
    RunBatch(
        As<IGraphLocation>(selection.front())->GetParent(),
        [&](IPrepareForBatchedCommands& above) { return above.BeforeProjectEditCommands(command, selection); }, run,
        [&](IPrepareForBatchedCommands& above) { above.AfterProjectEditCommands(command, selection); });
}

}  // namespace tavrin
