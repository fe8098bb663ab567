#pragma once

#include <functional>

#include "tavrin/build/configurations/Gathering.h"

/// What the configuration manager knows and does, for several projects at once. No windows here.
namespace tavrin {

struct TConfigOperationResult {
    /// The names of the projects that have no such configuration.
    TStrings Missing;
    /// A line for each project that failed.
    std::string Errors;
};
using TConfigOperationProc = std::function<void(IProjectBuildConfigurations&, const Ref<IBuildConfiguration>&)>;
/// Hands over each project's configuration of that name. A project that fails does not stop the others.
TConfigOperationResult ForEachConfiguration(const TCustomProjects& projects, std::string_view name,
                                            const TConfigOperationProc& operation);

/// The name that is active in most of the projects; of several, the first to get that far.
std::string MostActiveConfiguration(const TCustomProjects& projects);
/// "Fast (Release); Trace (Debug)"
std::string OptionSetsText(IProjectBuildConfigurations& configurations);
/// The names of the projects that it depends on, with ";" between them.
std::string GetDependencyText(const Ref<ICustomProject>& project);
std::string ProjectNameOf(ICustomProject& project);

}  // namespace tavrin
