#include "tavrin/build/configurations/Gathering.h"

#include <algorithm>

#include "plugin-api/Projects.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {
namespace {

template <class F>
TStrings GatherNames(const TCustomProjects& projects, TGatherOptions options, F namesOf) {
    TStrings names;
    std::map<std::string, size_t> counts;
    for (const auto& project : projects)
        if (auto configurations = ConfigurationsOf(project))
            for (const std::string& name : namesOf(*configurations))
                if (counts[name]++ == 0)
                    names.push_back(name);
    if (options.CommonOnly)
        std::erase_if(names, [&](const std::string& name) { return counts[name] < projects.size(); });
    if (options.Sorted)
        std::ranges::sort(names, TLessText{});
    return names;
}

}  // namespace

TCustomProjects ProjectsOf(IOTAProjectGroup& group) {
    TCustomProjects projects;
    for (int index = 0; index < group.GetProjectCount(); ++index)
        projects.push_back(As<ICustomProject>(group.GetProject(index)));
    return projects;
}

TStrings GatherConfigurations(const TCustomProjects& projects, TGatherOptions options) {
    return GatherNames(projects, options, [&](IProjectBuildConfigurations& configurations) {
        TStrings names = configurations.GetNames();
        if (!options.IncludeBase)
            std::erase(names, configurations.GetBaseConfiguration()->GetName());
        return names;
    });
}

TStrings GatherPlatforms(const TCustomProjects& projects, TGatherOptions options) {
    return GatherNames(projects, options, [&](IProjectBuildConfigurations& configurations) {
        return options.EnabledOnly ? configurations.GetEnabledPlatforms() : configurations.GetSupportedPlatforms();
    });
}

TOptionSetArray GatherOptionSets(const TCustomProjects& projects, std::string_view configName) {
    TOptionSetArray optionSets;
    std::set<std::string> files;
    for (const auto& project : projects) {
        auto configurations = ConfigurationsOf(project);
        if (!configurations)
            continue;
        for (const auto& config : configurations->GetGlobalConfigurations())
            if (configName.empty() || SameText(config->GetName(), configName))
                std::ranges::copy_if(config->GetReferences(), std::back_inserter(optionSets),
                                     [&](const auto& each) { return files.insert(each->GetFilename()).second; });
    }
    return optionSets;
}

}  // namespace tavrin
