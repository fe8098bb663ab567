#pragma once

#include "tavrin/build/configurations/Gathering.h"

namespace tavrin {

enum class TConfigOperation { Add, Delete, AddOptionsetRef, RemoveOptionsetRef };

/// Lists all the projects with some selected, and runs the operation on the selection as often as the user likes.
void PerformConfigOperation(const TCustomProjects& selected, const TCustomProjects& all, TConfigOperation operation);

struct TNewConfiguration {
    std::string Name;
    /// Those that have no configuration of that name yet.
    TCustomProjects Projects;
};
/// Asks for the name of a configuration to be added to the projects. Nothing when the user cancels.
std::optional<TNewConfiguration> AddNewConfigurationDialog(const TCustomProjects& projects,
                                                           std::string_view parentNames);

}  // namespace tavrin
