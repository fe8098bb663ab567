#pragma once

#include <string>
#include <string_view>

namespace tavrin {

/// The name with "_" for each character that an MSBuild property cannot have there. Empty when it has no usable
/// character, or is the name of one of MSBuild's own elements.
std::string MakeValidPropertyName(std::string_view name);

}  // namespace tavrin
