#pragma once

#include <string>

#include "controls/PropertySheets.h"

/// What the project options dialog tells its pages: the personality and the configuration they show, and, in a
/// personality's dialog, the options that belong to no configuration.
namespace tavrin {

struct IBuildConfiguration;
struct ICustomProject;
struct ICustomProjectOptions;

// Beside the messages of every options dialog

struct TPersonalityMessage : TSheetMessage {
    explicit TPersonalityMessage(std::string personality) : Personality(std::move(personality)) {}
    std::string Personality;
};
/// The dialog leaves the configuration, or was accepted: put the controls' values into it.
struct TGetConfigurationMessage : TSheetMessage {
    explicit TGetConfigurationMessage(Ref<IBuildConfiguration> config) : Config(std::move(config)) {}
    Ref<IBuildConfiguration> Config;
};
/// Show the configuration's values.
struct TSetConfigurationMessage : TSheetMessage {
    explicit TSetConfigurationMessage(Ref<IBuildConfiguration> config) : Config(std::move(config)) {}
    Ref<IBuildConfiguration> Config;
};
/// Sent to the active page, which turns off the bars that mean nothing to it.
struct TShowBarsMessage : TSheetMessage {
    bool Configuration = true;
    bool Platform = true;
};

// The options that belong to no configuration

struct TProjectOptionsMessage : TSheetMessage {
    /// Empty for the default options.
    Ref<ICustomProject> Project;
    /// Ask them for IDebugParamOptionsPlatforms, IPackageOptions and the like.
    Ref<ICustomProjectOptions> Options;
    std::string OptionFileName;
};

/// Before the dialog shows: fill the controls.
struct TLoadProjectOptionsMessage : TProjectOptionsMessage {};
/// After OK: apply the controls.
struct TStoreProjectOptionsMessage : TProjectOptionsMessage {};

}  // namespace tavrin
