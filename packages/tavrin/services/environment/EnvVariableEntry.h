#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

struct TEnvVariable {
    std::string Name;
    std::string Value;
};

/// Asks for a variable's name and value, in the dialog "VariableEntry"; nothing when cancelled.
std::optional<TEnvVariable> GetEnvVariableInfo(std::string_view caption, bool allowRootMacOverride,
                                               const TEnvVariable& initial);

}  // namespace tavrin
