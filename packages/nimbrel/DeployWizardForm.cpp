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

#include <atomic>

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

/// The deployment reports to the message view and shows its progress in a window of its own. It copies on a thread
/// of its own, and each report runs on the main thread; once stopped, it reports nothing and asks to stop.
class TWizardSink : public IDeploySink {
public:
    explicit TWizardSink(QWidget* owner) : FOwner(owner) {}

    void Stop() { FStopped = true; }

    void AddTitle(std::string_view text) override {
        OnMainThread([&] { AddTitleMessage(text); });
    }
    TOTAMessageRef AddMessage(std::string_view text, const TOTAMessageRef& parent) override {
        TOTAMessageRef line;
        OnMainThread([&] { line = nimbrel::AddMessage(text, parent); });
        return line;
    }
    void ShowError(std::string_view text) override {
        OnMainThread([&] {
            TMessageBox{.Text = std::string(text), .Type = TMsgDlgType::Error, .Buttons = TModalResult::Close}.Show();
        });
    }
    void ShowProgress() override {
        OnMainThread([&] { FProgress = TfrmDeployProgress::Execute(FOwner); });
    }
    bool UpdateProgress(std::string_view source, std::string_view remote) override {
        bool goOn = false;
        OnMainThread([&] { goOn = !FProgress || FProgress->UpdateProgress(source, remote); });
        return goOn && !FStopped;
    }
    void SetProgressState(TProgressBarState state) override {
        OnMainThread([&] {
            if (FProgress)
                FProgress->SetProgressBarState(state);
        });
    }
    /// Main thread only.
    void CloseProgress() { FProgress.reset(); }

private:
    void OnMainThread(const std::function<void()>& call) {
        Synchronize([&] {
            if (!FStopped)
                call();
        });
    }

    QWidget* FOwner;
    std::atomic<bool> FStopped = false;
    std::unique_ptr<TfrmDeployProgress> FProgress;
};

}  // namespace

/// A deployment and the thread that copies: ending it stops the reports and waits for the thread, which stops at the
/// next file.
class TDeployRun {
public:
    explicit TDeployRun(QWidget* owner) : Sink(owner) {}
    ~TDeployRun() {
        Sink.Stop();
        Thread.reset();
    }

    TWizardSink Sink;
    std::unique_ptr<TWorkerThread> Thread;
};

TfrmDeployWizard::TfrmDeployWizard(TStorageOptions& settings, QWidget* owner)
    : TfrmWizardMain({}, WizardHelpContext), FSettings(settings) {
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
    FDeployFiles = new TfmDeployFiles(FSettings, area);
    FAuthentication = new TfmDeployAuthentication(FSettings, area);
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
    if (Deploying())
        return;
    SaveProjectStorageValues();
    DeployProject([this](bool deployed) {
        if (!deployed)
            return;
        FWizardComplete = true;
        EndModal(Ok);
    });
}

void TfrmDeployWizard::DeployProject(std::function<void(bool)> ended) {
    std::vector<TFileDeployItem> files;
    FDeploySummary->GetFilesToBeDeployed(files);
    FRun = std::make_unique<TDeployRun>(this);
    FRun->Thread = std::make_unique<TWorkerThread>(
        "deployment", [this, run = FRun.get(), files = std::move(files), machines = FMachines, root = MountRoot(),
                       ended = std::move(ended)](TWorkerThread&) {
            bool deployed = false;
            std::exception_ptr error;
            try {
                deployed = TDeployment(machines, root, run->Sink).Run(files);
            } catch (...) {
                error = std::current_exception();
            }
            Post(this, [this, deployed, error, ended] {
                FRun->Sink.CloseProgress();
                FRun.reset();  // its thread has nothing left to do but end
                ended(deployed && !error);
                if (error)
                    std::rethrow_exception(error);
            });
        });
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
    const auto storage = Service<TDeployStorage>();
    TStorageOptions unsaved;
    TfrmDeployWizard wizard(storage ? storage->Options() : unsaved, MainWindow());
    wizard.SetProjectName(project ? project->GetFileName() : std::string());
    if (files)
        for (const auto& file : *files)
            wizard.Files().AddFile(file, {});
    wizard.ShowModal();
    return wizard.WizardComplete();
}

}  // namespace nimbrel
