#include "nimbrel/DeployAuthenticationFrame.h"

#include "base/Format.h"
#include "nimbrel/DeployPaths.h"
#include "nimbrel/DeployResStrs.h"
#include "nimbrel/DeploySelectRegionForm.h"
#include "ui/Dialogs.h"

namespace nimbrel {
namespace {

void ShowError(std::string_view text, TButtons buttons = TModalResult::Close) {
    TMessageBox{.Text = std::string(text), .Type = TMsgDlgType::Error, .Buttons = buttons}.Show();
}

}  // namespace

std::string& RememberedEndpoint() {
    static std::string endpoint;
    return endpoint;
}

void DoneRememberedEndpoint() {
    RememberedEndpoint().clear();
}

TfmDeployAuthentication::TfmDeployAuthentication(TStorageOptions& settings, QWidget* parent)
    : TfmWizardContent(parent), FSettings(settings) {
    eUsername = Edit("eUsername");
    ePassword = Edit("ePassword");
    ePassword->setEchoMode(QLineEdit::Password);
    cboxCloudInfrastructure = ComboBox("cboxCloudInfrastructure", {AmazonEC2});
    bGetMachines = Button("bGetMachines", "&Get Machines", [this] { GetMachinesClick(); });
    bCancelRequest = Button("bCancelRequest", "Cancel", [this] { CancelRequest(); });
    lStatus = Label("lStatus");
    clbMachines = ListBox("clbMachines");
    ShowBusy(false);
    SetBody(Column{Form{{"&Username:", eUsername}, {"&Password:", ePassword},
                        {"&Cloud Infrastructure:", cboxCloudInfrastructure}},
                   Row{bGetMachines, bCancelRequest, Stretch(lStatus)}, "&Available Machines:", Stretch(clbMachines)});
}

TfmDeployAuthentication::~TfmDeployAuthentication() {
    Expire();
}

std::string TfmDeployAuthentication::GetUsername() const {
    return FromQt(eUsername->text());
}

std::string TfmDeployAuthentication::GetPasword() const {
    return FromQt(ePassword->text());
}

std::string TfmDeployAuthentication::GetInfrastructure() const {
    return FromQt(cboxCloudInfrastructure->currentText());
}

void TfmDeployAuthentication::SetUsername(std::string_view value) {
    eUsername->setText(ToQt(value));
}

void TfmDeployAuthentication::SetPassword(std::string_view value) {
    ePassword->setText(ToQt(value));
}

void TfmDeployAuthentication::SetInfrastructure(std::string_view value) {
    const int index = cboxCloudInfrastructure->findText(ToQt(value));
    cboxCloudInfrastructure->setCurrentIndex(index >= 0 ? index : 0);
}

std::string TfmDeployAuthentication::MainInstruction() {
    return sAccountInstruction;
}

std::string TfmDeployAuthentication::Content() {
    return sAccountContent;
}

QWidget* TfmDeployAuthentication::FocusControl() {
    return eUsername;
}

void TfmDeployAuthentication::FirstActivation() {
    SetUsername(FSettings.Username());
    SetPassword(FSettings.Password());
    SetInfrastructure(FSettings.Infrastructure());
}

void TfmDeployAuthentication::UpdateStorageOptions() const {
    FSettings.SetUsername(GetUsername());
    FSettings.SetPassword(GetPasword());
    FSettings.SetInfrastructure(GetInfrastructure());
}

TStrings TfmDeployAuthentication::GetMachines() const {
    TStrings lines;
    for (int row = 0; row < clbMachines->count(); ++row)
        lines.push_back(FromQt(clbMachines->item(row)->text()));
    return lines;
}

int TfmDeployAuthentication::SelectedMachines(TStrings& selected) const {
    selected.clear();
    for (int row = 0; row < clbMachines->count(); ++row)
        if (clbMachines->item(row)->checkState() == Qt::Checked)
            selected.push_back(FromQt(clbMachines->item(row)->text()));
    return static_cast<int>(selected.size());
}

void TfmDeployAuthentication::ShowBusy(bool busy) {
    bGetMachines->setEnabled(!busy);
    bCancelRequest->setVisible(busy);
    lStatus->setText(busy ? sRetrievingMachines : "");
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TfmDeployAuthentication::GetMachinesClick() {
    UpdateStorageOptions();
    if (GetInfrastructure() != AmazonEC2 || Busy())
        return;
    clbMachines->clear();
    std::string endpoint = RememberedEndpoint();
    if (!TfrmDeploySelectRegion::Execute(this, GetUsername(), GetPasword(), endpoint) || endpoint.empty())
        return;
    RememberedEndpoint() = endpoint;
    FRequest = nimbrel::GetMachines(
        GetUsername(), GetPasword(), "https://" + endpoint,
        [this](const std::string& line) {
            auto* item = new QListWidgetItem(ToQt(line), clbMachines);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        },
        [this](bool) { MachinesRetrieved(); });
    ShowBusy(FRequest != nullptr);
}

void TfmDeployAuthentication::MachinesRetrieved() {
    ShowBusy(false);
    if (clbMachines->count() == 1)
        clbMachines->item(0)->setCheckState(Qt::Checked);
}

void TfmDeployAuthentication::CancelRequest() {
    if (FRequest)
        FRequest->Cancel();
}

bool TfmDeployAuthentication::ValidatePage() {
    if (Busy()) {
        ShowError(sStillRetrieving);
        return false;
    }
    std::string errors;
    for (const auto& line : GetMachines())
        if (IsErrorReply(line))
            errors += line + "\r\n";
    if (!errors.empty()) {
        ShowError(Format(sMachineErrors, Trim(errors)), Ok);
        return false;
    }
    if (clbMachines->count() == 0) {
        ShowError(sNoMachines);
        return false;
    }
    TStrings selected;
    const int count = SelectedMachines(selected);
    if (count != 1) {
        ShowError(count == 0 ? sNoMachineSelected : sOneMachineOnly);
        return false;
    }
    try {
        // The name becomes a folder below the mount root: one that could lead elsewhere is refused here.
        CheckMachineName(selected.front());
    } catch (const EDeployPathError& error) {
        ShowError(error.what());
        return false;
    }
    UpdateStorageOptions();
    return true;
}

}  // namespace nimbrel
