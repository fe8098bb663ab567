#include <algorithm>

#include "base/Files.h"
#include "base/Scope.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/project-manager/dialogs/ProjectDependencyForm.h"
#include "tavrin/project-manager/menus/LocalMenus.h"
#include "tavrin/project-manager/menus/ProjectManagerMenus.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/project-manager/version-control/VersionControl.h"
#include "tavrin/projects/code/ProjectUpdaters.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

template <class T>
using TVerbTable = std::map<std::string_view, T>;

template <class T>
std::optional<T> Lookup(const TVerbTable<T>& table, std::string_view verb) {
    auto found = table.find(verb);
    return found == table.end() ? std::nullopt : std::optional(found->second);
}

const TVerbTable<TCompileMode> CompileVerbs = {
    {"Make", TCompileMode::Make},
    {"Build", TCompileMode::Build},
    {"Clean", TCompileMode::Clean},
    {"Link", TCompileMode::Link},
};

const TVerbTable<TCompileMode> FromHereVerbs = {
    {"CompileFromHere", TCompileMode::Make},
    {"BuildFromHere", TCompileMode::Build},
    {"CleanFromHere", TCompileMode::Clean},
};

const TVerbTable<TSortType> SortVerbs = {
    {"SortName", TSortType::Name},
    {"SortModified", TSortType::Modified},
    {"SortType", TSortType::Type},
    {"SortPath", TSortType::Path},
};

/// Asked once for several nodes.
const TVerbTable<std::string_view> BatchQuestions = {
    {"RemoveProjectsFromGroup", "Remove selected projects from project group?"},
    {"Delete", "Delete selected items?"},
    {"RemoveLocalOpts", "Remove all local options?"},
};

std::string VerbOf(const TOTAMenuContexts& contexts) {
    return contexts.empty() ? "" : contexts.front()->GetVerb();
}

/// Nothing for a project without a source to show.
Ref<IViewProjectSource> SourceOf(const Ref<ICustomProjectGroupProject>& project) {
    auto source = Supports<IViewProjectSource>(project);
    return source && source->HasSource() ? source : nullptr;
}

}  // namespace

// Verbs

bool TStdProjectContainer::CommandHandler(std::string_view verb, bool multiSelect) {
    HandleVersionControl(verb, Supports<IOTAProject>(FProject));
    TProjectGroupWrapper& group = MainProjectGroup();
    if (auto mode = Lookup(CompileVerbs, verb))
        CompileProjectArray({As<ICustomProject>(GetProjectGroupProject())}, *mode, !multiSelect, true, false);
    else if (auto fromHere = Lookup(FromHereVerbs, verb))
        CompileGroupProjects(*fromHere, true, &ProjectDocument());
    else if (auto type = Lookup(SortVerbs, verb))
        Sort(*type);
    else if (verb == "SortAuto")
        ToggleAutoSort();
    else if (verb == "Open" || verb == "Activate")
        OpenItem();
    else if (verb == "Close")
        CloseItem();
    else if (verb == "Add")
        AddToProject();
    else if (verb == "RemoveFile") {
        const TScopedValue alone(RemovalsLeaveSavesOnTheirWay, true);
        GetProjectGroupProject()->RemoveFromProject();
    } else if (verb == "Save" || verb == "SaveAs")
        SaveProjectItem(GetProjectGroupProject(), {}, verb == "SaveAs");
    else if (verb == "Options")
        GetProjectGroupProject()->EditProjectOptions({}, {});
    else if (verb == "Dependencies")
        EditDependencies(As<ICustomProject>(GetProjectGroupProject()));
    else if (verb == "ViewSource" && SourceOf(GetProjectGroupProject()))
        SourceOf(FProject)->ViewSource();
    else if (verb == "Rename" && FOnRename)
        FOnRename();
    else if (verb == "RemoveProjectsFromGroup")
        ProjectManager->ViewRemoveTarget(this, false);
    else if (verb == "BuildSooner")
        group.PromoteProject(&ProjectDocument());
    else if (verb == "BuildLater")
        group.DemoteProject(&ProjectDocument());
    return true;
}

void TStdProjectContainer::AddToProject() {
    MainProjectGroup().SaveActiveProject(ProjectDocument());
    TFinally restore([] { MainProjectGroup().RestoreActiveProject(); });
    GetProject()->AddToProject();
}

void TStdProjectContainer::AddProjectFiles(const TStrings& files) {
    GetProject()->AddFilesToProject(files);
}

bool TStdProjectContainer::CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>&, bool multiSelect) {
    return command == TProjectEditCommand::Delete || !multiSelect;
}

void TStdProjectContainer::HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) {
    if (command == TProjectEditCommand::Add)
        AddToProject();
    else
        ProjectManager->ViewRemoveTarget(node, !multiSelect);
}

void TStdProjectContainer::Sort(TSortType type) {
    if (type == TSortType::Path && CurrentViewStyle() != TProjectManagerViewStyle::List)
        type = TSortType::Name;
    auto order = SortOrderOf(GetProject());
    if (!order)
        return;
    TProjectManagerUpdate update;
    const TSortType previous = order->GetSortType();
    order->SetSortType(type);
    ResortTree();
    FModelContainer->StructureChanged();
    Service<IOTAProjectFileStorage>()->AddNewSection(As<IOTAModule>(FProject), SortOrderSection, true);
    if (!order->GetAutoSort())
        order->SetSortType(previous);
}

void TStdProjectContainer::ToggleAutoSort() {
    if (auto order = SortOrderOf(GetProject()))
        order->SetAutoSort(!order->GetAutoSort());
}

// Commands on several nodes

void TStdProjectContainer::BeginSourceUpdate() {
    FBatchUpdater = Supports<IProjectUpdater>(FProject);
    if (FBatchUpdater)
        FBatchUpdater->BeginUpdate();
}

void TStdProjectContainer::EndSourceUpdate() {
    if (auto updater = std::exchange(FBatchUpdater, nullptr))
        updater->EndUpdate();
}

bool TStdProjectContainer::BeforeLocalCommands(const TOTAMenuContexts& contexts) {
    const std::string verb = VerbOf(contexts);
    if (auto question = Lookup(BatchQuestions, verb))
        return Confirm(*question);
    if (verb == "Open")
        BeginBatchOpenClose();
    else if (verb == "RemoveFile" || verb == "RemoveItem")
        BeginSourceUpdate();
    else if (verb == "Make")
        LineBufferList().BuildGroup().Clear();
    return true;
}

void TStdProjectContainer::AfterLocalCommands(const TOTAMenuContexts& contexts) {
    if (VerbOf(contexts) == "Open")
        EndBatchOpenClose();
    EndSourceUpdate();
}

bool TStdProjectContainer::BeforeProjectEditCommands(TProjectEditCommand command, const TInterfaceArray& selection) {
    if (command == TProjectEditCommand::Add)
        return true;
    if (!ConfirmRemoveItems(selection))
        return false;
    BeginSourceUpdate();
    return true;
}

void TStdProjectContainer::AfterProjectEditCommands(TProjectEditCommand, const TInterfaceArray&) {
    EndSourceUpdate();
}

// Its menu

void TStdProjectContainer::AddBuildMenus(TOTALocalMenus& menus) {
    const bool idle = !ProjectsAreBusy(), several = MainProjectGroup().GetItemCount() > 1;
    TBaseProject& project = ProjectDocument();
    AddMenu(menus, PMMMake, idle);
    AddMenu(menus, PMMBuild, idle);
    if (project.GetSupportMSBuild())
        AddMenu(menus, PMMClean, idle);
    for (const auto& command : {PMMFromHere, PMMCompileFromHere, PMMBuildFromHere, PMMCleanFromHere})
        AddMenu(menus, command, several && idle);
    AddSeparator(menus, 1006000);
    for (const auto& command : {PMMRun, PMMRunWithoutDebugging})
        AddMenu(menus, command, idle && !project.GetProjectState().Has(TProjectState::Debugging));
    AddSeparator(menus, 1010000);
    AddMenu(menus, PMMBuildSooner, several);
    AddMenu(menus, PMMBuildLater, several);
}

void TStdProjectContainer::AddFileMenus(TOTALocalMenus& menus, std::initializer_list<Ref<IOTALocalMenu>> adds,
                                        bool multiSelect, bool inGroup) {
    AddSeparator(menus, 2000000);
    if (FileExists(FFileName))
        menus.push_back(PMMExplore);
    AddSeparator(menus, 3000000);
    menus.insert(menus.end(), adds);
    AddSeparator(menus, 4000000);
    if (!multiSelect)
        menus.push_back(PMMRemoveFile);
    if (inGroup)
        menus.push_back(PMMRemoveProjectsFromGroup);
    AddSeparator(menus, 5000000);
    menus.insert(menus.end(), {PMMSave, PMMSaveAs});
    if (FParentAllowsInPlaceRename && CanInplaceRename())
        menus.push_back(PMMRename);
}

void TStdProjectContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) {
    AddBuildMenus(menus);
    const bool inGroup = MainProjectGroup().IsProjectInProjectGroup(FProject->GetProjectGroupSourceName());
    AddFileMenus(menus, {PMMAdd, PMMNewMenu}, multiSelect, inGroup);
    AddSeparator(menus, 8000000);
    AddMenu(menus, PMMActivate, !IsActive());
    if (SourceOf(FProject))
        menus.push_back(PMMViewSource);
    AddMenu(menus, PMMDependencies, inGroup && MainProjectGroup().GetItemCount() > 1);
    AddSeparator(menus, 10000000);
    menus.push_back(PMMOptions);
    CommonProjectSortMenus(menus, FProject);
}

void TStdProjectContainer::GetLocalCommands(TMenu& menu, const Ref<IInterface>& node,
                                            const TInterfaceArray& selection) {
    TStdFileContainer::GetLocalCommands(menu, node, selection);
    if (TIDEMenuItem* item = FindLocalCommand(PMMNewMenu->GetCaption(), menu)) {
        AddNewMenuItems(item->SubMenu());
        item->setVisible(!item->SubMenu().isEmpty());
    }
}

void TStdProjectContainer::AddNewMenuItems(TMenu& menu) {
    FillNewItemsMenu(this, menu, {}, {});
}

void TStdProjectContainer::NotifyMenuCreation(TStrings& idents) {
    TStdFileContainer::NotifyMenuCreation(idents);
    idents.push_back("ProjectContainer");
}

void TStdProjectContainer::GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) {
    AddToolsMenu(menu, anchor);
    for (const auto& category : GetCategories())
        category->GetParentLocalCommands(menu, node);
    ModifyCustomMenu(menu, anchor, node, {"ProjectContainer", FIdent});
}

}  // namespace tavrin
