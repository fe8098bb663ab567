#include "host/MainForm.h"
#include "host/menus/Menus.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/config-manager/ConfigMgr.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"

namespace host {
namespace {

using namespace tavrin;

/// Without a project, those that new projects start from.
void EditProjectOptions() {
    if (TBaseProject* project = MainProjectGroup().GetActiveProjectObject())
        project->EditProjectOptions({}, {});
    else
        DefaultProject->EditDefaultOptions(sSarvikPersonality);
}

bool CanEditProjectOptions() {
    if (const auto project = MainProjectGroup().GetActiveProject())
        return project->GetOptions() && !project->GetProjectState().Has(TProjectState::BackGroundCompiling);
    return DefaultProject && DefaultProject->SupportsDefaultOptions(sSarvikPersonality);
}

}  // namespace

void AddProjectMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("ProjectMenu", "&Project");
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
