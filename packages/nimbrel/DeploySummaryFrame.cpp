#include "nimbrel/DeploySummaryFrame.h"

#include <QListWidget>
#include <QSplitter>

#include "nimbrel/DeployPaths.h"
#include "nimbrel/DeployResStrs.h"
#include "ui/Dialogs.h"

namespace nimbrel {
TfmDeploySummary::TfmDeploySummary(QWidget* parent) : TfmWizardContent(parent) {
    lbMachines = ListBox("lbMachines");
    auto* machinesLabel = Label("lMachines", "&Machines");
    machinesLabel->setBuddy(lbMachines);
    auto* machines = Panel(Column{machinesLabel, lbMachines});
    machines->hide();
    lbFileList = ListBox("lbFileList");
    lbRemoteSummary = ListBox("lbRemoteSummary");
    auto* files = Panel(Column{"&Files being deployed", Stretch(lbFileList)});
    auto* remote = Panel(Column{"&Remote location of files", Stretch(lbRemoteSummary)});
    SetBody(Column{machines, Stretch(Splitter("Splitter", Qt::Vertical, {files, remote}))});
}

std::string TfmDeploySummary::MainInstruction() {
    return sReviewInstruction;
}

std::string TfmDeploySummary::Content() {
    return sReviewContent;
}

std::string TfmDeploySummary::FinishButtonCaption() {
    return sDeployButton;
}

QWidget* TfmDeploySummary::FocusControl() {
    return lbMachines;
}

void TfmDeploySummary::DisplayMachines(const TStrings& machines) {
    lbMachines->clear();
    for (const auto& machine : machines)
        lbMachines->addItem(ToQt(machine));
}

void TfmDeploySummary::SetFilesToDeploy(const std::vector<TFileDeployItem>& files) {
    FFiles = files;
    {
        const QSignalBlocker updating(lbFileList);
        lbFileList->clear();
        for (const auto& file : FFiles)
            lbFileList->addItem(ToQt(file.Filename));
    }
    UpdateDeploymentFileList();
}

void TfmDeploySummary::UpdateDeploymentFileList() {
    const QSignalBlocker updating(lbRemoteSummary);
    lbRemoteSummary->clear();
    for (int machine = 0; machine < lbMachines->count(); ++machine)
        for (const auto& file : FFiles)
            lbRemoteSummary->addItem(
                ToQt(RemoteFileName(FromQt(lbMachines->item(machine)->text()), file.Destination, file.Filename)));
}

TStrings TfmDeploySummary::RemoteNames() const {
    TStrings names;
    for (int row = 0; row < lbRemoteSummary->count(); ++row)
        names.push_back(FromQt(lbRemoteSummary->item(row)->text()));
    return names;
}

bool TfmDeploySummary::ValidatePage() {
    if (lbRemoteSummary->count() > 0)
        return true;
    TMessageBox{.Text = sNothingToDeploy, .Type = TMsgDlgType::Error, .Buttons = TModalResult::Close}.Show();
    return false;
}

void TfmDeploySummary::GetFilesToBeDeployed(std::vector<TFileDeployItem>& files) const {
    files.clear();
    const TStrings remote = RemoteNames();
    for (size_t index = 0; index < FFiles.size() && index < remote.size(); ++index)
        files.push_back({FFiles[index].Filename, remote[index]});
}

}  // namespace nimbrel
