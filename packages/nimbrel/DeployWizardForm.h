#pragma once

#include <optional>

#include "nimbrel/WizardMainForm.h"
#include "plugin-api/Projects.h"

/// The deploy wizard: account and machine, files, review, then the copy.
namespace nimbrel {

class TfmDeployAuthentication;
class TfmDeployFiles;
class TfmDeploySummary;

class TfrmDeployWizard : public TfrmWizardMain {
public:
    explicit TfrmDeployWizard(QWidget* owner = nullptr);
    ~TfrmDeployWizard() override;

    /// Runs the wizard for the project, with the files to offer besides the saved ones. True when the files were
    /// deployed.
    static bool Execute(const Ref<IOTAProject>& project, const TStrings* files = nullptr);

    const std::string& ProjectName() const { return FProjectName; }
    void SetProjectName(std::string_view name);
    TfmDeployFiles& Files() const { return *FDeployFiles; }
    bool WizardComplete() const { return FWizardComplete; }

    /// Copies the reviewed files to the chosen machine; false when it stopped short.
    bool DeployProject();

protected:
    void LoadTemplatePages() override;
    void PageChangeHandler() override;
    void ProcessFinishButton() override;
    bool CloseQuery(TModalResult result) override;

private:
    void RestorePlacement();
    void SavePlacement() const;

    TfmDeployAuthentication* FAuthentication = nullptr;
    TfmDeployFiles* FDeployFiles = nullptr;
    TfmDeploySummary* FDeploySummary = nullptr;
    std::string FProjectName;
    bool FWizardComplete = false;
    std::string FMachines;
};

}  // namespace nimbrel
