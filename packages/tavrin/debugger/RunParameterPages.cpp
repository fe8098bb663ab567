/*
 * Builds the pages that edit a project's run parameters and the matching pages of the Load Process
 * dialog, and registers them as property sheets. Messages drive them: one brings the project and
 * its options, which are then edited directly or, where they are divided by platform, fetched for
 * the configuration shown. The dialog's pages derive from the project's pages and answer further
 * messages that bring options, the chosen debugger and the Load button. Both routes end in the
 * same Load and Store pair, so a new parameter has to be handled in both methods of its page.
 */
#include "tavrin/debugger/RunParameterPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/Files.h"
#include "base/Paths.h"
#include "controls/PropertySheets.h"
#include "controls/VirtualTree.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/LoadProcessDlg.h"
#include "tavrin/debugger/SymbolTables.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/environment/EnvVariableFrame.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using enum TRunParameter;

THistoryManager& History() {
    return EnvironmentOptions().HistoryLists;
}

// The name of the history list is kept as a property of the box, where Record finds it when the
// text is stored.
QComboBox* HistoryBox(std::string_view name, std::string_view list) {
    QComboBox* box = EditableComboBox(name, History().GetHistoryList(list));
    box->setProperty("HistoryList", ToQt(list));
    // A Qt combo box shows its first item once it is filled. The text is cleared, since an old
    // history entry would otherwise pass for a value of the project.
    box->setCurrentText({});
    return box;
}

std::string TextOf(const QComboBox* box) {
    return FromQt(box->currentText());
}

void SetTextOf(QComboBox* box, std::string_view text) {
    box->setCurrentText(ToQt(text));
}

// Works only for boxes that HistoryBox made, as it takes the list's name from their property.
void Record(const QComboBox* box) {
    History().UpdateHistoryList(FromQt(box->property("HistoryList").toString()), TextOf(box));
}

// Debuggers that name no platform are passed over, and the first match in the manager's order
// wins.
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
    // Without a project, the personality services or the trait the answer is null, and the local
    // page then leaves its groups as they are.
    Ref<IOTADebugger> debugger = trait ? DebugMgr->Find(trait->GetDebuggerName()) : nullptr;
    if (debugger && !platform.empty()) {
        const auto served = Supports<IOTADebuggerPlatform>(debugger);
        // A debugger that names no platform is kept. One for another platform gives way only if a
        // debugger for the wanted platform is registered, so the answer may still be one that
        // serves a different platform.
        if (served && served->GetPlatform() != platform)
            if (const auto other = DebuggerForPlatform(platform))
                debugger = other;
    }
    return debugger;
}

using K = TControlKind;

/// What the pages of a program to run and of one to load share; only the caption of the program's group differs.
constexpr TDescribedControl RunControls[] = {
    {K::Label, "NotSupportedLabel", "The selected debugger does not support local debugging"},
    {K::Button, "BrowseButton", "&Browse...", "HostAppGroupBox"},
    {K::Group, "ParamGroupBox", " &Parameters "},
    {K::Group, "CWDGroupBox", " &Working directory "},
    {K::Group, "SourcePathGroupBox", " &Source path "},
    {K::Group, "LauncherGroupBox", ""},
    {K::CheckBox, "LauncherCheckBox", "Use laun&cher application", "LauncherGroupBox"},
};
constexpr TDescribedControl LocalHost[] = {{K::Group, "HostAppGroupBox", " Host &application "}};
// The Browse button in the shared array names HostAppGroupBox as its group. The array joined in
// front defines that group, so each page brings its own under the same name.
constexpr auto LocalControls = JoinControls(LocalHost, RunControls);
constexpr TPageDescription LocalPage{"TDebuggerLocalPage", "Debugger", {}, 8003, LocalControls};

constexpr TDescribedControl LoadProcessOwn[] = {
    {K::Group, "HostAppGroupBox", " P&rocess "},
    {K::Group, "rgAfterLoad", " After load "},
};
constexpr auto LoadProcessControls = JoinControls(LoadProcessOwn, RunControls);
constexpr TPageDescription LoadProcessPage{"TDebuggerLoadProcessPage", "Local", {}, 8103, LoadProcessControls};

constexpr TDescribedControl EnvBlockControls[] = {
    {K::CheckBox, "IncludeSystemVarsCheckBox", "&Include System Variables"},
};
constexpr TPageDescription EnvBlockPage{
    "TDebuggerEnvBlockPage", "Debugger.Environment Block", {}, 8005, EnvBlockControls};
constexpr TPageDescription LoadProcessEnvBlockPage{
    "TDebuggerLoadProcessEnvBlockPage", "Environment Block", {}, 8105, EnvBlockControls};

// The page finds its controls and captions by these names, exactly as spelt here, so a name has to
// change in both places. The label has no name of its own and is found by that of its field.
constexpr TDescribedControl SymbolTableControls[] = {
    {K::Group, "gbSymbolTables", " Symbol tables "},
    {K::Label, "", "Debug &symbols search path:", "gbSymbolTables", "ddDebugSymbolSearchPath"},
    {K::CheckBox, "cbLoadAllSymbols", "&Load all symbols", "gbSymbolTables"},
    {K::Button, "UpButton", "\u2191", "gbSymbolTables"},
    {K::Button, "DownButton", "\u2193", "gbSymbolTables"},
    {K::CheckBox, "cbLoadSymbolsForUnspecfiedModules", "L&oad symbols for unspecified modules", "gbSymbolTables"},
    {K::Button, "NewButton", "&New...", "gbSymbolTables"},
    {K::Button, "EditButton", "&Edit...", "gbSymbolTables"},
    {K::Button, "DeleteButton", "&Delete", "gbSymbolTables"},
};
constexpr TPageDescription SymbolTablePage{
    "TDebuggerSymbolTablePage", "Debugger.Symbol Tables", {}, 8006, SymbolTableControls};
constexpr TPageDescription LoadProcessSymbolTablePage{
    "TDebuggerLoadProcessSymbolTablePage", "Symbol Tables", {}, 8106, SymbolTableControls};

/// What both pages share: which parameters they edit, by the platform of the configuration shown.
class TRunParameterPage : public TPropertySheet {
protected:
    // Turns the option dialog's messages into calls of Load and Store. Options divided by platform
    // are served only by the configuration messages, with the options of that platform; others are
    // served by the project messages, with an empty platform. The test of FPlatforms in both
    // project handlers keeps options that support both interfaces from being loaded and stored by
    // both routes.
    explicit TRunParameterPage(const TPageDescription& description) : TPropertySheet(description), FPage(description) {
        On<TLoadProjectOptionsMessage>([this](TLoadProjectOptionsMessage& message) {
            FProject = message.Project;
            // Set anew by each load message, to null where the options are not divided by
            // platform, so that nothing is stored into the options of a project shown before.
            FPlatforms = Supports<IDebugParamOptionsPlatforms>(message.Options);
            if (const auto direct = Supports<IDebugParamOptions>(message.Options); direct && !FPlatforms)
                Load(*direct, {});
        });
        On<TStoreProjectOptionsMessage>([this](TStoreProjectOptionsMessage& message) {
            if (const auto direct = Supports<IDebugParamOptions>(message.Options); direct && !FPlatforms)
                Store(*direct);
        });
        On<TSetConfigurationMessage>([this](TSetConfigurationMessage& message) {
            // OptionsOf answers null for a missing configuration, so GetPlatform is not called on
            // one.
            if (const auto options = OptionsOf(message.Config))
                Load(*options, message.Config->GetPlatform());
        });
        On<TGetConfigurationMessage>([this](TGetConfigurationMessage& message) {
            if (const auto options = OptionsOf(message.Config))
                Store(*options);
        });
        On<TShowBarsMessage>([](TShowBarsMessage& message) { message.Configuration = false; });
    }

    // The platform is empty for options that are not divided by platform, and for those that come
    // by the Load Process dialog's message.
    virtual void Load(IDebugParamOptions& options, std::string_view platform) = 0;
    virtual void Store(IDebugParamOptions& options) = 0;

    /// Its description, which gives the captions of the controls.
    const TPageDescription& FPage;
    // Null until a load message names a project, which the uses in the pages allow for.
    Ref<ICustomProject> FProject;

private:
    // Null also while the options are not divided by platform, which leaves the configuration
    // messages without effect.
    Ref<IDebugParamOptions> OptionsOf(const Ref<IBuildConfiguration>& config) const {
        return FPlatforms && config ? FPlatforms->GetOptionsForPlatform(config->GetPlatform()) : nullptr;
    }

    Ref<IDebugParamOptionsPlatforms> FPlatforms;
};

/// Host application, parameters, working directory, launcher and source path.
class TDebuggerLocalPage : public TRunParameterPage {
public:
    // The member initializers make the controls, using the description that the base has stored by
    // then; the body only arranges them. A derived page passes its own description to get other
    // captions for the same controls.
    explicit TDebuggerLocalPage(const TPageDescription& description = LocalPage) : TRunParameterPage(description) {
        FLauncherCheck->setChecked(true);
        FNotSupported->setVisible(false);
        const TPageDescription& d = FPage;
        FHostGroup = Group(d, "HostAppGroupBox", Row{Stretch(FHost), Button(d, "BrowseButton", [this] { BrowseHost(); })});
        FParamGroup = Group(d, "ParamGroupBox", Column{FParams});
        FCWDGroup = Group(d, "CWDGroupBox", Row{Stretch(FCWD), Button("CWDButton", "...", [this] { BrowseCWD(); })});
        FSourceGroup =
            Group(d, "SourcePathGroupBox",
                  Row{Stretch(FSourcePath), Button("SourcePathButton", "...", [this] { EditSourcePath(); })});
        FLauncherGroup = Group(d, "LauncherGroupBox", Column{FLauncherCheck, FLauncher});
        SetBody(Column{FNotSupported, FHostGroup, FParamGroup, FCWDGroup, FSourceGroup, FLauncherGroup, Stretch()});
        OnChange({FLauncherCheck}, [this] { FLauncher->setEnabled(FLauncherCheck->isChecked()); });
    }

protected:
    void Load(IDebugParamOptions& options, std::string_view platform) override {
        SetTextOf(FHost, options.GetHostApplication());
        SetTextOf(FParams, options.GetRunParams());
        SetTextOf(FCWD, options.GetDebugCWD());
        FLauncherCheck->setChecked(options.GetUseLauncher());
        SetTextOf(FLauncher, options.GetLauncher());
        SetTextOf(FSourcePath, options.GetDebugSourcePath());
        // Qt reports no toggle when a check box is set to the state it already has, so the field
        // is set here too and not left to the change handler.
        FLauncher->setEnabled(FLauncherCheck->isChecked());
        // Comes last, because it may fill in a default launcher where the text is empty. Done
        // earlier, it would see the text of the options shown before, and its default would be
        // overwritten.
        Adapt(platform);
    }

    void Store(IDebugParamOptions& options) override {
        // Fields whose group is hidden are written as well, so a value that the present debugger
        // cannot use is kept for another one.
        options.SetHostApplication(TextOf(FHost));
        options.SetRunParams(TextOf(FParams));
        options.SetDebugCWD(TextOf(FCWD));
        options.SetUseLauncher(FLauncherCheck->isChecked());
        options.SetLauncher(TextOf(FLauncher));
        options.SetDebugSourcePath(TextOf(FSourcePath));
        // The texts reach their history lists here, at storing, and not while they are typed.
        for (const QComboBox* box : {FHost, FParams, FCWD, FSourcePath, FLauncher})
            Record(box);
    }

    /// Shows what the responsible debugger can use.
    virtual void Adapt(std::string_view platform) {
        // Load calls this through the virtual, so the page for loading can ask the debugger chosen
        // in its dialog where this one asks the project's.
        if (const auto debugger = ResponsibleDebugger(FProject, platform))
            ShowSupported(debugger->GetSupportedRunParametersCommands(), Supports<IOTADebuggerLoadProcess>(debugger));
    }

    // Shows a group for each supported parameter, or the note when none of the five is supported.
    // If only Parameters and Launcher are, their two groups show and the note and the other three
    // groups are hidden.
    void ShowSupported(TRunParameters supported, const Ref<IOTADebuggerLoadProcess>& loader) {
        FNotSupported->setVisible(
            !supported.HasAny({HostApplication, Parameters, WorkingDirectory, Launcher, SourcePath}));
        FHostGroup->setVisible(supported.Has(HostApplication));
        FParamGroup->setVisible(supported.Has(Parameters));
        FCWDGroup->setVisible(supported.Has(WorkingDirectory));
        FLauncherGroup->setVisible(supported.Has(Launcher));
        FSourceGroup->setVisible(supported.Has(SourcePath));
        // The prompt and the default launcher come from the debugger's ability to load processes;
        // one without it leaves the caption and the text as they are.
        if (!loader || !supported.Has(Launcher))
            return;
        if (const std::string prompt = loader->GetLauncherPromptString(); !prompt.empty())
            FLauncherCheck->setText(ToQt(prompt));
        // Only an empty field gets the default, so the user's own launcher is kept. A default
        // filled in here is stored later like a typed one.
        if (TextOf(FLauncher).empty())
            SetTextOf(FLauncher, loader->GetDefaultLauncher());
    }

    // Opens the dialog on the file named in the field, or in the nearest folder above it that
    // exists.
    void BrowseHost() {
        std::string text = Trim(TextOf(FHost));
        // One pair of quotes round the whole text is taken off, as the file would not be found
        // with them. The length test keeps a lone quote mark from counting as both ends.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        TFileDialog dialog{.Title = FBrowseTitle, .Filter = "Any file (*.*)|*.*"};
        if (FileExists(text)) {
            dialog.FileName = text;
        } else {
            // The nearest folder that exists.
            while (!text.empty() && !DirectoryExists(text)) {
                // Climbs one folder at a time: for /work/gone/app, where only /work exists, it
                // tries /work/gone and then stops at /work.
                const std::string parent = ExtractFileDir(text);
                // A root can be its own parent, and without this test the loop would never end
                // there.
                if (parent == text)
                    break;
                text = parent;
            }
            dialog.InitialDir = text;
        }
        // Without a choice the field stays as it was, quotes included.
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

    // The second name is that of the history list. The page for loading inherits these boxes, so
    // programs run and programs loaded share their histories.
    QComboBox* FHost = HistoryBox("HostAppInput", "hlHostApplication");
    QComboBox* FParams = HistoryBox("ParamInput", "hlRunParameters");
    QComboBox* FCWD = HistoryBox("CWDInput", "hlDebugCWD");
    QComboBox* FSourcePath = HistoryBox("SourcePathInput", "hlDebugSourcePath");
    QComboBox* FLauncher = HistoryBox("LauncherInput", "hlLauncherApplication");
    QCheckBox* FLauncherCheck = CheckBox(FPage, "LauncherCheckBox");
    QLabel* FNotSupported = Note("NotSupportedLabel", FPage.CaptionOf("NotSupportedLabel"));
    // The page for loading puts its own title here.
    std::string FBrowseTitle = "Select Host Application";
    // Set in the constructor's body, so nothing may use them before that. They are kept because
    // ShowSupported shows and hides whole groups.
    QGroupBox *FHostGroup, *FParamGroup, *FCWDGroup, *FSourceGroup, *FLauncherGroup;
};

/// The variables that the program gets beside, or in place of, the IDE's.
class TDebuggerEnvBlockPage : public TRunParameterPage {
public:
    explicit TDebuggerEnvBlockPage(const TPageDescription& description = EnvBlockPage)
        : TRunParameterPage(description) {
        FVariables->SetAllowRootMacOverride(true);
        // The first variable of one's own is meant beside the system's, not in place of them.
        FVariables->EvVariableAdded.Add(this, [this](bool wasEmpty) {
            // Only the first variable ticks the box: a user who clears it afterwards finds it
            // still cleared after adding a second one.
            if (wasEmpty)
                FIncludeSystem->setChecked(true);
        });
        SetBody(Column{Stretch(FVariables), FIncludeSystem});
    }

protected:
    // The platform goes unused, since neither control depends on which debugger is responsible.
    void Load(IDebugParamOptions& options, std::string_view) override {
        FIncludeSystem->setChecked(options.GetIncludeSystemVars());
        FVariables->SetUserVariables(options.GetDebugEnvBlock());
    }

    void Store(IDebugParamOptions& options) override {
        options.SetIncludeSystemVars(FIncludeSystem->isChecked());
        options.SetDebugEnvBlock(FVariables->GetUserVariables());
    }

    TVariableOptionsFrame* FVariables = new TVariableOptionsFrame;
    QCheckBox* FIncludeSystem = CheckBox(FPage, "IncludeSystemVarsCheckBox");
};

/// What the Load Process dialog reads of a debugger, as run parameters.
TRunParameters RunParametersOf(TLoadProcessCommands commands) {
    // Two enumerations name the same five parameters, and this carries one over to the other so
    // that ShowSupported can serve both kinds of page. Commands with HostApplication and Launcher
    // give a set of just those two. The environment block and the symbol tables are left out, as
    // their own pages ask for them.
    TRunParameters parameters;
    for (auto [command, parameter] : {std::pair{TLoadProcessCommand::HostApplication, HostApplication},
                                      {TLoadProcessCommand::Parameters, Parameters},
                                      {TLoadProcessCommand::WorkingDirectory, WorkingDirectory},
                                      {TLoadProcessCommand::Launcher, Launcher},
                                      {TLoadProcessCommand::SourcePath, SourcePath}})
        parameters.Set(parameter, commands.Has(command));
    return parameters;
}

/// The program to load, and what to do once it is loaded.
class TDebuggerLoadProcessPage : public TDebuggerLocalPage {
public:
    // Extends the local page by the choice of what follows loading. The dialog's messages bring
    // the options and the debugger, and the inherited Load and Store do the rest.
    TDebuggerLoadProcessPage() : TDebuggerLocalPage(LoadProcessPage) {
        FBrowseTitle = "Select Process to Load";
        layout()->addWidget(FAfterLoadGroup);
        // The layout starts empty; Adapt fills it with a radio button for each choice that the
        // debugger offers.
        new QVBoxLayout(FAfterLoadGroup);
        OnChange({FHost}, [this] { EnableLoadButton(); });
        // Showing the page decides about the Load button again, because the dialog's other two
        // pages disable it when they are shown.
        OnShow.Add(this, &TDebuggerLoadProcessPage::EnableLoadButton);
        On<TLoadProcessParamsMessage>([this](TLoadProcessParamsMessage& message) {
            // Store carries the controls into the options, and Load carries the options into the
            // controls. Load ends in this page's Adapt, which ignores the platform.
            message.Store ? Store(message.Options) : Load(message.Options, {});
        });
        On<TLoadProcessDebuggerMessage>([this](TLoadProcessDebuggerMessage& message) {
            // The button and the debugger are both set before Adapt, which reads the one and
            // enables or disables the other.
            FLoadButton = message.LoadButton;
            FDebugger = message.Debugger;
            Adapt({});
        });
        On<TAfterLoadMessage>([this](TAfterLoadMessage& message) {
            if (message.Store) {
                // The buttons and the choices run in parallel, so the index of the checked button
                // gives the value. With none checked, the message keeps the value it came with.
                for (size_t index = 0; index < FChoiceButtons.size(); ++index)
                    if (FChoiceButtons[index]->isChecked())
                        message.AfterLoad = FChoices[index].Value;
            } else {
                // Kept even when the present debugger does not offer it, so that it is checked
                // again once a debugger that does is chosen.
                FAfterLoad = message.AfterLoad;
                CheckAfterLoad();
            }
        });
        On<TValidateMessage>([this](TValidateMessage& message) {
            // Only while the page is on screen, since the focus would otherwise go to a field that
            // the user cannot see.
            if (isVisible() && Trim(TextOf(FHost)).empty()) {
                ShowError("Please specify a Process");
                FHost->setFocus();
                message.Refused = true;
            }
        });
    }

private:
    // Fits the page to the debugger chosen in the dialog, not to the project's. It can run before
    // there is one: the commands are then empty, the note takes the place of the parameter groups,
    // and Load is disabled.
    void Adapt(std::string_view) override {
        const TLoadProcessCommands commands =
            FDebugger ? FDebugger->GetSupportedLoadProcessCommands() : TLoadProcessCommands{};
        ShowSupported(RunParametersOf(commands), FDebugger);
        FChoices = AfterLoadChoices(commands);
        // Deleting a Qt widget also takes it out of its layout and its parent. The vector is
        // cleared right after, as it would otherwise keep pointers to deleted buttons.
        for (QRadioButton* button : FChoiceButtons)
            delete button;
        FChoiceButtons.clear();
        for (const TAfterLoadChoice& choice : FChoices) {
            FChoiceButtons.push_back(RadioButton("rbAfterLoad", choice.Caption));
            FAfterLoadGroup->layout()->addWidget(FChoiceButtons.back());
        }
        FAfterLoadGroup->setVisible(!FNotSupported->isVisible() && !FChoices.empty());
        // The rebuilt buttons start unchecked, so the choice has to be made again after they are
        // added.
        CheckAfterLoad();
        EnableLoadButton();
    }

    /// The one chosen last, or else the first that there is.
    void CheckAfterLoad() {
        // Without buttons even index 0 used below would lie outside the vector.
        if (FChoiceButtons.empty())
            return;
        // If the third choice has the wanted value, button 2 is checked; if none has it, button 0
        // is. This relies on the buttons being in the order of the choices.
        const auto found = std::ranges::find(FChoices, FAfterLoad, &TAfterLoadChoice::Value);
        FChoiceButtons[found == FChoices.end() ? 0 : found - FChoices.begin()]->setChecked(true);
    }

    void EnableLoadButton() {
        // A program has to be named, and the debugger has to take one. The visibility is asked
        // relative to the page, so the answer is also right while the page itself is not on
        // screen.
        if (FLoadButton)
            FLoadButton->setEnabled(FHostGroup->isVisibleTo(this) && !Trim(TextOf(FHost)).empty());
    }

    QGroupBox* FAfterLoadGroup = Named<QGroupBox>("rgAfterLoad", ToQt(LoadProcessPage.CaptionOf("rgAfterLoad")));
    std::vector<TAfterLoadChoice> FChoices;
    std::vector<QRadioButton*> FChoiceButtons;
    // Changed only by the message, not by a click on a button: when Adapt rebuilds the buttons,
    // this value decides which one is checked.
    TLoadProcessAfterLoad FAfterLoad = TLoadProcessAfterLoad::DoNotRun;
    Ref<IOTADebuggerLoadProcess> FDebugger;
    // The button belongs to the dialog. The QPointer turns null when the button is deleted, and it
    // is tested before use.
    QPointer<QPushButton> FLoadButton;
};

/// The variables of the program to load, when its debugger can give it any.
class TDebuggerLoadProcessEnvBlockPage : public TDebuggerEnvBlockPage {
public:
    TDebuggerLoadProcessEnvBlockPage() : TDebuggerEnvBlockPage(LoadProcessEnvBlockPage) {
        On<TLoadProcessParamsMessage>([this](TLoadProcessParamsMessage& message) {
            message.Store ? Store(message.Options) : Load(message.Options, {});
        });
        On<TLoadProcessDebuggerMessage>([this](TLoadProcessDebuggerMessage& message) {
            FLoadButton = message.LoadButton;
            // A missing debugger counts as one without the ability. The page is then disabled, yet
            // its values are still stored when the dialog asks for them.
            const bool supported = message.Debugger && message.Debugger->GetSupportedLoadProcessCommands().Has(
                                                           TLoadProcessCommand::EnvironmentBlock);
            setEnabled(supported);
        });
        // Load belongs to the page where the program is named.
        OnShow.Add(this, [this] {
            // The button stays disabled until the program's page is shown again and decides anew.
            if (FLoadButton)
                FLoadButton->setEnabled(false);
        });
    }

private:
    QPointer<QPushButton> FLoadButton;
};

/// Where the debugger looks for symbols, and for which modules.
class TDebuggerSymbolTablePage : public TRunParameterPage {
public:
    explicit TDebuggerSymbolTablePage(const TPageDescription& description = SymbolTablePage)
        : TRunParameterPage(description) {
        const TPageDescription& d = FPage;
        FList->AddColumn("Module Name", 150);
        FList->AddColumn("Symbol Table Path", 250);
        FList->setRootIsDecorated(false);
        // The list holds no texts of its own: the index of a row is its index in FTables. So each
        // change to the table has to be followed by ShowList.
        FList->OnGetText = [this](TVirtualNode& node, int column) {
            return column == 0 ? FTables.ModuleName(node.Index()) : FTables.Path(node.Index());
        };
        // Works like the Edit button. It is shut off along with it, because UpdateButtons disables
        // the whole list and a disabled Qt widget gets no mouse clicks.
        FList->OnDoubleClick.Add(this, [this](const THitInfo&) { EditMapping(true); });
        FList->OnSelectionChanged.Add(this, &TDebuggerSymbolTablePage::UpdateButtons);
        QPushButton* browse = Button("bDirDebugSource", "...", [this] {
            SetTextOf(FSearchPath, DirListDialog(TextOf(FSearchPath),
                                                 {.Caption = "Directories",
                                                  .LabelText = "Ordered list of Debug Symbol Search paths:",
                                                  .BaseDir = FProject ? ExtractFileDir(FProject->GetFileName()) : ""}));
        });
        FGroup = Group(d, "gbSymbolTables",
                       Column{Form{{FieldLabel(d, "ddDebugSymbolSearchPath"), Row{Stretch(FSearchPath), browse}}},
                              FLoadAll, Stretch(Row{Stretch(FList), Column{FUp, FDown, Stretch()}}), FUnspecified,
                              Row{Stretch(), FNew, FEdit, FDelete}});
        SetBody(Column{Stretch(FGroup)});
        OnChange({FLoadAll}, [this] { UpdateButtons(); });
    }

protected:
    void Load(IDebugParamOptions& options, std::string_view) override {
        SetTextOf(FSearchPath, options.GetSymbolSearchPath());
        FLoadAll->setChecked(options.GetLoadAllSymbols());
        FUnspecified->setChecked(options.GetLoadUnspecifiedSymbols());
        FTables = TSymbolTableList(options.GetSymbolTables());
        // Comes last, since it sets the buttons by the check box and the table loaded above. No
        // row is selected, because a row number from the former table would mean another mapping
        // now.
        ShowList({});
    }

    void Store(IDebugParamOptions& options) override {
        options.SetSymbolSearchPath(TextOf(FSearchPath));
        options.SetLoadAllSymbols(FLoadAll->isChecked());
        options.SetLoadUnspecifiedSymbols(FUnspecified->isChecked());
        // The table is stored even while all symbols are to be loaded, so the mappings are still
        // there when that box is cleared again.
        options.SetSymbolTables(FTables.Lines());
        Record(FSearchPath);
    }

    // Open to the derived page, which enables or disables the whole group by the chosen debugger.
    QGroupBox* FGroup;

private:
    // An optional and not a plain number, because row 0 is a valid selection: testing the result
    // tells whether there is a row, not whether it differs from 0.
    std::optional<size_t> SelectedRow() const {
        const TVirtualNode* node = FList->FirstSelected();
        return node ? std::optional(static_cast<size_t>(node->Index())) : std::nullopt;
    }

    void ShowList(std::optional<size_t> selected) {
        // The count is set before the row is fetched, since a new row does not exist in the list
        // until then: a third mapping at row 2 needs a count of three first.
        FList->SetRootNodeCount(static_cast<int>(FTables.Lines().size()));
        FList->Invalidate();
        TVirtualNode* node = selected ? FList->Child(nullptr, static_cast<int>(*selected)) : nullptr;
        FList->SelectOnly(node);
        // Called whatever becomes of the selection, because the Down button also depends on the
        // number of mappings.
        UpdateButtons();
    }

    // Serves New, Edit and the double click. Asked to edit with no row selected, it does nothing.
    void EditMapping(bool existing) {
        const auto row = existing ? SelectedRow() : std::nullopt;
        if (existing && !row)
            return;
        // The fields start empty for a new mapping. Without a result the table and the selection
        // stay as they are; otherwise Replace or Add answers the row to select.
        const auto mapping = AddEditSymbolTablePath(row ? FTables.ModuleName(*row) : "", row ? FTables.Path(*row) : "");
        if (mapping)
            ShowList(row ? FTables.Replace(*row, mapping->first, mapping->second)
                         : FTables.Add(mapping->first, mapping->second));
    }

    void UpdateButtons() {
        // While all symbols are to be loaded, the mappings and the choice for unspecified modules
        // are closed to editing; the search path stays open.
        const bool editable = !FLoadAll->isChecked();
        const auto row = SelectedRow();
        FNew->setEnabled(editable);
        FEdit->setEnabled(editable && row);
        FDelete->setEnabled(editable && row);
        // The row is tested before it is read. Of three rows, row 0 can only go down, row 2 only
        // up, and row 1 both ways.
        FUp->setEnabled(editable && row && *row > 0);
        FDown->setEnabled(editable && row && *row + 1 < FTables.Lines().size());
        FList->setEnabled(editable);
        FUnspecified->setEnabled(editable);
    }

    TSymbolTableList FTables;
    QComboBox* FSearchPath = HistoryBox("ddDebugSymbolSearchPath", "hlDebugSymbolSearchPath");
    QCheckBox* FLoadAll = CheckBox(FPage, "cbLoadAllSymbols");
    QCheckBox* FUnspecified = CheckBox(FPage, "cbLoadSymbolsForUnspecfiedModules");
    TVirtualTree* FList = new TVirtualTree("SymbolTablesListView");
    QPushButton* FNew = Button(FPage, "NewButton", [this] { EditMapping(false); });
    QPushButton* FEdit = Button(FPage, "EditButton", [this] { EditMapping(true); });
    // Without a selected row nothing is deleted; otherwise the row that Delete answers is selected
    // next.
    QPushButton* FDelete = Button(FPage, "DeleteButton", [this] {
        if (const auto row = SelectedRow())
            ShowList(FTables.Delete(*row));
    });
    QPushButton* FUp = Button(FPage, "UpButton", [this] { Move(true); });
    QPushButton* FDown = Button(FPage, "DownButton", [this] { Move(false); });

    // Without a target the list is left alone. Otherwise the target row is selected, so the next
    // click goes on from there.
    void Move(bool up) {
        if (const auto row = SelectedRow())
            if (const auto target = FTables.Move(*row, up))
                ShowList(target);
    }
};

/// Symbol tables in the Load Process dialog, for a debugger that reads them.
class TDebuggerLoadProcessSymbolTablePage : public TDebuggerSymbolTablePage {
public:
    TDebuggerLoadProcessSymbolTablePage() : TDebuggerSymbolTablePage(LoadProcessSymbolTablePage) {
        On<TLoadProcessParamsMessage>([this](TLoadProcessParamsMessage& message) {
            message.Store ? Store(message.Options) : Load(message.Options, {});
        });
        On<TLoadProcessDebuggerMessage>([this](TLoadProcessDebuggerMessage& message) {
            FLoadButton = message.LoadButton;
            // Qt disables the controls inside along with the group but remembers which were
            // disabled on their own, so the states set by UpdateButtons hold again once the group
            // is enabled.
            FGroup->setEnabled(message.Debugger && message.Debugger->GetSupportedLoadProcessCommands().Has(
                                                       TLoadProcessCommand::SymbolTables));
        });
        OnShow.Add(this, [this] {
            // As on the environment page, loading is started only from the page that names the
            // program.
            if (FLoadButton)
                FLoadButton->setEnabled(false);
        });
    }

private:
    QPointer<QPushButton> FLoadButton;
};

}  // namespace

// Three pages are for the project's options and three for the Load Process dialog; each is
// registered with the description that its constructor uses.
void InitRunParameterPages() {
    RegisterPropertySheetClass<TDebuggerLocalPage>(LocalPage);
    RegisterPropertySheetClass<TDebuggerEnvBlockPage>(EnvBlockPage);
    RegisterPropertySheetClass<TDebuggerLoadProcessPage>(LoadProcessPage);
    RegisterPropertySheetClass<TDebuggerLoadProcessEnvBlockPage>(LoadProcessEnvBlockPage);
    RegisterPropertySheetClass<TDebuggerSymbolTablePage>(SymbolTablePage);
    RegisterPropertySheetClass<TDebuggerLoadProcessSymbolTablePage>(LoadProcessSymbolTablePage);
}

// The classes are taken out by name, so each name here has to equal the first entry of its page
// description, and a page registered above needs its line here too.
void DoneRunParameterPages() {
    UnregisterPropertySheetClass("TDebuggerLocalPage");
    UnregisterPropertySheetClass("TDebuggerEnvBlockPage");
    UnregisterPropertySheetClass("TDebuggerLoadProcessPage");
    UnregisterPropertySheetClass("TDebuggerLoadProcessEnvBlockPage");
    UnregisterPropertySheetClass("TDebuggerSymbolTablePage");
    UnregisterPropertySheetClass("TDebuggerLoadProcessSymbolTablePage");
}

}  // namespace tavrin
