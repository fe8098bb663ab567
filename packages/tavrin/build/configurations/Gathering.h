#pragma once

#include "tavrin/build/configurations/ConfigurationIntf.h"

inline namespace dravel {
struct IOTAProjectGroup;
}

/// What several projects have between them, each thing once and in the order met.
namespace tavrin {

using TCustomProjects = std::vector<Ref<ICustomProject>>;

struct TGatherOptions {
    /// Only what every project has.
    bool CommonOnly = false;
    bool Sorted = false;
    /// For configurations.
    bool IncludeBase = false;
    /// For platforms.
    bool EnabledOnly = false;
};

TCustomProjects ProjectsOf(IOTAProjectGroup& group);

TStrings GatherConfigurations(const TCustomProjects& projects, TGatherOptions options);
TStrings GatherPlatforms(const TCustomProjects& projects, TGatherOptions options);
/// Those of the configurations with that name, or of all.
TOptionSetArray GatherOptionSets(const TCustomProjects& projects, std::string_view configName = {});

}  // namespace tavrin
