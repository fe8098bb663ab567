#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace tavrin {

/// The user's overrides of environment variables while they are edited. Never holds a name twice, whatever its case.
class TVariableOverrides {
public:
    /// As "NAME=value", in the order shown.
    const TStrings& Items() const { return FItems; }
    void SetItems(TStrings items) { FItems = std::move(items); }
    int IndexOfName(std::string_view name) const;

    /// These two answer the index of the override, or -1 for an empty name. When another override has the name, that
    /// one takes the value if ConfirmChange agrees.
    int AddNew(std::string_view name, std::string_view value);
    int Edit(int index, std::string_view name, std::string_view value);
    void Delete(int index);

    /// The variables that are overridden, as "NAME=value".
    TStrings SystemVariables() const;

    /// Whether each change is applied to this process's environment at once.
    bool ChangeEnv = false;
    std::function<bool(std::string_view question)> ConfirmChange;
    /// Supplies other system variables than those of EnvironmentList.
    std::function<TStrings()> OnGetEnvironmentList;

private:
    bool ChangeValue(int index, std::string_view value);
    void Put(int index, std::string_view name, std::string_view value);
    void Restore(std::string_view name) const;

    TStrings FItems;
};

}  // namespace tavrin
