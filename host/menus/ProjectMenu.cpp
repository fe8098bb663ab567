/*
 * Fills the Project menu in four runs of items: files of the project, projects of the group,
 * builds, and configuration. Handlers that work on a project ask MainProjectGroup for the active
 * one whenever they run, so no item keeps a project from the time the menu was built. Execute does
 * the work, Enabled decides whether it may be picked, and Update rewrites a caption that names the
 * project. Several Execute handlers use what they look up without testing it and so depend on the
 * matching Enabled.
 */
#include "base/Scope.h"
#include "host/MainForm.h"
#include "host/menus/Menus.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/project-manager/config-manager/ConfigMgr.h"
#include "tavrin/project-manager/dialogs/ProjectDependencyForm.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectTraits.h"
#include "tavrin/repository/templates/AddToRepository.h"

namespace host {
namespace {

using namespace tavrin;

/// Without a project, those that new projects start from.
void EditProjectOptions() {
    // The branch taken here has to match the one in CanEditProjectOptions, which vouches for the
    // object used: the project in the first case, DefaultProject in the second.
    if (TBaseProject* project = MainProjectGroup().GetActiveProjectObject())
        project->EditProjectOptions({}, {});
    else
        DefaultProject->EditDefaultOptions(sSarvikPersonality);
}

bool CanEditProjectOptions() {
    // An open project settles the answer alone. One that has options but is compiling in the
    // background gives true && !true, hence false, and the defaults below are not tried in its
    // place.
    if (const auto project = MainProjectGroup().GetActiveProject())
        return project->GetOptions() && !project->GetProjectState().Has(TProjectState::BackGroundCompiling);
    // DefaultProject can be null here, and EditProjectOptions calls it without a test of its own.
    return DefaultProject && DefaultProject->SupportsDefaultOptions(sSarvikPersonality);
}

// A dependency needs a second project to point at, so a group of one is refused. With two projects
// and the active one at index 1, 2 > 1 and 1 >= 0 hold, and the item is enabled unless projects
// are busy. An index below 0 means that the active project is not in this group.
bool CanEditDependencies() {
    const TProjectGroupWrapper& group = MainProjectGroup();
    return !ProjectsAreBusy() && group.GetItemCount() > 1 && group.GetProjectIndex(group.GetActiveProjectObject()) >= 0;
}

void AddGroupItems(TMainForm& form, TMenu& menu) {
    // Turns a command name into a handler. Only the pointer is captured, so the name must live as
    // long as the menu item, as a string literal does. ProjectManager is read at the click, not
    // here.
    const auto verb = [](const char* name) {
        return [name] { As<ILocalCommandsHandler>(ProjectManager)->CommandHandler(name, false); };
    };
    const auto idle = [] { return !ProjectsAreBusy(); };
    // Designated initializers must follow the order in which TActionInfo declares its fields; a
    // field moved out of order does not compile.
    form.AddCommand(menu, {.Name = "ProjectAddNewProject",
                           .Caption = "Add &New Project...",
                           .Icon = "project-development-new-template",
                           .Execute = verb("AddNewProject"),
                           .Enabled = idle});
    form.AddCommand(menu, {.Name = "ProjectAddExistingProject",
                           .Caption = "Add E&xisting Project...",
                           .Icon = "project-open",
                           .Execute = verb("AddExistingProject"),
                           .Enabled = idle});
    form.AddCommand(menu, {.Name = "ProjectDependencies",
                           .Caption = "&Dependencies...",
                           .Execute = [] { EditDependencies(MainProjectGroup().GetActiveProject()); },
                           .Enabled = CanEditDependencies});
}

/// Shows the name of the active project after its caption.
void AddBuildCommand(TMainForm& form, TMenu& menu, TCompileMode mode, TActionInfo command) {
    // Execute, Enabled and Update are overwritten here, so a caller's own values for them would be
    // lost. The mode is captured by value because this call has returned long before a click.
    command.Execute = [mode] { CompileActiveProject(mode, true); };
    command.Enabled = [] {
        return !BuildInProgress() && Supports<IProjectBuilder>(MainProjectGroup().GetActiveProject());
    };
    // Keeps a copy of the bare caption, taken before the move below. Each update starts from that
    // copy and not from the text on show, or names would pile up: "&Compile" with a module named
    // Project1 gives "&Compile Project1" however often it runs.
    command.Update = [verb = command.Caption](TAction& action) {
        TBaseProject* project = MainProjectGroup().GetActiveProjectObject();
        action.SetCaption(project ? verb + " " + EscapeHotkeys(project->GetModuleName()) : verb);
    };
    form.AddCommand(menu, std::move(command));
}

/// The active project's personality says what its last compile made.
Ref<IProjectCompileMenuItemTrait> InformationTrait() {
    const auto project = MainProjectGroup().GetActiveProject();
    const auto personalities = PersonalityServices();
    // Either may be missing, and both are used below.
    if (!project || !personalities)
        return nullptr;
    auto trait = personalities->FindTrait<IProjectCompileMenuItemTrait>(project->GetPersonality());
    // Callers get a trait only if it also accepts this project, so a non-null result is all that
    // they need to test.
    return trait && trait->CanCompile(project) ? trait : nullptr;
}

void AddInformationCommand(TMainForm& form, TMenu& menu) {
    form.AddCommand(menu, {.Name = "ProjectInformation",
                           .Caption = "&Information",
                           .Execute =
                               [] {
                                   // Looks the trait up afresh, since the active project may have
                                   // changed after Enabled was last asked.
                                   if (const auto trait = InformationTrait())
                                       trait->ShowProjectInformation(MainProjectGroup().GetActiveProject());
                               },
                           .Enabled = [] { return bool(InformationTrait()); },
                           .Update = [](TAction& action) {
                               TBaseProject* project = MainProjectGroup().GetActiveProjectObject();
                               action.SetCaption(project ? "&Information for " + EscapeHotkeys(project->GetModuleName())
                                                         : std::string("&Information"));
                           }});
}

// Unlike AddBuildCommand, this needs no active project: one project in the group is enough, and
// the caption stays as given.
void AddBuildAllCommand(TMainForm& form, TMenu& menu, TCompileMode mode, TActionInfo command) {
    command.Execute = [mode] { CompileGroupProjects(mode, true); };
    command.Enabled = [] { return !BuildInProgress() && MainProjectGroup().GetItemCount() > 0; };
    form.AddCommand(menu, std::move(command));
}

void AddBuildItems(TMainForm& form, TMenu& menu) {
    using enum TCompileMode;
    AddBuildCommand(form, menu, Make,
                    {.Name = "ProjectCompile", .Caption = "&Compile", .Shortcut = "Ctrl+F9", .Icon = "run-build"});
    AddBuildCommand(form, menu, Build,
                    {.Name = "ProjectBuild", .Caption = "&Build", .Shortcut = "Shift+F9", .Icon = "run-build-install"});
    AddBuildCommand(form, menu, Check, {.Name = "ProjectSyntax", .Caption = "&Syntax Check"});
    AddInformationCommand(form, menu);
    menu.AddSeparator("ProjectBuildAllSeparator");
    AddBuildAllCommand(form, menu, Make, {.Name = "ProjectCompileAll", .Caption = "Compile A&ll Projects"});
    AddBuildAllCommand(form, menu, Build, {.Name = "ProjectBuildAll", .Caption = "B&uild All Projects"});
}

// One answer serves both Add and Remove. While a build runs, or without a project, the project is
// not asked and a default TCanAddRemove is returned.
TCanAddRemove CanAddRemove() {
    const auto project = MainProjectGroup().GetActiveProject();
    return project && !BuildInProgress() ? project->CanAddRemoveModule() : TCanAddRemove{};
}

// The active project seen through interface I. View Source tests the result in Enabled and then
// uses it untested in Execute, so the two must ask for the same interface.
template <class I>
Ref<I> ActiveProjectAs() {
    return Supports<I>(MainProjectGroup().GetActiveProject());
}

void AddFileItems(TMainForm& form, TMenu& menu) {
    form.AddCommand(menu, {.Name = "ProjectAdd",
                           .Caption = "&Add to Project...",
                           .Shortcut = "Shift+F11",
                           .Icon = "list-add",
                           .Execute = [] { ActiveProjectAs<ICustomProjectGroupProject>()->AddToProject(); },
                           .Enabled = [] { return CanAddRemove().CanAdd; }});
    form.AddCommand(menu, {.Name = "ProjectRemove",
                           .Caption = "&Remove from Project...",
                           .Icon = "list-remove",
                           .Execute =
                               [] {
                                   // What it closes while a save is on its way goes once the save is there.
                                   const TScopedValue alone(tavrin::RemovalsLeaveSavesOnTheirWay, true);
                                   // Must run while `alone` is in scope. As an unnamed temporary,
                                   // the guard would be gone before this call.
                                   ActiveProjectAs<ICustomProjectGroupProject>()->RemoveFromProject();
                               },
                           .Enabled = [] { return CanAddRemove().CanRemove; }});
    form.AddCommand(menu, {.Name = "ProjectAddRepository",
                           .Caption = "Add to Reposi&tory...",
                           .Execute = SaveProjectTemplate,
                           .Enabled = [] { return bool(MainProjectGroup().GetActiveProject()); }});
    form.AddCommand(menu, {.Name = "ProjectViewSource",
                           .Caption = "&View Source",
                           .Execute = [] { ActiveProjectAs<IViewProjectSource>()->ViewSource(); },
                           .Enabled = [] { return bool(ActiveProjectAs<IViewProjectSource>()); }});
}

}  // namespace

// The order of the calls is the order of the items on screen. Item and separator names also serve
// packages as anchors, so renaming one affects more than this menu.
void AddProjectMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("ProjectMenu", "&Project");
    AddFileItems(form, menu);
    menu.AddSeparator("ProjectGroupSeparator");
    AddGroupItems(form, menu);
    menu.AddSeparator("ProjectBuildSeparator");
    AddBuildItems(form, menu);
    menu.AddSeparator("ProjectSeparator2");
    form.AddCommand(menu, {.Name = "ProjectConfigurationManager",
                           .Caption = "Configuration &Manager",
                           .Icon = "run-build-configure",
                           .Execute = tavrin::ShowConfigurationManager});
    form.AddCommand(menu, {.Name = "ProjectOptions",
                           .Caption = "&Options...",
                           .Icon = "configure",
                           .Execute = EditProjectOptions,
                           .Enabled = CanEditProjectOptions});
}

}  // namespace host
