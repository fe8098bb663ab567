#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/EnvironmentVariables.h"
#include "base/Text.h"

/// What the process was started with: its folders and its arguments; its variables are in EnvironmentVariables.h.
/// Safe on any thread.
inline namespace tessel {

std::string ExecutablePath();
/// The directory above the executable's: it holds bin/ and share/.
std::string InstallDirectory();
std::string HomeDirectory();
/// The XDG folders.
std::string ConfigDirectory();
/// The user's data folder: XDG_DATA_HOME, else ~/.local/share.
std::string DataDirectory();
/// The user's cache folder, for what can be made again: XDG_CACHE_HOME, else ~/.cache.
std::string CacheDirectory();
std::string DocumentsDirectory();

/// The arguments, without the program's name. The host sets them before anything else runs.
void SetCommandLine(TStrings arguments);
const TStrings& CommandLine();
/// "-x" is a switch; "/x" is one if it has no second "/" and names no existing file.
bool IsSwitch(std::string_view argument);
/// Whether an argument is exactly that switch, ignoring case.
bool FindCmdLineSwitch(std::string_view name);
/// The value of the first switch that starts with the name: "-rKey", "-r:Key", "-r=Key" or "-r Key".
std::optional<std::string> FindCmdLineSwitchValue(std::string_view name);

}  // namespace tessel
