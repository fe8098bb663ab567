#pragma once

#include <vector>

#include "nimbrel/DeployTypes.h"
#include "nimbrel/WizardContentFrame.h"

class QListWidget;

/// The last page of the deploy wizard: the files, and the remote name each gets on the chosen machine.
namespace nimbrel {

class TfmDeploySummary : public TfmWizardContent {
public:
    explicit TfmDeploySummary(QWidget* parent = nullptr);

    void DisplayMachines(const TStrings& machines);
    void SetFilesToDeploy(const std::vector<TFileDeployItem>& files);
    /// One remote name for each machine and each file, in that order.
    void UpdateDeploymentFileList();
    /// Each file's source with the remote name at the same place.
    void GetFilesToBeDeployed(std::vector<TFileDeployItem>& files) const;
    TStrings RemoteNames() const;

    std::string MainInstruction() override;
    std::string Content() override;
    bool CanFinish() override { return true; }
    std::string FinishButtonCaption() override;
    bool ValidatePage() override;
    QWidget* FocusControl() override;

protected:
    void FirstActivation() override { UpdateDeploymentFileList(); }

private:
    QListWidget* lbMachines;
    QListWidget* lbFileList;
    QListWidget* lbRemoteSummary;
    std::vector<TFileDeployItem> FFiles;
};

}  // namespace nimbrel
