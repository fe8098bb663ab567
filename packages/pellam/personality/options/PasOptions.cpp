#include "pellam/personality/options/PasOptions.h"

#include "controls/PropertySheets.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/options/LibraryOptions.h"
#include "pellam/personality/options/ProjectPageNames.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/option-dialog/TaskOptionsPage.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/workbench/options/OptionPageScanner.h"

namespace pellam {
namespace {

/// Sees to it that the environment options show the pages that Pascal needs, whoever else adds them.
class TPasAddInEnvironmentOptions : public TAddInOptions {
public:
    bool GetIsModified() const override { return false; }
    TStrings PageClasses() const override {
        return {"TPasEnvironmentOptionsPage", "TDesignerOptionsPage", "TBrowserOptions", "TCodeInsightOptionsPg"};
    }
};

std::optional<TProjectDefines> FindProjectDefines(std::string_view fileName) {
    const Ref<ICustomProject> project = FindProject(fileName, {});
    const auto configurations = ConfigurationsOf(project);
    if (!configurations)
        return std::nullopt;
    return TProjectDefines{project->GetPersonality(),
                           TCompilerOptions(configurations->GetActiveConfiguration()).GetDefines()};
}

constexpr char ProjectOptionsArea[] = "Project Options";

/// Adds a page of the project options and its controls to the search. They are there while a project is open, and
/// open the dialog of the active one.
void AddProjectPage(IOTAIDEInsightService& service, TScannedPage page) {
    // The dialog finds its page by the path; the area of the items also says which dialog that is.
    const std::string pageName = page.Path();
    page.Area = page.Area.empty() ? ProjectOptionsArea : Concat({ProjectOptionsArea, ".", page.Area});
    AddPageItems(
        service, page,
        [pageName](const std::string&, const std::string&, const std::string& control) {
            if (TBaseProject* project = MainProjectGroup().GetActiveProjectObject())
                project->EditProjectOptions(pageName, control);
        },
        [] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
}

/// The pages that the project options show: those read by their classes, for which the personality has one, then
/// those that the dialog makes of the option groups of the build tasks.
void AddProjectOptionPages(IOTAIDEInsightService& service) {
    for (int index = 0; index <= static_cast<int>(TProjPage::BuildEvents); ++index) {
        const std::string_view pageClass = PageClassName(static_cast<TProjPage>(index));
        TClassResourceScanner scanner;
        TScannedPage page{std::string(pageClass), {}, {}, {}};
        if (!scanner.Scan(pageClass, page.Area, page.Caption))
            continue;
        page.Controls = scanner.Captions();
        AddProjectPage(service, std::move(page));
    }
    for (TScannedPage& page : ScanOptionGroupPages(sSarvikPersonality))
        AddProjectPage(service, std::move(page));
}

}  // namespace

void InitPasOptions() {
    RegisterOptionPageSource(ProjectOptionsArea, AddProjectOptionPages);
    EnvironmentOptions().RegisterAddInOptions<TPasAddInEnvironmentOptions>();
    InitLibraryOptions();
    RegisterOptionPages();
    SetProjectDefinesFinder(FindProjectDefines);
}

void DonePasOptions() {
    UnregisterOptionPageSource(ProjectOptionsArea);
    SetProjectDefinesFinder(nullptr);
    UnregisterOptionPages();
    DoneLibraryOptions();
    EnvironmentOptions().UnregisterAddInOptions<TPasAddInEnvironmentOptions>();
}

}  // namespace pellam
