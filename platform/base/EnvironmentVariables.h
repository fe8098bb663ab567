#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

/// The process's environment variables. Safe on any thread: every read and change holds one lock.
inline namespace tessel {

/// Names keep their case. Children get the variables as they are when they start.
std::optional<std::string> FindEnvironmentVariable(std::string_view name);
std::string GetEnvironmentVariable(std::string_view name);
void SetEnvironmentVariable(std::string_view name, std::string_view value);
void DeleteEnvironmentVariable(std::string_view name);
/// All of them, as "NAME=value".
TStrings EnvironmentBlock();

}  // namespace tessel
