#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

namespace vorn {

/// The word of a launcher's command line that stands for the program and its parameters.
inline constexpr std::string_view DebuggeeMacro = "%debuggee%";

/// The argument vector that a launcher's command line makes for a program and its parameters, both split as a shell
/// would without expanding anything: every word "%debuggee%" becomes the program and its parameters, and without
/// one they follow the launcher's words.
TStrings LaunchCommand(std::string_view launcher, const std::string& program, std::string_view params);

/// What the system runs for an argument vector: its program as a full path (looked up in PATH when it names no
/// folder, else taken from `dir` when relative), behind the interpreter and its argument that a script's "#!" line
/// names. Empty when the program or its interpreter is not there.
TStrings SystemCommand(TStrings command, std::string_view dir);

/// Whether the file is a script, which the system runs through the interpreter that its "#!" line names.
bool IsScript(const std::string& fileName);

}  // namespace vorn
