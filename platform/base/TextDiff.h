#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

/// Differences between two texts, line by line.
inline namespace tessel {

/// The unified form, three lines of context around each change: "--- old", "+++ new", "@@ -a,b +c,d @@", then lines
/// marked " ", "-" or "+". Empty when the texts have the same lines.
std::string UnifiedDiff(std::string_view oldName, std::string_view oldText, std::string_view newName,
                        std::string_view newText);

}  // namespace tessel
