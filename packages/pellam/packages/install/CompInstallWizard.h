#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "pellam/packages/install/CompInstallTools.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Wizards.h"

/// Component > Install Component: puts unit files into a new or an existing package, then builds and installs it.
namespace pellam {

class TCompInstallWizard : public IOTAWizard {
public:
    TCompInstallWizard();
    ~TCompInstallWizard() override;

    std::string GetIDString() override { return "Zantrel.InstallComponent.Wizard"; }
    std::string GetName() override { return "Zantrel InstallComponent Wizard"; }
    /// Install Component runs `Run` of the wizard that exists instead, and is disabled while there is none.
    void Execute() override {}

    /// Asks, then starts the build, after whose end the package is installed. False when the user backed out.
    bool Run();

    /// The open project of the package, else the package opened in a new project group. Also takes its personality.
    /// Throws EComponentInstallationError when there is none or it is of another kind.
    Ref<IOTAProject> OpenPackageProject(std::string_view name);
    /// Null when no component creator serves the personality.
    Ref<IOTAProject> CreatePackageProject(std::string_view name);
    /// Skips a file that is missing or whose name the project lists already.
    void AddUnitFile(IOTAProject& project, const std::string& fileName);
    void AddRequiredPackages(IOTAProject& project);
    void SetPackageOptions(IOTAProject& project, std::string_view description);
    /// Starts the build and installs the package once it has been built; tells the user what happened. done, when
    /// given, hears whether the package was installed.
    void BuildAndInstall(IOTAProject& project, std::function<void(bool installed)> done = {});

    TPackagePersonality Personality() const { return FPersonality; }
    void SetPersonality(TPackagePersonality personality) { FPersonality = personality; }

private:
    TPackagePersonality FPersonality = TPackagePersonality::ppSarvik;
};

/// The IDE's bin folder with a trailing "/", as the wizard found it.
extern std::string BinDirectory;

void InitCompInstallWizard();
void DoneCompInstallWizard();

}  // namespace pellam
