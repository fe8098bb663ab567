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
    /// The command runs `Run` through OnExecuteWizard instead.
    void Execute() override {}

    /// Asks, then installs. True only when the package was built and installed.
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
    /// Waits for the build; tells the user what happened. True only when the package is installed.
    bool BuildAndInstall(IOTAProject& project);

    TPackagePersonality Personality() const { return FPersonality; }
    void SetPersonality(TPackagePersonality personality) { FPersonality = personality; }

private:
    TPackagePersonality FPersonality = TPackagePersonality::ppSarvik;
};

/// Runs the wizard that exists; empty while there is none.
extern std::function<bool()> OnExecuteWizard;
/// The IDE's bin folder with a trailing "/", as the wizard found it.
extern std::string BinDirectory;

void InitCompInstallWizard();
void DoneCompInstallWizard();

}  // namespace pellam
