#include "nimbrel/DeployWizardForm.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "nimbrel/DeployAuthenticationFrame.h"
#include "nimbrel/DeployFilesFrame.h"
#include "nimbrel/DeployMessageService.h"
#include "nimbrel/DeployPaths.h"
#include "nimbrel/DeployProgressForm.h"
#include "nimbrel/DeployProject.h"
#include "nimbrel/DeployResStrs.h"
#include "nimbrel/DeployStorage.h"
#include "nimbrel/DeploySummaryFrame.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/Services.h"
#include "ui/Dialogs.h"

namespace nimbrel {
namespace {

constexpr const char* PlacementNames[] = {"Left", "Top", "Width", "Height"};

std::unique_ptr<TRegistryIniFile> Settings() {
    const auto services = Service<IOTAServices>();
    return services ? std::make_unique<TRegistryIniFile>(services->GetBaseRegistryKey()) : nullptr;
}

QWidget* MainWindow() {
    const auto services = Service<IOTAServices>();
    return services ? services->GetParentHandle() : nullptr;
}

/// The deployment reports to the message view and shows its progress in a window of its own.
class TWizardSink : public IDeploySink {
public:
    explicit TWizardSink(QWidget* owner) : FOwner(owner) {}

    void AddTitle(std::string_view text) override { AddTitleMessage(text); }
    TOTAMessageRef AddMessage(std::string_view text, const TOTAMessageRef& parent) override {
        return nimbrel::AddMessage(text, parent);
    }
    void ShowError(std::string_view text) override {
        TMessageBox{.Text = std::string(text), .Type = TMsgDlgType::Error, .Buttons = TModalResult::Close}.Show();
    }
    void ShowProgress() override { FProgress = TfrmDeployProgress::Execute(FOwner); }
    bool UpdateProgress(std::string_view source, std::string_view remote) override {
        return !FProgress || FProgress->UpdateProgress(source, remote);
    }
    void SetProgressState(TProgressBarState state) override {
        if (FProgress)
            FProgress->SetProgressBarState(state);
    }

private:
    QWidget* FOwner;
    std::unique_ptr<TfrmDeployProgress> FProgress;
};

}  // namespace

TfrmDeployWizard::TfrmDeployWizard(QWidget* owner) : TfrmWizardMain({}, WizardHelpContext) {
    SetComponentName(this, "frmDeployWizard");
    if (owner)
        setParent(owner, windowFlags());
    setMinimumSize(466, 503);
    LoadPages();
    FWizardComplete = false;
    RestorePlacement();
    Closed.Add(this, [this] { SavePlacement(); });
}

TfrmDeployWizard::~TfrmDeployWizard() {
    Expire();
}

void TfrmDeployWizard::LoadTemplatePages() {
    QWidget* area = &WizardPage();
    FDeploySummary = new TfmDeploySummary(area);
    FDeployFiles = new TfmDeployFiles(area);
    FAuthentication = new TfmDeployAuthentication(area);
    SetComponentName(FAuthentication, "fmDeployAuthentication");
    SetComponentName(FDeployFiles, "fmDeployFiles");
    SetComponentName(FDeploySummary, "fmDeploySummary");
    WizardPage().AddPages(FAuthentication);
    WizardPage().AddPages(FDeployFiles);
    WizardPage().AddPages(FDeploySummary);
    WizardPage().Initialise();
}

void TfrmDeployWizard::SetProjectName(std::string_view name) {
    if (name == FProjectName)
        return;
    FProjectName = name;
    SetCaption(Format(sWizardCaption, ExtractFileStem(FProjectName)));
}

void TfrmDeployWizard::PageChangeHandler() {
    if (WizardPage().ActivePage() != FDeploySummary)
        return;
    TStrings machines;
    if (FAuthentication->SelectedMachines(machines) > 0) {
        FDeploySummary->DisplayMachines(machines);
        // As the review page shows them: comma text would put a name with a blank in quotes.
        FMachines = Join(machines, ",");
    }
    FDeploySummary->SetFilesToDeploy(FDeployFiles->GetFilesToDeploy());
}

void TfrmDeployWizard::ProcessFinishButton() {
    SaveProjectStorageValues();
    if (DeployProject()) {
        FWizardComplete = true;
        EndModal(Ok);
    }
}

bool TfrmDeployWizard::DeployProject() {
    std::vector<TFileDeployItem> files;
    FDeploySummary->GetFilesToBeDeployed(files);
    TWizardSink sink(this);
    return TDeployment(FMachines, MountRoot(), sink).Run(files);
}

bool TfrmDeployWizard::CloseQuery(TModalResult) {
    return FWizardComplete || Confirm(sConfirmCancel);
}

void TfrmDeployWizard::RestorePlacement() {
    const auto settings = Settings();
    if (!settings)
        return;
    int values[4];
    for (int index = 0; index < 4; ++index) {
        const auto text = settings->Find(StorageSectionKey, PlacementNames[index]);
        if (!text)
            return;
        values[index] = settings->ReadInteger(StorageSectionKey, PlacementNames[index]);
    }
    setGeometry(FitToScreen(QRect(values[0], values[1], values[2], values[3])));
    setAttribute(Qt::WA_Moved);
}

void TfrmDeployWizard::SavePlacement() const {
    auto settings = Settings();
    if (!settings)
        return;
    const QRect bounds = geometry();
    const int values[] = {bounds.left(), bounds.top(), bounds.width(), bounds.height()};
    for (int index = 0; index < 4; ++index)
        settings->WriteInteger(StorageSectionKey, PlacementNames[index], values[index]);
}

bool TfrmDeployWizard::Execute(const Ref<IOTAProject>& project, const TStrings* files) {
    TfrmDeployWizard wizard(MainWindow());
    wizard.SetProjectName(project ? project->GetFileName() : std::string());
    if (files)
        for (const auto& file : *files)
            wizard.Files().AddFile(file, {});
    wizard.ShowModal();
    return wizard.WizardComplete();
}

}  // namespace nimbrel
