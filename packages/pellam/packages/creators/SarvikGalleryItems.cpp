#include "pellam/packages/creators/SarvikGalleryItems.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/creators/PasCrtrs.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "tavrin/project-manager/dialogs/BaseNewDlg.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectTraits.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Images.h"

namespace pellam {
namespace {

struct TProjectFormTemplateEntry {
    TProjectFormTemplateClass Class;
    std::string Personality;
};

std::vector<TProjectFormTemplateEntry> ProjectFormTemplateClasses;

}  // namespace

TDocModule* TNewFormItem::CreateEmptyForm(TDocModule* project, std::string_view ancestor) {
    return CreateBlankForm(Supports<ICustomProject>(project ? project : ActiveProjectModule()), ancestor);
}

TDocModule* TNewFormItem::CreateBlankForm(const Ref<ICustomProject>& project, std::string_view ancestor) {
    return BlankFormMaker()(project, ancestor);
}

void TNewFormItem::CreateFormOnceLoaded(std::string ancestor) {
    // The project active as the user chose, else the one active once the designer has loaded.
    LoadFormDesignerThen([make = BlankFormMaker(), project = TWeak<TDocModule>(ActiveProjectModule()),
                          ancestor = std::move(ancestor)] {
        make(Supports<ICustomProject>(project ? project.Get() : ActiveProjectModule()), ancestor);
    });
}

bool TNewSarvikProjectItem::UseMSBuild() const {
    return GetPersonality() == sCppPersonality ? UseMSBuildCpp() : UseMSBuildSarvik();
}

namespace {

/// Makes the project; should it start a new group while a save of the open one is on its way, it is made once that
/// group has closed.
void MakeProject(bool msbuild, const Ref<IProjectCreator>& creator, const std::string& personality,
                 const std::string& type, TProjectCreateMode mode) {
    const tavrin::TOpenOnceClosed command([=] { MakeProject(msbuild, creator, personality, type, mode); });
    MainProjectGroup().SetProjectCreateMode(mode);
    if (msbuild)
        CreateMSBProject(creator, personality, type, true);
    else
        CreateProject(creator, personality, type, {}, true);
}

}  // namespace

void TNewSarvikProjectItem::Selected(TBrowseOption) {
    // A build in the background is stopped first, and the programs being debugged are ended, if the user agrees to
    // either, and the project is made once they have: the window goes on meanwhile, and a new project asked for again
    // meanwhile is made once. A project that starts with a form is made once the form designer is mapped as well.
    static const bool waiter = false;
    tavrin::ChangeProjectsThen(
        [msbuild = UseMSBuild(), creator = GetProjectCreator(), personality = GetPersonality(), type = GetProjectType(),
         mode = MainProjectGroup().GetProjectCreateMode()] {
            auto create = [=] { MakeProject(msbuild, creator, personality, type, mode); };
            if (MakesForm(creator))
                LoadFormDesignerThen(std::move(create), &waiter);
            else
                create();
        },
        &waiter);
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

TTimeStamp TProjectFormTemplate::GetFileDate() const {
    return FileAge(ChangeFileExt(FileName, FormExt));
}

void RegisterProjFormTemplateClass(TProjectFormTemplateClass templateClass, std::string_view personality) {
    if (templateClass)
        ProjectFormTemplateClasses.push_back({std::move(templateClass), std::string(personality)});
}

void UnregisterProjFormTemplateClass(std::string_view personality) {
    std::erase_if(ProjectFormTemplateClasses,
                  [&](const auto& entry) { return SameText(entry.Personality, personality); });
}

TProjectFormTemplateClass ProjectFormTemplateClass() {
    const std::string current = PersonalityServices()->GetCurrentPersonality();
    for (const auto& entry : ProjectFormTemplateClasses)
        if (SameText(entry.Personality, current))
            return entry.Class;
    return {};
}

void AddProjectFormTemplates(const TFileEntries& entries, TGalleryItems& items) {
    const auto make = ProjectFormTemplateClass();
    if (!make)
        return;
    for (const auto& each : entries) {
        const auto* entry = dynamic_cast<const TUsesEntry*>(each.Get());
        if (!entry || entry->FormName.empty())
            continue;
        auto item = make();
        item->Name = entry->FormName;
        item->FileName = entry->FileName();
        item->DesignClass = entry->DesignClass;
        item->Category = InheritableItemsCategory;
        item->IDString = Concat({"Sarvik.Inherit.", entry->FormName});
        item->Icon.Image = ThemeIcon(entry->DesignClass.empty() ? "new-form" : "new-frame");
        item->Description = Format("A new form that inherits from %s of %s, and follows it.", entry->FormName,
                                   ExtractFileName(entry->FileName()));
        items.push_back(std::move(item));
    }
}

void TPascalProjectFormTemplate::Selected(TBrowseOption) {
    // The designer reads the new form over its ancestor's, which must be open for it: both once the designer has
    // loaded, of the project active as the user chose.
    TDocModule* active = ActiveProjectModule();
    LoadFormDesignerThen([project = TWeak<TDocModule>(active), hadProject = active != nullptr, name = Name,
                          fileName = FileName, designClass = DesignClass] {
        // A project closed meanwhile gets no form.
        if (hadProject && !project)
            return;
        OpenFile(fileName, false, false, project.Get());
        TDocModule* module = NewFormUnit(project.Get(), TFormNames{.AncestorName = name,
                                                                   .AncestorUnit = ExtractModuleName(fileName),
                                                                   .AncestorDesignClass = designClass});
        module->Show();
    });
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
