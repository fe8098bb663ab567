#include "pellam/packages/install/NewPackageDlg.h"

#include "base/Paths.h"
#include "pellam/packages/creators/PasCrtrs.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/ProjectOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"

namespace pellam {
namespace {

/// Pascal packages are projects of the project system, made as File > New > Package makes them, under the name given.
class TPascalCreatePackageTrait : public ICreatePackageTrait {
public:
    void CreatePackage(std::string_view fileName) override {
        // The creator names the package's source; the project file takes its name from it.
        const auto creator = New<TPascalPackageCreator>(ChangeFileExt(fileName, ".spk"));
        if (tavrin::UseMSBuildSarvik())
            tavrin::CreateMSBProject(creator, sSarvikPersonality, "Package", true);
        else
            tavrin::CreateProject(creator, sSarvikPersonality, "Package", {}, true);
    }
};

}  // namespace

Ref<tavrin::ICustomProject> CreatePackageProject(ICreatePackageTrait& trait, const std::string& fileName,
                                                 std::string_view description) {
    trait.CreatePackage(fileName);
    // The project is found under its own file, its project file or its source's.
    tavrin::TDocModule* module = nullptr;
    for (const std::string& candidate :
         {fileName, ChangeFileExt(fileName, ".sproj"), ChangeFileExt(fileName, ".spk")})
        if (!module)
            module = tavrin::FindDocModule(candidate);
    const auto project = module ? Supports<tavrin::ICustomProject>(module) : nullptr;
    if (!project)
        return nullptr;
    module->IsUnnamed = false;
    module->Modified();
    if (description.empty())
        return project;
    // The description belongs to the package as a whole: the base configuration, from which its source and so its
    // build take it.
    const auto configurations = Supports<IOTAProjectOptionsConfigurations>(project->GetOptions());
    if (const auto base = configurations ? configurations->GetBaseConfiguration() : nullptr)
        base->SetValue("ORMIC_Description", description);
    else if (const auto options = Supports<IOTAProjectOptions>(project->GetOptions()))
        options->SetOptionValue("ExeDescription", std::string(description));
    if (const auto application = Supports<tavrin::IApplicationProject>(project))
        application->ReflectCompilerOptions();
    return project;
}

void InitNewPackageDlg() {
    PersonalityServices()->AddPersonalityTrait<ICreatePackageTrait>(sSarvikPersonality,
                                                                  New<TPascalCreatePackageTrait>());
}

void DoneNewPackageDlg() {
    if (const auto services = PersonalityServices())
        Guarded([&] { services->RemovePersonalityTrait<ICreatePackageTrait>(sSarvikPersonality); });
}

}  // namespace pellam
