#pragma once

#include <functional>
#include <memory>

#include <optional>

#include "nimbrel/DeployTypes.h"
#include "nimbrel/WizardMainForm.h"
#include "plugin-api/Projects.h"

/// The deploy wizard: account and machine, files, review, then the copy.
namespace nimbrel {

class TfmDeployAuthentication;
class TfmDeployFiles;
class TfmDeploySummary;

class TfrmDeployWizard : public TfrmWizardMain {
public:
    /// Its pages show and change the settings, which outlive the wizard.
    explicit TfrmDeployWizard(TStorageOptions& settings, QWidget* owner = nullptr);
    ~TfrmDeployWizard() override;

    /// Runs the wizard for the project over the offered storage's settings, with the files to offer besides the saved
    /// ones. True when the files were deployed.
    static bool Execute(const Ref<IOTAProject>& project, const TStrings* files = nullptr);

    const std::string& ProjectName() const { return FProjectName; }
    void SetProjectName(std::string_view name);
    TfmDeployFiles& Files() const { return *FDeployFiles; }
    bool WizardComplete() const { return FWizardComplete; }

    /// Copies the reviewed files to the chosen machine on a thread of its own; `ended` is told on the main thread
    /// whether all went, and false when it stopped short. What stopped it is shown.
    void DeployProject(std::function<void(bool deployed)> ended);
    bool Deploying() const { return FRun != nullptr; }

protected:
    void LoadTemplatePages() override;
    void PageChangeHandler() override;
    void ProcessFinishButton() override;
    bool CloseQuery(TModalResult result) override;

private:
    void RestorePlacement();
    void SavePlacement() const;

    TStorageOptions& FSettings;
    TfmDeployAuthentication* FAuthentication = nullptr;
    TfmDeployFiles* FDeployFiles = nullptr;
    TfmDeploySummary* FDeploySummary = nullptr;
    std::string FProjectName;
    bool FWizardComplete = false;
    std::string FMachines;
    /// The deployment under way.
    std::unique_ptr<class TDeployRun> FRun;
};

}  // namespace nimbrel
