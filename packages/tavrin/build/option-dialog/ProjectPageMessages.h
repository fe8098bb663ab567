#pragma once

#include <string>

#include "controls/PropertySheets.h"

/// What a personality's project options dialog tells its pages about the options that belong to no configuration.
namespace tavrin {

struct ICustomProject;
struct ICustomProjectOptions;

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
