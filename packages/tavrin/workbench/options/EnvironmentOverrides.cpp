/*
 * Keeps the user's environment variables in step between the settings, the running process and the
 * environment file. Storing first undoes the old overrides and then applies the new ones;
 * restoring returns the process to an earlier block and lays the stored overrides over it.
 */
#include "tavrin/workbench/options/EnvironmentOverrides.h"

#include "base/Environment.h"
#include "base/StringList.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/startup/EnvironmentList.h"
#include "tavrin/workbench/options/EnvironmentFile.h"

namespace tavrin {
namespace {

void SetVariables(const TStrings& variables) {
    for (const std::string& variable : variables)
        if (!NameOf(variable).empty())
            SetEnvironmentVariable(NameOf(variable), ValueOf(variable));
}

}  // namespace

TStrings StoredEnvironmentOverrides() {
    TStrings overrides;
    for (const auto& [name, value] : AppIniFile().ReadSectionValues(EnvironmentVariablesSection))
        if (!name.empty() && !SameText(name, RootMacEnv))
            overrides.push_back(name + "=" + value);
    return overrides;
}

void StoreEnvironmentOverrides(const TStrings& overrides) {
    const auto environment = As<TEnvironmentList>(QuorvelIDEServices);
    for (const std::string& old : StoredEnvironmentOverrides()) {
        // An override that is dropped must not linger: the variable gets the system's value back,
        // or goes if the system has none. This reads the old overrides, so it has to come before
        // the section is erased.
        if (const auto systemValue = environment->Find(NameOf(old)))
            SetEnvironmentVariable(NameOf(old), *systemValue);
        else
            DeleteEnvironmentVariable(NameOf(old));
    }
    SetVariables(overrides);

    AppIniFile().EraseSection(EnvironmentVariablesSection);
    for (const std::string& variable : overrides)
        AppIniFile().WriteString(EnvironmentVariablesSection, NameOf(variable), ValueOf(variable));
    AppIniFile().UpdateFileAside();
    ReflectEnvironmentToMSBuild(false);
}

void RestoreEnvironment(const TStrings& block) {
    // Setting the block alone would leave variables added since it was taken.
    for (const std::string& variable : EnvironmentBlock())
        if (std::ranges::count(block, NameOf(variable), NameOf) == 0)
            DeleteEnvironmentVariable(NameOf(variable));
    SetVariables(block);
    SetVariables(StoredEnvironmentOverrides());
}

}  // namespace tavrin
