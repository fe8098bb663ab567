/*
 * Keeps the overrides as "NAME=value" texts and, while ChangeEnv is on, carries each edit into the
 * process's environment. Additions and edits reach Put, which writes both places; renames and
 * deletions call Restore, which gives the old name its system value back. ConfirmChange must be
 * set before a name can collide.
 */
#include "tavrin/services/environment/VariableOverrides.h"

#include "base/Environment.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "plugin-api/Services.h"
#include "tavrin/services/startup/EnvironmentList.h"

namespace tavrin {

int TVariableOverrides::IndexOfName(std::string_view name) const {
    return TStringList(FItems).IndexOfName(name);
}

int TVariableOverrides::AddNew(std::string_view name, std::string_view value) {
    if (name.empty())
        return -1;
    if (const int existing = IndexOfName(name); existing >= 0) {
        ChangeValue(existing, value);
        // The index is the same whether or not the change was confirmed.
        return existing;
    }
    FItems.emplace_back();
    const int index = static_cast<int>(FItems.size()) - 1;
    Put(index, name, value);
    return index;
}

int TVariableOverrides::Edit(int index, std::string_view name, std::string_view value) {
    if (name.empty())
        return -1;
    if (const int existing = IndexOfName(name); existing >= 0 && existing != index) {
        if (!ChangeValue(existing, value))
            return index;
        Delete(index);
        // Delete may have moved the entry: with A, B, C, renaming row 0 to C finds C at 2 before
        // and at 1 afterwards.
        return IndexOfName(name);
    }
    // Must precede Put: if the name is unchanged, restoring later would undo the new value.
    Restore(NameOf(FItems.at(index)));
    Put(index, name, value);
    return index;
}

void TVariableOverrides::Delete(int index) {
    Restore(NameOf(FItems.at(index)));
    FItems.erase(FItems.begin() + index);
}

TStrings TVariableOverrides::SystemVariables() const {
    if (OnGetEnvironmentList)
        return OnGetEnvironmentList();
    const auto environment = Service<TEnvironmentList>();
    return environment ? environment->Items() : EnvironmentBlock();
}

bool TVariableOverrides::ChangeValue(int index, std::string_view value) {
    // The listed spelling stays: typing "path" where "PATH" is listed changes the value of PATH.
    const std::string name(NameOf(FItems[index]));
    if (!ConfirmChange(Format("Environment variable '%s' already defined.  Change value to '%s'?", name, value)))
        return false;
    Put(index, name, value);
    return true;
}

void TVariableOverrides::Put(int index, std::string_view name, std::string_view value) {
    if (ChangeEnv)
        SetEnvironmentVariable(name, value);
    FItems[index] = Concat({name, "=", value});
}

void TVariableOverrides::Restore(std::string_view name) const {
    if (!ChangeEnv)
        return;
    // A variable that the system list lacks existed only as an override, so it is removed
    // altogether.
    if (const auto value = TEnvironmentList(SystemVariables()).Find(name))
        SetEnvironmentVariable(name, *value);
    else
        DeleteEnvironmentVariable(name);
}

}  // namespace tavrin
