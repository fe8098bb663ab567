#pragma once

#include <string_view>

/// What the design library says of the web component classes.
namespace quenmar {

/// Whether the class is the ancestor or descends from it, as the design library in use describes it; without a
/// description only the same name counts. Names compare ignoring case.
bool ClassInheritsFrom(std::string_view className, std::string_view ancestor);

}  // namespace quenmar
