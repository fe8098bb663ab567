#include "tavrin/services/startup/EnvironmentList.h"

#include "base/Environment.h"
#include "base/StringList.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

bool HasUserOverride(std::string_view name) {
    return HasAppIniFile() && AppIniFile().ValueExists(EnvironmentVariablesSection, name);
}

}  // namespace

TEnvironmentList::TEnvironmentList(const TStrings& block) {
    for (const std::string& entry : block)
        if (!NameOf(entry).empty())
            FVariables.emplace(NameOf(entry), ValueOf(entry));
}

void TEnvironmentList::AddVariable(std::string_view name, std::string_view value, TVariableUpdateType updateExisting,
                                   bool setInEnvironmentBlock) {
    bool replace = updateExisting == vutUpdate;
    if (updateExisting == vutUpdateIfNoUserOveride)
        replace = setInEnvironmentBlock = !HasUserOverride(name);
    if (!replace && FVariables.contains(name))
        return;
    FVariables[std::string(name)] = value;
    if (setInEnvironmentBlock)
        SetEnvironmentVariable(name, value);
}

std::optional<std::string> TEnvironmentList::Find(std::string_view name) const {
    auto found = FVariables.find(name);
    return found == FVariables.end() ? std::nullopt : std::optional(found->second);
}

TStrings TEnvironmentList::Items() const {
    TStrings items;
    for (const auto& [name, value] : FVariables)
        items.push_back(Concat({name, "=", value}));
    std::ranges::sort(items, TLessText(), NameOf);
    return items;
}

namespace {

TOTAExtensionSlot EnvironmentListSlot;

}  // namespace

void InitEnvironmentList() {
    if (!EnvironmentListSlot.Added())
        EnvironmentListSlot.Add(New<TEnvironmentList>(EnvironmentBlock()));
}

void DoneEnvironmentList() {
    EnvironmentListSlot.Remove();
}

}  // namespace tavrin
