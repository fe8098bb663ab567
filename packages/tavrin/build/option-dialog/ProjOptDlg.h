#pragma once

#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/build/options/TasksIntf.h"
#include "tavrin/services/ui/BaseOptionsForm.h"

namespace tavrin {

struct TProjectOptionsSetup {
    /// For the caption; empty for the default options.
    std::string ProjectName;
    Ref<ICustomProject> Project;
    /// The one to start with; by default the base.
    Ref<IBuildConfiguration> Config;
    /// Without a project: the personality, and the options that offer the configurations.
    std::string Personality;
    Ref<IInterface> Options;
    /// To edit the options of this file alone.
    std::string LocalOverrideFile;
};

/// The options of a project's configurations, or of an option set. The rows write into them at once, so whoever opens
/// the dialog takes the changes back after Cancel.
class TProjectOptionsDialog : public TBaseOptionsForm {
public:
    explicit TProjectOptionsDialog(TProjectOptionsSetup setup);

    /// These add a page for each group that is not hidden.
    void AddGroups(TOTAOptionGroupArray groups);
    void AddTasks(TOTATaskArray tasks);
    /// By the page's path or caption, and the path of an option or the name of a control.
    void SelectPage(std::string_view page, std::string_view option = {});

    Ref<IBuildConfiguration> GetConfiguration() const { return FConfig; }
    std::string GetPlatform() const { return FConfig ? FConfig->GetPlatform() : ""; }

    void setVisible(bool visible) override;

    /// For the opener to set and read.
    QCheckBox* const DefaultOpts;

protected:
    /// These broadcast TGetConfigurationMessage and TSetConfigurationMessage. The configuration is never null.
    virtual void RebroadcastForGet(const Ref<IBuildConfiguration>& config);
    virtual void RebroadcastForSet(const Ref<IBuildConfiguration>& config);

    void LoadState() override;
    void SaveState() override;
    void DoFocusControl() override;
    bool CloseQuery(TModalResult result) override;

    const Ref<ICustomProject>& Project() const { return FSetup.Project; }

private:
    void CreateBars();
    void AddToConfigList(const Ref<IBuildConfiguration>& config, int depth);
    void PopulatePlatformList();
    int ConfigurationIndex(const Ref<IBuildConfiguration>& config) const;
    void ShowSelection();
    void SelectionChanged();
    void UpdateCaption();
    void CreateGroupPage(const Ref<IOTAOptionGroup>& group);
    void ActivePageChanged();

    TProjectOptionsSetup FSetup;
    Ref<IProjectBuildConfigurations> FConfigurations;
    Ref<IBuildConfiguration> FConfig;
    /// What the items of the two lists stand for.
    TConfigurationArray FListedConfigs;
    TStrings FListedPlatforms;
    QComboBox* FConfigBox;
    QComboBox* FPlatformBox;
    QWidget* FOptionSetPanel = nullptr;
    QWidget* FPlatformPanel = nullptr;
};

/// Runs the dialog on the option set alone, and answers whether it was accepted.
bool EditOptionSetValues(const Ref<IOptionSet>& optionSet);

}  // namespace tavrin
