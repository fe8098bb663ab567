#pragma once

#include <string>
#include <string_view>

/// For the code that upgrades an older project.
namespace tavrin {

/// Each adds a line to the message view, and brings that forward.
void AddUpgradeMessageProjectTitle(std::string_view projectName);
void AddUpgradedMessageReplaceAssemblyReference(std::string_view oldReference, std::string_view newReference);
void AddUpgradedMessagePersonalityVersionNumber(std::string_view oldNumber, std::string_view newNumber);
void AddUpgradeMessageRemoveSearchPath(std::string_view directory);

/// Takes out of a ";"-separated list each entry that names the directory, once its macros are expanded, and answers
/// whether there was one. The others stay as they were written.
bool RemoveDirectoryFromPathsString(std::string_view directory, std::string& paths);

}  // namespace tavrin
