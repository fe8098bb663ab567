#pragma once

#include <string>
#include <string_view>

/// The images that the build makes of data/keymaps. Their names ignore case.
namespace tavrin {

/// The image of the default mapping, which the key engine holds from its start.
constexpr std::string_view DefaultKeyMapName = "INTERNAL";

/// Both throw EKeyboardError.
std::string LoadKeyMapResource(std::string_view name);
std::string LoadDefaultKeyMapResource();

}  // namespace tavrin
