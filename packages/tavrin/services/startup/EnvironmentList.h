#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin {

/// The section of AppIniFile with the user's overrides, one value for each variable.
inline constexpr char EnvironmentVariablesSection[] = "Environment Variables";

/// What AddVariable does with a variable that exists.
enum TVariableUpdateType { vutNoUpdate, vutUpdate, vutUpdateIfNoUserOveride };

/// The variables that the process started with and those that the IDE defines, without the user's overrides.
/// Names keep their case, as the system's do. Main thread only. The IDE's own is offered as
/// `Service<TEnvironmentList>()` from just after the services' start, before the settings are read, to their end.
class TEnvironmentList : public virtual IInterface {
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

/// Offers the IDE's list, taken from the process; a second call does nothing.
void InitEnvironmentList();
void DoneEnvironmentList();

}  // namespace tavrin
