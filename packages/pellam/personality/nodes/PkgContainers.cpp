/*
 * Shows a package project in the project manager as a node with two categories, and runs the
 * commands chosen on it. Menu choices arrive at the node as verbs or edit commands; the adding
 * ones all end in ProcessAddCommand, which makes this package the active project while the package
 * does the work. The categories hold no items' logic of their own beyond deciding which items are
 * theirs: "Requires" claims by type, and "Contains" takes what is left. The menu objects are
 * shared by all nodes, so a node sets their enabled state each time it builds its menu.
 * PMMUninstall works apart from the node, on the selected contexts.
 */
#include "pellam/personality/nodes/PkgContainers.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "pellam/personality/nodes/PkgEditors.h"
#include "pellam/personality/project/PackageState.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/menus/LocalMenus.h"
#include "tavrin/project-manager/menus/ProjectMenuManager.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/repository/new-menu/ProjNewMenu.h"
#include "plugin-api/Projects.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

// Null when there is no project, when no document is open under its file name, or when that
// document is not a project.
TBaseProject* ProjectDocumentOf(const Ref<ICustomProjectGroupProject>& project) {
    return project ? dynamic_cast<TBaseProject*>(FindDocModule(project->GetProjectFileName())) : nullptr;
}

void SetEnabled(const TMenuObject& menu, bool enabled) {
    menu->SetEnabled(enabled);
}

}  // namespace

TPackageCreateMode PackageCreateMode = TPackageCreateMode::Default;

// Since the old mode is returned, a caller can put it back when its own work is done.
TPackageCreateMode SetPackageCreateMode(TPackageCreateMode mode) {
    return std::exchange(PackageCreateMode, mode);
}

// Kept in a variable so that another factory can be assigned; callers go through it rather than
// constructing the node themselves.
TPackageProjectContainerFactory StdPackageProjectContainerClass = [](const Ref<IModelContainer>& model,
                                                                     const std::string& projectName) {
    return Ref<ICustomProjectContainer>(New<TStdPackageProjectContainer>(model, projectName));
};

// The package

TStdPackageProjectContainer::TStdPackageProjectContainer(const Ref<IModelContainer>& model,
                                                         const std::string& projectName)
    : TStdSarvikProjectContainer(model, projectName) {
    FImageIndex = piPackageProject;
}

// The inherited step runs first. Both categories then receive this node as their parent and
// FProject as it stands at this moment.
void TStdPackageProjectContainer::AfterConstruction() {
    TStdSarvikProjectContainer::AfterConstruction();
    const Ref<IModelContainer> model = GetModelContainer();
    AddContainerCategory(New<TStdPackageContainsCategory>(model, FProject, this));
    AddContainerCategory(New<TStdPackageRequiresCategory>(model, FProject, this));
}

// Worked out on each call, so the icon follows the state of the package: a design package gets one
// of two icons depending on whether it is installed, and everything else, including a project
// without IPackageProjectIntf, gets the plain one. Whether the row is expanded makes no
// difference.
int TStdPackageProjectContainer::GetIndex(bool) {
    const auto package = Supports<IPackageProjectIntf>(FProject);
    if (!package || !package->IsDesignPackage())
        return piPackageProject;
    return package->IsInstalled() ? piDesignPackageInst : piDesignPackage;
}

Ref<IGraphLocation> TStdPackageProjectContainer::GetGraphParent(TUsesFormType formType,
                                                                std::string_view containerId) {
    return GetItemGraphParent(formType, containerId);
}

// Answers true even when there is no project to close.
bool TStdPackageProjectContainer::CloseItem() {
    if (FProject)
        FProject->CloseProject();
    return true;
}

// An item is matched by its file name; one that has no file interface, or whose file name is
// empty, is matched by its ident instead.
bool TStdPackageProjectContainer::CanRemoveItem(const TItemContainer& item, std::string_view fileName) {
    const auto file = Supports<ICustomProjectFileItemContainer>(item);
    const std::string name = file && !file->GetFileName().empty() ? file->GetFileName() : item->GetIdent();
    return SameFileName(name, fileName);
}

// True means that the verb was recognised, not that it had an effect: "Install" on a project
// without IProjectInstaller does nothing and still answers true. Other verbs go to the inherited
// handler.
bool TStdPackageProjectContainer::CommandHandler(std::string_view verb, bool multiSelect) {
    if (verb == "Install")
        Install();
    else if (verb == "AddToProjectGroup")
        AddToProjectGroup();
    else if (verb == "Add" || verb == "AddComponent" || verb == "AddReference")
        ProcessAddCommand(verb);
    else
        return TStdSarvikProjectContainer::CommandHandler(verb, multiSelect);
    return true;
}

void TStdPackageProjectContainer::Install() {
    const auto installer = Supports<IProjectInstaller>(FProject);
    if (!installer)
        return;
    // Background compiling stays off for the whole installation. The guard turns it on again
    // however the function is left, also by an exception.
    DisableBackgroundCompiling();
    TFinally enable([] { EnableBackgroundCompiling(); });
    installer->InstallPackage();
}

void TStdPackageProjectContainer::AddToProjectGroup() {
    if (!FProject)
        return;
    // Both create modes are set before the document is looked up.
    TProjectGroupWrapper& group = MainProjectGroup();
    group.SetProjectCreateMode(TProjectCreateMode::AddToGroup);
    SetPackageCreateMode(TPackageCreateMode::Default);
    TBaseProject* project = ProjectDocumentOf(FProject);
    // Only an open project document can move, and only when there is a group to receive it.
    if (!project || !project->GetIsProject() || !group.HasProjectGroup())
        return;
    // It stood outside the group until now; the tree moves its row into the group.
    group.RemoveUnboundProject(*project);
    FProject->AddToProjectGroup(group.GetProjectGroup());
}

// A single "Add" on the package row means a unit to contain. The "Requires" category handles its
// own Add and sends "AddReference" instead, so the same command adds different things depending on
// the row.
void TStdPackageProjectContainer::HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node,
                                                bool multiSelect) {
    if (command == TProjectEditCommand::Add && !multiSelect)
        ProcessAddCommand("Add");
    else
        TStdSarvikProjectContainer::HandleCommand(command, node, multiSelect);
}

void TStdPackageProjectContainer::ProcessAddCommand(std::string_view verb) {
    const auto package = Supports<IPackageProject>(FProject);
    if (!package)
        return;
    ValidateProject(true);
    // The active project is saved before the guard exists, so the guard never restores something
    // that was not saved. It runs after the chosen Add method returns or throws.
    MainProjectGroup().SaveActiveProject(ProjectDocument());
    TFinally restore([] { MainProjectGroup().RestoreActiveProject(); });
    if (verb == "Add") {
        ValidateProject(true);
        package->AddContains();
    } else if (verb == "AddComponent") {
        package->AddComponent();
    } else if (verb == "AddReference") {
        package->AddRequires();
    }
}

// The list is built first and the shared menu objects are enabled or disabled afterwards. What
// appears depends on the kind of package, on whether the model container is the project manager,
// and on how many items the group has.
void TStdPackageProjectContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) {
    ValidateProject(false);
    TProjectGroupWrapper& group = MainProjectGroup();
    // With one item in the group, 1 > 1 is false, so the commands that concern the order of
    // projects or their relations have nothing to work on.
    const bool idle = !GetBackgroundCompileActive(), several = group.GetItemCount() > 1;
    const auto package = Supports<IPackageProjectIntf>(FProject);
    const bool inGroup = group.IsProjectInProjectGroup(FProject->GetProjectGroupSourceName());

    menus.insert(menus.end(), {PMMCompile, PMMBuild});
    AddSeparator(menus, 1006000);
    menus.insert(menus.end(), {PMMRun, PMMRunWithoutDebugging});
    AddSeparator(menus, 1007000);
    // Install is listed for every design package, installed or not; Uninstall joins it only when
    // the package is installed and the command object exists.
    if (package && package->IsDesignPackage()) {
        menus.push_back(PMMInstall);
        if (package->IsInstalled() && PMMUninstall)
            menus.push_back(PMMUninstall);
    }
    AddFileMenus(menus, {PMMAdd, PMMAddComponent, PMMNewMenu, PMMAddReference}, multiSelect, inGroup);
    // Clean, Activate and Dependencies are listed only in the project manager itself; another
    // model container gets just the source and the options here.
    if (Supports<IProjectManager>(GetModelContainer())) {
        if (ProjectDocument().GetSupportMSBuild())
            menus.push_back(PMMClean);
        AddSeparator(menus, 8000000);
        TBaseProject* active = group.GetActiveProjectObject();
        // Activate makes sense when no project is active or the active one has another file name
        // than this node.
        AddMenu(menus, PMMActivate, !active || !SameFileName(active->GetFileName(), FFileName));
        menus.push_back(PMMViewSource);
        AddMenu(menus, PMMDependencies, inGroup && group.HasProjectGroup() && several);
        AddSeparator(menus, 10000000);
        menus.push_back(PMMOptions);
    } else {
        menus.push_back(PMMViewSource);
        AddSeparator(menus, 10000000);
        menus.push_back(PMMOptions);
    }
    for (const auto& command : {PMMFromHere, PMMCompileFromHere, PMMBuildFromHere, PMMCleanFromHere})
        menus.push_back(command);
    // PMMFromHere is listed above but left out here; only the three commands that build need
    // several projects and no background compile.
    for (const auto& command : {PMMCompileFromHere, PMMBuildFromHere, PMMCleanFromHere})
        SetEnabled(command, several && idle);
    // These are shared with every other node, which sets them as it needs them.
    for (const auto& command : {PMMBuild, PMMCompile, PMMMake, PMMClean, PMMInstall})
        SetEnabled(command, idle);
    // Checked apart from the loop above, because SetEnabled dereferences its menu object and this
    // one may be empty.
    if (PMMUninstall)
        PMMUninstall->SetEnabled(idle);
    // Running is ruled out by a background compile and also by a debugging session of this
    // project.
    const bool canRun = idle && !ProjectDocument().GetProjectState().Has(TProjectState::Debugging);
    SetEnabled(PMMRun, canRun);
    SetEnabled(PMMRunWithoutDebugging, canRun);
    AddSeparator(menus, 1010000);
    AddMenu(menus, PMMBuildSooner, several);
    AddMenu(menus, PMMBuildLater, several);
    CommonProjectSortMenus(menus, FProject);
}

// Its categories

TStdPackageContainsCategory::TStdPackageContainsCategory(const Ref<IModelContainer>& model,
                                                         const Ref<ICustomProjectGroupProject>& project,
                                                         const Ref<IGraphLocation>& parent)
    : TStdContainerCategory({.Model = model, .Project = project, .Parent = parent, .Ident = sContainsCategory, .DisplayName = sContainsCategory}, "") {
    FExpand = true;
    // This category accepts drops; the constructor of "Requires" does not set the flag.
    FContainerFlags.Set(TContainerFlag::DropTarget);
}

// Defined by exclusion: an item belongs here when no sibling category claims it. For
// PackageImport, "Requires" answers true, so this answers false. A new category that claims items
// takes them away from here without a change to this method. With no parent that has categories,
// everything belongs here.
bool TStdPackageContainsCategory::BelongsInCategory(TUsesFormType formType, std::string_view containerId) {
    const auto project = Supports<IProjectCategories>(GetParent());
    if (!project)
        return true;
    return std::ranges::none_of(project->GetCategories(), [&](const Ref<IContainerCategory>& category) {
        // The category must skip itself; otherwise the question would come back to this method
        // without end.
        return category.Get() != static_cast<IContainerCategory*>(this) &&
               category->BelongsInCategory(formType, containerId);
    });
}

void TStdPackageContainsCategory::GetProjectManagerMenus(TOTALocalMenus& menus, bool) {
    menus.insert(menus.end(), {PMMAdd, PMMNewMenu, PMMRemoveFile});
}

void TStdPackageContainsCategory::GetLocalCommands(TMenu& menu, const Ref<IInterface>& node,
                                                   const TInterfaceArray& selection) {
    TStdContainerCategory::GetLocalCommands(menu, node, selection);
    // The item is found by its caption, so the inherited call above must have filled the menu
    // first. When it is not there, nothing more is done.
    TIDEMenuItem* item = FindLocalCommand(PMMNewMenu->GetCaption(), menu);
    if (const auto project = item ? Supports<IProjectContainer>(GetParent()) : nullptr) {
        AddNewMenuItems(project, item->SubMenu());
        // A submenu that received no entries is hidden rather than shown empty.
        item->setVisible(!item->SubMenu().isEmpty());
    }
}

// The ident added here is the same one that GetCustomCommands passes to ModifyCustomMenu; keep the
// two equal.
void TStdPackageContainsCategory::NotifyMenuCreation(TStrings& idents) {
    TStdContainerCategory::NotifyMenuCreation(idents);
    idents.push_back(sContainsCategory);
}

void TStdPackageContainsCategory::GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) {
    AddToolsMenu(menu, anchor);
    ModifyCustomMenu(menu, anchor, node, {sContainsCategory});
}

TStdPackageRequiresCategory::TStdPackageRequiresCategory(const Ref<IModelContainer>& model,
                                                         const Ref<ICustomProjectGroupProject>& project,
                                                         const Ref<IGraphLocation>& parent)
    : TStdContainerCategory({.Model = model, .Project = project, .Parent = parent, .Ident = sRequiresCategory, .DisplayName = sRequiresCategory}, "") {}

// Decides before an item exists, from its form type or from the container registered under the id.
bool TStdPackageRequiresCategory::BelongsInCategory(TUsesFormType formType, std::string_view containerId) {
    return formType == TUsesFormType::PackageImport ||
           Supports<IRequiresItem>(ContainerManager().GetContainer(containerId)) != nullptr;
}

// Decides for an existing item. Its build tool is asked first, then the item itself, and last the
// inherited rule.
bool TStdPackageRequiresCategory::BelongsInCategory(const TItemContainer& item) {
    if (const auto tool = Supports<IBuildToolGetter>(item); tool && Supports<IRequiresItem>(tool->GetBuildTool()))
        return true;
    return Supports<IRequiresItem>(item) || TStdContainerCategory::BelongsInCategory(item);
}

void TStdPackageRequiresCategory::GetProjectManagerMenus(TOTALocalMenus& menus, bool) {
    menus.insert(menus.end(), {PMMAddReference, PMMRemoveFile});
}

// Must agree with HandleCommand below, which acts on Add alone.
bool TStdPackageRequiresCategory::CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>&,
                                                   bool multiSelect) {
    return command == TProjectEditCommand::Add && !multiSelect;
}

// Passed on to the parent as a verb, so it takes the path through CommandHandler and
// ProcessAddCommand to AddRequires, with the package active meanwhile.
void TStdPackageRequiresCategory::HandleCommand(TProjectEditCommand command, const Ref<IInterface>&,
                                                bool multiSelect) {
    if (command != TProjectEditCommand::Add)
        return;
    if (const auto package = Supports<ILocalCommandsHandler>(GetParent()))
        package->CommandHandler("AddReference", multiSelect);
}

void TStdPackageRequiresCategory::NotifyMenuCreation(TStrings& idents) {
    TStdContainerCategory::NotifyMenuCreation(idents);
    idents.push_back(sRequiresCategory);
}

void TStdPackageRequiresCategory::GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) {
    AddToolsMenu(menu, anchor);
    ModifyCustomMenu(menu, anchor, node, {sRequiresCategory});
}

// A package as one row

TUnboundPackageProjectContainer::TUnboundPackageProjectContainer(const Ref<IModelContainer>& model,
                                                                 const Ref<ICustomProjectGroupProject>& project)
    : TStdPackageProjectContainer(model, project->GetProjectGroupSourceName()) {
    // The base constructor gets only the file name; the project itself is set here directly.
    FProject = project;
}

// Uninstalling

Ref<TPMMUninstall> PMMUninstall;

// The position 1007020 comes after the 1007000 that GetProjectManagerMenus gives to the separator
// before Install.
void CreatePMMUninstall() {
    PMMUninstall = New<TPMMUninstall>(TMenuObjectInfo{
        .Caption = _slcUninstall, .Verb = "Uninstall", .Position = 1007020, .HelpContext = 5766});
}

void FreePMMUninstall() {
    PMMUninstall = nullptr;
}

namespace {

// With the description "Grid Controls" and the file "grids.qpk" the text is "Grid Controls" in
// quotes followed by (grids.qpk); without a description it is grids.qpk alone.
std::string DisplayText(const TDesignPackage& package) {
    const std::string file = ExtractFileName(package.FileName());
    const std::string description = package.GetDescription();
    return description.empty() ? file : Format("\"%s\" (%s)", description, file);
}

/// The design packages that the contexts' projects build, in the order of the selection.
std::vector<Ref<TDesignPackage>> SelectedPackages(const TOTAMenuContexts& contexts) {
    std::vector<Ref<TDesignPackage>> selected;
    for (const auto& context : contexts) {
        const auto menuContext = Supports<IOTAProjectMenuContext>(context);
        const auto project = menuContext ? Supports<ICustomProjectGroupProject>(menuContext->GetProject()) : nullptr;
        // Looked up by the file name of the project's target, without its folder. A context
        // without a project, or whose target is not among the packages, is left out silently.
        if (auto package = project ? Packages().FindPackage(ExtractFileName(project->GetTargetName())) : nullptr)
            selected.push_back(package);
    }
    return selected;
}

// The installer service does the work when there is one; otherwise a package is released directly,
// and only if it is installed.
void Uninstall(TDesignPackage& package) {
    if (const auto installer = Service<IDesignPackageInstaller>())
        installer->UninstallPackage(package.FileName());
    else if (package.GetInstalled())
        package.Release();
}

}  // namespace

// Collects the dependents, asks once, then uninstalls. Everything is gathered before anything is
// removed, so a refusal leaves all packages as they were.
void TPMMUninstall::Execute(const TOTAMenuContexts& contexts) {
    const std::vector<Ref<TDesignPackage>> selected = SelectedPackages(contexts);
    std::vector<Ref<TDesignPackage>> dependents;
    TStrings texts;
    // A dependent is listed once and never if it is selected itself. With A and B selected and C
    // needing both, C is added for A and skipped for B; if B needs A, B causes no question, as it
    // goes anyway.
    for (const auto& package : selected)
        for (const auto& other : Packages().Items())
            if (IndexText(other->Name(), package->RequiredBy()) >= 0 &&
                std::ranges::count(dependents, other) == 0 && std::ranges::count(selected, other) == 0) {
                dependents.push_back(other);
                texts.push_back(DisplayText(*other));
            }
    // Without dependents there is no question at all.
    if (!dependents.empty() && !Confirm(Format(sUninstallDependents, Join(texts, ", "))))
        return;
    // Those that need the selected ones go first, while what they need is still there.
    for (const auto& package : dependents)
        Uninstall(*package);
    for (const auto& package : selected)
        Uninstall(*package);
}

}  // namespace pellam
