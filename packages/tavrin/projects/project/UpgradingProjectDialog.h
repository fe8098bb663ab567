#pragma once

#include <string>
#include <string_view>

namespace tavrin {

/// Announces the upgrade of a project, unless the user has asked not to be told, and answers the name for its backup.
std::string ConfirmUpgradeBackupName(std::string_view projectName, std::string_view backupName);

}  // namespace tavrin
