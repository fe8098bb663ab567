#include "nimbrel/DeploySelectRegionForm.h"

#include <QComboBox>
#include <QLabel>

#include "base/Format.h"
#include "nimbrel/DeployResStrs.h"
#include "ui/Dialogs.h"

namespace nimbrel {

std::vector<TRegionEntry>& RegionCache() {
    static std::vector<TRegionEntry> cache;
    return cache;
}

void DoneRegionCache() {
    RegionCache().clear();
}

TfrmDeploySelectRegion::TfrmDeploySelectRegion(QWidget* owner, std::string_view username, std::string_view password,
                                               std::string_view regionEndPoint)
    : TDialog("Select Region"), FUsername(username), FPassword(password), FCachedRegionEndPoint(regionEndPoint) {
    setParent(owner, windowFlags());
    cboxAvailableRegions = ComboBox("cboxAvailableRegions");
    cboxAvailableRegions->setMinimumContentsLength(32);
    lStatus = Label("lStatus");
    SetBody(Column{Group(" Available Regions ", Column{cboxAvailableRegions, lStatus}), Buttons(Ok | Cancel)});
}

TfrmDeploySelectRegion::~TfrmDeploySelectRegion() {
    Expire();
}

bool TfrmDeploySelectRegion::Execute(QWidget* owner, std::string_view username, std::string_view password,
                                     std::string& regionEndPoint) {
    TfrmDeploySelectRegion dialog(owner, username, password, regionEndPoint);
    if (dialog.ShowModal() != Ok)
        return false;
    regionEndPoint = dialog.SelectedRegionEndPoint();
    return true;
}

void TfrmDeploySelectRegion::AddEntry(const TRegionEntry& entry) {
    cboxAvailableRegions->addItem(ToQt(entry.DisplayText()), ToQt(entry.Endpoint));
    cboxAvailableRegions->setItemData(cboxAvailableRegions->count() - 1, ToQt(entry.Name), Qt::UserRole + 1);
}

void TfrmDeploySelectRegion::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    if (FStarted)
        return;
    FStarted = true;
    for (const auto& entry : RegionCache())
        AddEntry(entry);
    if (!RegionCache().empty()) {
        RegionsRetrieved();
        return;
    }
    StandardButton(Ok)->setEnabled(false);
    lStatus->setText(sRetrievingRegions);
    try {
        FRequest = GetRegions(
            FUsername, FPassword, [this](const std::string& reply) { RegionReply(reply); },
            [this](bool) { RegionsRetrieved(); });
    } catch (const std::exception& error) {
        FErrors.push_back(error.what());
        lStatus->clear();
        ShowErrors();
        return;
    }
    if (!FRequest)
        lStatus->clear();
}

void TfrmDeploySelectRegion::RegionReply(const std::string& reply) {
    if (const auto entry = ParseRegionReply(reply))
        AddEntry(*entry);
}

void TfrmDeploySelectRegion::RegionsRetrieved() {
    lStatus->clear();
    for (int index = 0; index < cboxAvailableRegions->count(); ++index) {
        const std::string endpoint = FromQt(cboxAvailableRegions->itemData(index).toString());
        if (const size_t at = endpoint.find("Error:"); at != std::string::npos)
            FErrors.push_back(Trim(endpoint.substr(at + 6)));
    }
    if (!FErrors.empty()) {
        ShowErrors();
        return;
    }
    StandardButton(Ok)->setEnabled(cboxAvailableRegions->count() > 0);
    if (!FCachedRegionEndPoint.empty()) {
        const int found = cboxAvailableRegions->findText(ToQt(FCachedRegionEndPoint), Qt::MatchContains);
        if (found >= 0)
            cboxAvailableRegions->setCurrentIndex(found);
    }
}

void TfrmDeploySelectRegion::ShowErrors() {
    StandardButton(Ok)->setEnabled(false);
    TMessageBox{.Text = Format(sRegionErrors, Join(FErrors, "\r\n")), .Type = TMsgDlgType::Error,
                .Buttons = TModalResult::Close}
        .Show();
}

std::string TfrmDeploySelectRegion::SelectedRegionEndPoint() {
    auto& cache = RegionCache();
    cache.clear();
    for (int index = 0; index < cboxAvailableRegions->count(); ++index)
        cache.push_back({FromQt(cboxAvailableRegions->itemData(index, Qt::UserRole + 1).toString()),
                         FromQt(cboxAvailableRegions->itemData(index).toString())});
    const int index = cboxAvailableRegions->currentIndex();
    return index < 0 ? std::string() : FromQt(cboxAvailableRegions->itemData(index).toString());
}

}  // namespace nimbrel
