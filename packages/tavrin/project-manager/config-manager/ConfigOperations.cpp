#include "tavrin/project-manager/config-manager/ConfigOperations.h"

#include "base/Format.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {

TConfigOperationResult ForEachConfiguration(const TCustomProjects& projects, std::string_view name,
                                            const TConfigOperationProc& operation) {
    TConfigOperationResult result;
    for (const auto& project : projects) {
        const auto configurations = ConfigurationsOf(project);
        if (!configurations)
            continue;
        try {
            if (const auto config = configurations->GetConfiguration(name))
                operation(*configurations, config);
            else
                result.Missing.push_back(ProjectNameOf(*project));
        } catch (const Exception& error) {
            result.Errors += Concat({ProjectNameOf(*project), ": ", error.what(), CRLF});
        }
    }
    return result;
}

std::string MostActiveConfiguration(const TCustomProjects& projects) {
    TTextMap<int> counts;
    std::string best;
    for (const auto& project : projects) {
        const auto configurations = ConfigurationsOf(project);
        if (const auto active = configurations ? configurations->GetActiveConfiguration() : nullptr)
            if (const int count = ++counts[active->GetName()]; count > counts[best])
                best = active->GetName();
    }
    return best;
}

std::string OptionSetsText(IProjectBuildConfigurations& configurations) {
    // Each entry follows a blank, the first too, and the later ones a semicolon before it.
    std::string text;
    for (const auto& config : configurations.GetGlobalConfigurations())
        for (const auto& optionSet : config->GetReferences())
            text = Format("%s%s %s (%s)", text, text.empty() ? "" : ";", ExtractModuleName(optionSet->GetFilename()),
                          config->GetName());
    return text;
}

std::string GetDependencyText(const Ref<ICustomProject>& project) {
    TStrings names;
    for (const auto& dependency : MainProjectGroup().GetProjectDependencies(project))
        names.push_back(ProjectNameOf(*dependency));
    return Join(names, ";");
}

std::string ProjectNameOf(ICustomProject& project) {
    return ExtractModuleName(project.GetFileName());
}

}  // namespace tavrin
