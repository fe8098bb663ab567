#pragma once

#include "msbuild/Expander.h"

namespace msbuild {

/// Whether the "Condition" of the expander's element holds; an empty one does. Exists looks from the given directory,
/// else from the project's. A condition that is malformed anywhere, or not Boolean, is an EProjectError.
bool ConditionHolds(const TExpander& expander, std::string_view directory = {});

/// "true", "on" and "yes", or "false", "off" and "no".
std::optional<bool> ParseBoolean(std::string_view text);

}  // namespace msbuild
