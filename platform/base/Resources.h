#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The files that ship with the IDE: data/ in the sources, share/ in an installation. A name is a path below it.
inline namespace tessel {

std::string ResourcePath(std::string_view name);
std::optional<std::string> FindResource(std::string_view name);
/// Throws when the installation lacks it.
std::string LoadResource(std::string_view name);

}  // namespace tessel
