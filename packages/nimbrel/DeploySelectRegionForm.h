#pragma once

#include <memory>
#include <vector>

#include "nimbrel/DeployAmazonEC2.h"
#include "ui/Forms.h"

class QComboBox;
class QLabel;

/// Asks which region of the service to look for machines in. The regions are asked for once while the IDE runs.
namespace nimbrel {

class TfrmDeploySelectRegion : public TDialog {
public:
    TfrmDeploySelectRegion(QWidget* owner, std::string_view username, std::string_view password,
                           std::string_view regionEndPoint);
    ~TfrmDeploySelectRegion() override;

    /// On OK the endpoint becomes the chosen region's. True when the user chose OK.
    static bool Execute(QWidget* owner, std::string_view username, std::string_view password,
                        std::string& regionEndPoint);

    /// The chosen region's endpoint, empty without one; keeps the regions for the next time.
    std::string SelectedRegionEndPoint();
    bool Busy() const { return FRequest && FRequest->Running(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddEntry(const TRegionEntry& entry);
    void RegionReply(const std::string& reply);
    void RegionsRetrieved();
    /// Reports the error entries; they leave OK disabled.
    void ShowErrors();

    std::string FUsername, FPassword;
    std::string FCachedRegionEndPoint;
    TStrings FErrors;
    QComboBox* cboxAvailableRegions;
    QLabel* lStatus;
    std::unique_ptr<TCloudRequest> FRequest;
    bool FStarted = false;
};

/// The regions as the service listed them last.
std::vector<TRegionEntry>& RegionCache();
void DoneRegionCache();

}  // namespace nimbrel
