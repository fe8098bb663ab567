#include "pellam/packages/creators/SarvikGalleryItems.h"

#include "base/Paths.h"
#include "pellam/packages/creators/PasCrtrs.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "tavrin/project-manager/dialogs/BaseNewDlg.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/project/ProjectTraits.h"
#include "tavrin/projects/source/SourceModule.h"

namespace pellam {

TDocModule* TNewFormItem::CreateEmptyForm(TDocModule* project, std::string_view ancestor) {
    return CreateBlankForm(Supports<ICustomProject>(project ? project : ActiveProjectModule()), ancestor);
}

bool TNewSarvikProjectItem::UseMSBuild() const {
    return GetPersonality() == sCppPersonality ? UseMSBuildCpp() : UseMSBuildSarvik();
}

void TNewSarvikProjectItem::Selected(TBrowseOption) {
    if (UseMSBuild())
        CreateMSBProject(GetProjectCreator(), GetPersonality(), GetProjectType(), true);
    else
        CreateProject(GetProjectCreator(), GetPersonality(), GetProjectType(), {}, true);
}

Ref<IProjectCreator> TNewSarvikProjectItem::GetProjectCreator() {
    const auto trait = PersonalityServices()->FindTrait<IModulesCreatorFunctionsTrait>();
    return trait ? trait->GetProjectCreator(FileName) : nullptr;
}

Ref<ICustomProject> TNewSarvikProjectItem::CreateStandardProject(std::string_view projectName,
                                                                 std::string_view optionFile, bool existing, bool show,
                                                                 const Ref<IProjectCreator>& creator) {
    const auto trait = PersonalityServices()->FindTrait<IModulesCreatorFunctionsTrait>();
    return trait ? Supports<ICustomProject>(
                       trait->CreateStandardProject(projectName, optionFile, existing, show, creator))
                 : nullptr;
}

std::string TNewSarvikProjectItem::GetProjectFileName() {
    return PreNameSarvikProjects ? PromptForNewProjectFileName(GetFileNameMask()) : "";
}

std::string TNewPackageItem::GetProjectFileName() {
    return ProjectName.empty() ? UniqueProjectFileName(GetFileNameMask()) : TNewSarvikProjectItem::GetProjectFileName();
}

void TCreatorTemplate::Selected(TBrowseOption) {
    if (const auto creator = GetCreator())
        NewModule<TSourceModule>(creator, ActiveProjectModule())->Show();
}

bool IsCorvinDesignerActive() {
    const auto project = Supports<IProject>(ActiveProjectModule());
    return project && IndexText(project->GetDesignerType(), {"cfm", ""}) >= 0;
}

bool IsTesselDesignerActive() {
    const auto project = Supports<ICustomProject>(ActiveProjectModule());
    return !project || project->GetPersonality() == sSarvikPersonality || project->GetPersonality() == sCppPersonality;
}

}  // namespace pellam
