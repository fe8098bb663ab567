#pragma once

#include <string>
#include <string_view>

#include "base/Settings.h"

namespace tavrin {

/// Fills the user's settings from the installation's defaults, without overwriting what the user has. That happens
/// once for each "RegMergeTimeStamp" and "RegMergeLevel" of the defaults.
class TAppRegConfig {
public:
    TAppRegConfig(TSettingsStore& user, const TSettingsStore& machine, std::string_view baseKey)
        : FUser(user), FMachine(machine), FBaseKey(baseKey) {}

    /// Obeys the switches -cleanregistryide and -cleanregistry first.
    void CopyDefaultRegKeys();

private:
    void CleanRegistry();
    void CopyKey(const std::string& key, const std::string& source, bool forced);
    void MergeRegistry();
    void MergePersonalityPaths();
    void MergePackageList(const std::string& key);

    TSettingsStore& FUser;
    const TSettingsStore& FMachine;
    std::string FBaseKey;
};

/// Does so for UserSettings at rkBaseRegKey.
void InitRegistrySettings();

}  // namespace tavrin
