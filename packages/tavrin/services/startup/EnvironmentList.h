#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace tavrin {

/// The section of AppIniFile with the user's overrides, one value for each variable.
inline constexpr char EnvironmentVariablesSection[] = "Environment Variables";

/// What AddVariable does with a variable that exists.
enum TVariableUpdateType { vutNoUpdate, vutUpdate, vutUpdateIfNoUserOveride };

/// The variables that the process started with and those that the IDE defines, without the user's overrides.
/// Names keep their case, as the system's do. Main thread only.
class TEnvironmentList {
public:
    /// From "NAME=value" entries.
    explicit TEnvironmentList(const TStrings& block);

    void AddVariable(std::string_view name, std::string_view value, TVariableUpdateType updateExisting,
                     bool setInEnvironmentBlock);
    std::optional<std::string> Find(std::string_view name) const;
    std::string Value(std::string_view name) const { return Find(name).value_or(""); }
    /// As "NAME=value", sorted by name.
    TStrings Items() const;

private:
    std::map<std::string, std::string, std::less<>> FVariables;
};

/// Taken from the process on first use.
TEnvironmentList& EnvironmentList();

}  // namespace tavrin
