#pragma once

#include <memory>

#include "nimbrel/DeployAmazonEC2.h"
#include "nimbrel/DeployTypes.h"
#include "nimbrel/WizardContentFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

/// The first page of the deploy wizard: the account, and the one machine to deploy to among those it may use.
namespace nimbrel {

class TfmDeployAuthentication : public TfmWizardContent {
public:
    /// Shows the account of the settings, and has them take it as the user gives it. The settings outlive the page.
    explicit TfmDeployAuthentication(TStorageOptions& settings, QWidget* parent = nullptr);
    ~TfmDeployAuthentication() override;

    std::string GetUsername() const;
    std::string GetPasword() const;
    std::string GetInfrastructure() const;
    void SetUsername(std::string_view value);
    void SetPassword(std::string_view value);
    void SetInfrastructure(std::string_view value);

    /// Fills the list with the ticked machines, in order, and answers how many there are.
    int SelectedMachines(TStrings& selected) const;
    /// Every line of the machine list.
    TStrings GetMachines() const;
    /// The settings take the account as the page shows it.
    void UpdateStorageOptions() const;
    /// Asks for the region, then for its machines. The answer comes while the page stays usable.
    void GetMachinesClick();
    void CancelRequest();
    bool Busy() const { return FRequest && FRequest->Running(); }

    std::string MainInstruction() override;
    std::string Content() override;
    bool CanMoveBack() override { return false; }
    bool ValidatePage() override;
    QWidget* FocusControl() override;

protected:
    void FirstActivation() override;

private:
    void MachinesRetrieved();
    void ShowBusy(bool busy);

    QLineEdit* eUsername;
    QLineEdit* ePassword;
    QComboBox* cboxCloudInfrastructure;
    QPushButton* bGetMachines;
    QPushButton* bCancelRequest;
    QLabel* lStatus;
    QListWidget* clbMachines;
    std::unique_ptr<TCloudRequest> FRequest;
    TStorageOptions& FSettings;
};

/// The region chosen last while the IDE runs.
std::string& RememberedEndpoint();
void DoneRememberedEndpoint();

}  // namespace nimbrel
