#pragma once

#include <string_view>

inline namespace tessel {
class TAction;
}

/// The commands of the main menu, by the names of their actions: "FileSaveAllCommand".
namespace tavrin {

/// Null while there is no main window, or nothing installed offers the command.
TAction* FindMainCommand(std::string_view name);
bool IsMainCommandEnabled(std::string_view name);
/// Answers whether it ran.
bool ExecuteMainCommand(std::string_view name);

}  // namespace tavrin
