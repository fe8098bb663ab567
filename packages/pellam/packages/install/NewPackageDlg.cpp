#include "pellam/packages/install/NewPackageDlg.h"

#include "base/Paths.h"
#include "pellam/packages/creators/PasCrtrs.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/files/ProjectFileUtils.h"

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

void InitNewPackageDlg() {
    PersonalityServices()->AddPersonalityTrait<ICreatePackageTrait>(sSarvikPersonality,
                                                                  New<TPascalCreatePackageTrait>());
}

void DoneNewPackageDlg() {
    if (const auto services = PersonalityServices())
        Guarded([&] { services->RemovePersonalityTrait<ICreatePackageTrait>(sSarvikPersonality); });
}

}  // namespace pellam
