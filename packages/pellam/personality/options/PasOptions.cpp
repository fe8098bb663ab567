#include "pellam/personality/options/PasOptions.h"

#include "controls/PropertySheets.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/options/LibraryOptions.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"

namespace pellam {
namespace {

/// Sees to it that the environment options show the pages that Pascal needs, whoever else adds them.
class TPasAddInEnvironmentOptions : public TAddInOptions {
public:
    bool GetIsModified() const override { return false; }
    void CustomizeDialog(TPropertySheetControl& pages, TBaseOptionsForm&) override {
        for (const char* page :
             {"TPasEnvironmentOptionsPage", "TDesignerOptionsPage", "TBrowserOptions", "TCodeInsightOptionsPg"})
            if (!pages.Find(page))
                pages.Add(page);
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

}  // namespace

void InitPasOptions() {
    // TODO(ide-insight): offer the pages, controls and rows of the project options as items of the search box.
    EnvironmentOptions().RegisterAddInOptions<TPasAddInEnvironmentOptions>();
    InitLibraryOptions();
    RegisterOptionPages();
    SetProjectDefinesFinder(FindProjectDefines);
}

void DonePasOptions() {
    SetProjectDefinesFinder(nullptr);
    UnregisterOptionPages();
    DoneLibraryOptions();
    EnvironmentOptions().UnregisterAddInOptions<TPasAddInEnvironmentOptions>();
}

}  // namespace pellam
