#pragma once

#include <optional>

#include "base/Text.h"
#include "tavrin/build/configurations/Gathering.h"

/// Let the user tick some of what the projects have between them. Nothing when cancelled.
namespace tavrin {

std::optional<TStrings> SelectConfigurations(const TStrings& ticked, const TCustomProjects& projects);
std::optional<TStrings> SelectPlatforms(const TStrings& ticked, const TCustomProjects& projects);

}  // namespace tavrin
