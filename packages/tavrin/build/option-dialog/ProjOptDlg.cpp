#include "tavrin/build/option-dialog/ProjOptDlg.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Settings.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/build/option-dialog/ApplyOptionSetDlg.h"
#include "tavrin/build/option-dialog/ConfigurationImages.h"
#include "tavrin/build/option-dialog/TaskOptionsPage.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/PathDisplay.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "ui/Components.h"
#include "ui/Images.h"

namespace tavrin {

namespace {

constexpr char AllPlatforms[] = "All platforms";

/// For groups and for tasks.
template <class T>
void SortPages(std::vector<Ref<T>>& items) {
    std::ranges::sort(
        items, {}, [](const Ref<T>& item) { return std::pair(item->GetPageIndex(), LowerCase(item->Description())); });
}

std::string PlatformCaption(std::string_view name) {
    const auto platform = PlatformManager().GetPlatform(name);
    return platform ? platform->GetDisplayName() : std::string(name.empty() ? AllPlatforms : name);
}

void AddChoice(QComboBox& box, int image, const std::string& caption, bool active) {
    box.addItem(ProjectTreeIcon(image, -1), ToQt(active ? caption + " (active)" : caption));
}

}  // namespace

TProjectOptionsDialog::TProjectOptionsDialog(TProjectOptionsSetup setup)
    : DefaultOpts(CheckBox("DefaultOpts", "Default")),
      FSetup(std::move(setup)),
      FConfigBox(ComboBox("cbConfig")),
      FPlatformBox(ComboBox("cbPlatform")) {
    if (FSetup.Project) {
        FSetup.Personality = FSetup.Project->GetPersonality();
        FSetup.Options = FSetup.Project->GetOptions();
    }
    FConfigurations = Supports<IProjectBuildConfigurations>(FSetup.Options);
    FConfig = FSetup.Config;
    if (FConfigurations) {
        AddToConfigList(FConfigurations->GetBaseConfiguration(), 0);
        if (!FConfig || !FSetup.LocalOverrideFile.empty())
            FConfig = FListedConfigs.at(ConfigurationIndex(FConfig));
        PopulatePlatformList();
    }
    ShowSelection();
    CreateBars();
    UpdateCaption();

    SetHelpContext(DefaultOpts, 1760);
    ButtonArea().addWidget(DefaultOpts);
    OnChange({FConfigBox, FPlatformBox}, [this] { SelectionChanged(); });
    Pages().OnChange.Add(this, [this] {
        if (isVisible())
            ActivePageChanged();
    });
}

// The bars

void TProjectOptionsDialog::CreateBars() {
    QPushButton* apply = Button("bLoad", "&Apply...", [this] {
        if (Pages().Broadcast(TValidateMessage())) {
            RebroadcastForGet(FConfig);
            if (ApplyOptionSet({FConfig}, Project() != nullptr))
                RebroadcastForSet(FConfig);
        }
    });
    QPushButton* save = Button("bSave", "&Save...", [this] {
        if (Pages().Broadcast(TValidateMessage())) {
            RebroadcastForGet(FConfig);
            SaveConfigurationToOptionSet(*FConfig, FSetup.Personality);
        }
    });
    QLabel* configLabel = Label("Label1", "Build Configuration:");
    QLabel* platformLabel = Label("Label2", "Platform:");
    platformLabel->setMinimumWidth(configLabel->sizeHint().width());

    FOptionSetPanel = Panel(Row{configLabel, Stretch(FConfigBox), apply, save});
    FOptionSetPanel->setEnabled(FConfig != nullptr);
    FPlatformPanel = Panel(Row{platformLabel, Stretch(FPlatformBox)});
    SetComponentName(FOptionSetPanel, "OptionSetPanel");
    SetComponentName(FPlatformPanel, "PlatformPanel");
    HeaderArea().addWidget(FOptionSetPanel);
    HeaderArea().addWidget(FPlatformPanel);
}

void TProjectOptionsDialog::AddToConfigList(const Ref<IBuildConfiguration>& config, int depth) {
    const auto active = FConfigurations->GetActiveConfiguration();
    AddChoice(*FConfigBox, ConfigurationImageIndex(depth == 0 ? TConfigPMImage::BaseConfig : TConfigPMImage::Config),
              std::string(3 * depth, ' ') + config->GetName(), active && active->GetName() == config->GetName());
    if (FSetup.LocalOverrideFile.empty())
        FListedConfigs.push_back(config);
    else
        FListedConfigs.push_back(config->GetLocalOverride(FSetup.LocalOverrideFile));

    for (const auto& child : config->GetChildren())
        if (child->GetPlatform().empty())
            AddToConfigList(child, depth + 1);
}

void TProjectOptionsDialog::PopulatePlatformList() {
    const TStrings enabled = FConfigurations->GetEnabledPlatforms();
    if (!FSetup.LocalOverrideFile.empty() || enabled.size() < 2) {
        // Without the bar there would be no way from a platform's values to those of all.
        if (FConfig && !FConfig->GetPlatform().empty())
            FConfig = FConfig->GetPlatformConfiguration({});
        return;
    }
    FListedPlatforms = enabled;
    FListedPlatforms.insert(FListedPlatforms.begin(), "");
    for (const std::string& name : FListedPlatforms)
        AddChoice(*FPlatformBox, PlatformImageIndex(name), PlatformCaption(name),
                  !name.empty() && name == FConfigurations->GetActivePlatform());
}

int TProjectOptionsDialog::ConfigurationIndex(const Ref<IBuildConfiguration>& config) const {
    for (int index = 0; config && index < std::ssize(FListedConfigs); ++index)
        if (SameText(FListedConfigs[index]->GetName(), config->GetName()))
            return index;
    return 0;
}

void TProjectOptionsDialog::ShowSelection() {
    const QSignalBlocker quietConfig(FConfigBox), quietPlatform(FPlatformBox);
    FConfigBox->setCurrentIndex(ConfigurationIndex(FConfig));
    FPlatformBox->setCurrentIndex(std::max(IndexText(GetPlatform(), FListedPlatforms), 0));
}

void TProjectOptionsDialog::SelectionChanged() {
    const std::string platform = FListedPlatforms.empty() ? "" : FListedPlatforms.at(FPlatformBox->currentIndex());
    const auto chosen = FListedConfigs.at(FConfigBox->currentIndex())->GetPlatformConfiguration(platform);
    Guarded([&] {
        if (chosen == FConfig || !Pages().Broadcast(TValidateMessage()))
            return;
        RebroadcastForGet(FConfig);
        FConfig = chosen;
        RebroadcastForSet(FConfig);
    });
    ShowSelection();
    UpdateCaption();
}

void TProjectOptionsDialog::UpdateCaption() {
    std::string caption =
        FSetup.ProjectName.empty() ? "Default Project Options" : Format("Project Options for %s", FSetup.ProjectName);
    if (FConfig)
        caption += Format(" - %s %s", FConfig->GetName(), sConfiguration);
    if (FConfigurations && FConfigurations->GetSupportedPlatforms().size() > 1)
        caption += Format(" (%s)", PlatformCaption(GetPlatform()));
    SetCaption(caption);
}

void TProjectOptionsDialog::RebroadcastForGet(const Ref<IBuildConfiguration>& config) {
    Pages().Broadcast(TGetConfigurationMessage(config));
}

void TProjectOptionsDialog::RebroadcastForSet(const Ref<IBuildConfiguration>& config) {
    Pages().Broadcast(TSetConfigurationMessage(config));
}

// The pages

void TProjectOptionsDialog::AddGroups(TOTAOptionGroupArray groups) {
    SortPages(groups);
    for (const auto& group : groups)
        if (!group->Hidden())
            CreateGroupPage(group);
}

void TProjectOptionsDialog::AddTasks(TOTATaskArray tasks) {
    SortPages(tasks);
    for (const auto& task : tasks)
        AddGroups(task->Groups());
}

void TProjectOptionsDialog::CreateGroupPage(const Ref<IOTAOptionGroup>& group) {
    using enum TPropertyDisplayOption;
    auto* page = Named<TOptionGroupPage>(Format("TOptionGroupPage%d", Pages().count() + 1), group,
                                         TPropertyDisplayOptions{FullEvaluate, ShowInheritance, ShowOverrideState});
    const auto taskGroup = Supports<IOTATaskOptionGroup>(group);
    if (const auto task = taskGroup ? Service<TOptionManager>()->GetTask(taskGroup->TaskName()) : nullptr)
        (page->Caption.empty() ? page->Caption : page->Area) = task->Description();
    Pages().Add(page);
}

void TProjectOptionsDialog::SelectPage(std::string_view page, std::string_view option) {
    FocusControlName = option;
    for (TPropertySheet* sheet : Pages().Sheets()) {
        if (SameText(sheet->Path(), page) || SameText(sheet->Caption, page)) {
            Pages().SetActivePage(sheet);
            SetCurrentArea(sheet->Path());
            return;
        }
    }
}

void TProjectOptionsDialog::ActivePageChanged() {
    TShowBarsMessage bars;
    if (TPropertySheet* page = Pages().ActivePage())
        page->Dispatch(bars);
    FOptionSetPanel->setVisible(UseMSBuildSarvik() && bars.Configuration && !Supports<IOptionSet>(FConfig));
    FPlatformPanel->setVisible(UseMSBuildSarvik() && bars.Platform && !FListedPlatforms.empty());

    if (auto* page = dynamic_cast<TOptionGroupPage*>(Pages().ActivePage()))
        page->Initialize(Project(), FSetup.Personality, FConfig);
}

// Showing and closing

void TProjectOptionsDialog::setVisible(bool visible) {
    if (visible && !isVisible() && FConfig)
        RebroadcastForSet(FConfig);
    TBaseOptionsForm::setVisible(visible);
}

void TProjectOptionsDialog::LoadState() {
    TOptionGroupPage::Middle = AppIniFile().ReadInteger(IniSection(), "VSplit", TOptionGroupPage::DefaultMiddle);
    ActivePageChanged();
    TBaseOptionsForm::LoadState();
}

void TProjectOptionsDialog::SaveState() {
    TBaseOptionsForm::SaveState();
    AppIniFile().WriteInteger(IniSection(), "VSplit", TOptionGroupPage::Middle);
}

void TProjectOptionsDialog::DoFocusControl() {
    if (auto* page = dynamic_cast<TOptionGroupPage*>(Pages().ActivePage()))
        page->SelectOption(FocusControlName);
    else
        TBaseOptionsForm::DoFocusControl();
}

bool TProjectOptionsDialog::CloseQuery(TModalResult result) {
    if (!TBaseOptionsForm::CloseQuery(result))
        return false;
    if (result == Ok && FConfig)
        RebroadcastForGet(FConfig);
    return true;
}

bool EditOptionSetValues(const Ref<IOptionSet>& optionSet) {
    constexpr size_t longestName = 60;
    const std::string personality = optionSet->GetPersonality();
    TProjectOptionsDialog dialog({.Config = optionSet, .Personality = personality});
    dialog.DefaultOpts->hide();
    dialog.AddGroups(Service<TOptionManager>()->FilterGroups(personality));
    dialog.AddTasks(Service<TOptionManager>()->FilterTasks(personality));
    dialog.SetCaption("Editing option set " + CompactPath(optionSet->GetFilename(), longestName));
    return dialog.Execute();
}

}  // namespace tavrin
