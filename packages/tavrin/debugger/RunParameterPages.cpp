#include "tavrin/debugger/RunParameterPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "base/Files.h"
#include "base/Paths.h"
#include "controls/PropertySheets.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/DebugParamOptions.h"
#include "tavrin/build/ProjectOptionsIntf.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/environment/EnvVariableFrame.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using enum TRunParameter;

THistoryManager& History() {
    return EnvironmentOptions().HistoryLists;
}

QComboBox* HistoryBox(std::string_view name, std::string_view list) {
    QComboBox* box = EditableComboBox(name, History().GetHistoryList(list));
    box->setProperty("HistoryList", ToQt(list));
    box->setCurrentText({});
    return box;
}

std::string TextOf(const QComboBox* box) {
    return FromQt(box->currentText());
}

void SetTextOf(QComboBox* box, std::string_view text) {
    box->setCurrentText(ToQt(text));
}

void Record(const QComboBox* box) {
    History().UpdateHistoryList(FromQt(box->property("HistoryList").toString()), TextOf(box));
}

Ref<IOTADebugger> DebuggerForPlatform(std::string_view platform) {
    for (const auto& debugger : DebugMgr->GetDebuggers())
        if (const auto served = Supports<IOTADebuggerPlatform>(debugger); served && served->GetPlatform() == platform)
            return debugger;
    return nullptr;
}

/// The debugger of the project's personality, or of the platform where that one serves another.
Ref<IOTADebugger> ResponsibleDebugger(const Ref<ICustomProject>& project, std::string_view platform) {
    const auto personalities = PersonalityServices();
    const auto trait =
        project && personalities ? personalities->FindTrait<IOTADebuggerTrait>(project->GetPersonality()) : nullptr;
    Ref<IOTADebugger> debugger = trait ? DebugMgr->Find(trait->GetDebuggerName()) : nullptr;
    if (debugger && !platform.empty()) {
        const auto served = Supports<IOTADebuggerPlatform>(debugger);
        if (served && served->GetPlatform() != platform)
            if (const auto other = DebuggerForPlatform(platform))
                debugger = other;
    }
    return debugger;
}

/// What both pages share: which parameters they edit, by the platform of the configuration shown.
class TRunParameterPage : public TPropertySheet {
protected:
    TRunParameterPage(std::string_view caption, int helpContext) : TPropertySheet(caption, {}, helpContext) {
        On<TLoadProjectOptionsMessage>([this](TLoadProjectOptionsMessage& message) {
            FProject = message.Project;
            FPlatforms = Supports<IDebugParamOptionsPlatforms>(message.Options);
            if (const auto direct = Supports<IDebugParamOptions>(message.Options); direct && !FPlatforms)
                Load(*direct, {});
        });
        On<TStoreProjectOptionsMessage>([this](TStoreProjectOptionsMessage& message) {
            if (const auto direct = Supports<IDebugParamOptions>(message.Options); direct && !FPlatforms)
                Store(*direct);
        });
        On<TSetConfigurationMessage>([this](TSetConfigurationMessage& message) {
            if (const auto options = OptionsOf(message.Config))
                Load(*options, message.Config->GetPlatform());
        });
        On<TGetConfigurationMessage>([this](TGetConfigurationMessage& message) {
            if (const auto options = OptionsOf(message.Config))
                Store(*options);
        });
        On<TShowBarsMessage>([](TShowBarsMessage& message) { message.Configuration = false; });
    }

    virtual void Load(IDebugParamOptions& options, std::string_view platform) = 0;
    virtual void Store(IDebugParamOptions& options) = 0;

    Ref<ICustomProject> FProject;

private:
    Ref<IDebugParamOptions> OptionsOf(const Ref<IBuildConfiguration>& config) const {
        return FPlatforms && config ? FPlatforms->GetOptionsForPlatform(config->GetPlatform()) : nullptr;
    }

    Ref<IDebugParamOptionsPlatforms> FPlatforms;
};

/// Host application, parameters, working directory, launcher and source path.
class TDebuggerLocalPage : public TRunParameterPage {
public:
    TDebuggerLocalPage() : TRunParameterPage("Debugger", 8003) {
        FLauncherCheck->setChecked(true);
        FNotSupported->setVisible(false);
        FHostGroup = Group(" Host &application ", Row{Stretch(FHost), Button("BrowseButton", "&Browse...", [this] {
                                                          BrowseHost();
                                                      })});
        FParamGroup = Group(" &Parameters ", Column{FParams});
        FCWDGroup = Group(" &Working directory ", Row{Stretch(FCWD), Button("CWDButton", "...", [this] { BrowseCWD(); })});
        FSourceGroup = Group(" &Source path ", Row{Stretch(FSourcePath), Button("SourcePathButton", "...", [this] {
                                                       EditSourcePath();
                                                   })});
        FLauncherGroup = Group({}, Column{FLauncherCheck, FLauncher});
        SetBody(Column{FNotSupported, FHostGroup, FParamGroup, FCWDGroup, FSourceGroup, FLauncherGroup, Stretch()});
        OnChange({FLauncherCheck}, [this] { FLauncher->setEnabled(FLauncherCheck->isChecked()); });
    }

private:
    void Load(IDebugParamOptions& options, std::string_view platform) override {
        SetTextOf(FHost, options.GetHostApplication());
        SetTextOf(FParams, options.GetRunParams());
        SetTextOf(FCWD, options.GetDebugCWD());
        FLauncherCheck->setChecked(options.GetUseLauncher());
        SetTextOf(FLauncher, options.GetLauncher());
        SetTextOf(FSourcePath, options.GetDebugSourcePath());
        FLauncher->setEnabled(FLauncherCheck->isChecked());
        Adapt(platform);
    }

    void Store(IDebugParamOptions& options) override {
        options.SetHostApplication(TextOf(FHost));
        options.SetRunParams(TextOf(FParams));
        options.SetDebugCWD(TextOf(FCWD));
        options.SetUseLauncher(FLauncherCheck->isChecked());
        options.SetLauncher(TextOf(FLauncher));
        options.SetDebugSourcePath(TextOf(FSourcePath));
        for (const QComboBox* box : {FHost, FParams, FCWD, FSourcePath, FLauncher})
            Record(box);
    }

    /// Shows what the responsible debugger can use.
    void Adapt(std::string_view platform) {
        const auto debugger = ResponsibleDebugger(FProject, platform);
        if (!debugger)
            return;
        const TRunParameters supported = debugger->GetSupportedRunParametersCommands();
        FNotSupported->setVisible(!supported.HasAny({HostApplication, Parameters, WorkingDirectory, Launcher, SourcePath}));
        FHostGroup->setVisible(supported.Has(HostApplication));
        FParamGroup->setVisible(supported.Has(Parameters));
        FCWDGroup->setVisible(supported.Has(WorkingDirectory));
        FLauncherGroup->setVisible(supported.Has(Launcher));
        FSourceGroup->setVisible(supported.Has(SourcePath));
    }

    void BrowseHost() {
        std::string text = Trim(TextOf(FHost));
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        TFileDialog dialog{.Title = "Select Host Application", .Filter = "Any file (*.*)|*.*"};
        if (FileExists(text)) {
            dialog.FileName = text;
        } else {
            // The nearest folder that exists.
            while (!text.empty() && !DirectoryExists(text)) {
                const std::string parent = ExtractFileDir(text);
                if (parent == text)
                    break;
                text = parent;
            }
            dialog.InitialDir = text;
        }
        if (const auto chosen = dialog.Open())
            SetTextOf(FHost, *chosen);
    }

    void BrowseCWD() {
        if (const auto chosen = SelectDirectory(" &Working directory ", TextOf(FCWD)))
            SetTextOf(FCWD, *chosen);
    }

    void EditSourcePath() {
        SetTextOf(FSourcePath, DirListDialog(TextOf(FSourcePath),
                                             {.Caption = "Directories",
                                              .LabelText = "Ordered list of Debug Source paths:",
                                              .ValidatePaths = true,
                                              .BaseDir = FProject ? ExtractFileDir(FProject->GetFileName()) : ""}));
    }

    QComboBox* FHost = HistoryBox("HostAppInput", "hlHostApplication");
    QComboBox* FParams = HistoryBox("ParamInput", "hlRunParameters");
    QComboBox* FCWD = HistoryBox("CWDInput", "hlDebugCWD");
    QComboBox* FSourcePath = HistoryBox("SourcePathInput", "hlDebugSourcePath");
    QComboBox* FLauncher = HistoryBox("LauncherInput", "hlLauncherApplication");
    QCheckBox* FLauncherCheck = CheckBox("LauncherCheckBox", "Use laun&cher application");
    QLabel* FNotSupported = Label("NotSupportedLabel", "The selected debugger does not support local debugging");
    QGroupBox *FHostGroup, *FParamGroup, *FCWDGroup, *FSourceGroup, *FLauncherGroup;
};

/// The variables that the program gets beside, or in place of, the IDE's.
class TDebuggerEnvBlockPage : public TRunParameterPage {
public:
    TDebuggerEnvBlockPage() : TRunParameterPage("Debugger.Environment Block", 8005) {
        FVariables->SetAllowRootMacOverride(true);
        SetBody(Column{Stretch(FVariables), FIncludeSystem});
    }

private:
    void Load(IDebugParamOptions& options, std::string_view) override {
        FIncludeSystem->setChecked(options.GetIncludeSystemVars());
        FVariables->SetUserVariables(options.GetDebugEnvBlock());
    }

    void Store(IDebugParamOptions& options) override {
        options.SetIncludeSystemVars(FIncludeSystem->isChecked());
        options.SetDebugEnvBlock(FVariables->GetUserVariables());
    }

    TVariableOptionsFrame* FVariables = new TVariableOptionsFrame;
    QCheckBox* FIncludeSystem = CheckBox("IncludeSystemVarsCheckBox", "&Include System Variables");
};

}  // namespace

void InitRunParameterPages() {
    RegisterPropertySheetClass<TDebuggerLocalPage>("TDebuggerLocalPage");
    RegisterPropertySheetClass<TDebuggerEnvBlockPage>("TDebuggerEnvBlockPage");
}

void DoneRunParameterPages() {
    UnregisterPropertySheetClass("TDebuggerLocalPage");
    UnregisterPropertySheetClass("TDebuggerEnvBlockPage");
}

}  // namespace tavrin
