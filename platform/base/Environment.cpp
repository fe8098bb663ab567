/*
 * Finds the program's folders and the user's, and searches the command line. A user folder comes
 * from its environment variable where that holds an absolute path, else from a fallback. The
 * switch functions read the one argument list that SetCommandLine fills, and find nothing before
 * that call.
 */
#include "base/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"

inline namespace tessel {
namespace {

constinit TStrings Arguments;

}  // namespace

std::string ExecutablePath() {
    static const std::string path = RealPath("/proc/self/exe");
    return path;
}

std::string InstallDirectory() {
    // The inner call drops the file name, the outer one its folder: "/opt/app/bin/ide" gives
    // "/opt/app".
    return ExtractFileDir(ExtractFileDir(ExecutablePath()));
}

std::string HomeDirectory() {
    if (auto home = GetEnvironmentVariable("HOME"); IsAbsolutePath(home))
        return home;
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "/";
}

std::string ConfigDirectory() {
    const std::string chosen = GetEnvironmentVariable("XDG_CONFIG_HOME");
    return IsAbsolutePath(chosen) ? chosen : JoinPath(HomeDirectory(), ".config");
}

std::string DataDirectory() {
    const std::string chosen = GetEnvironmentVariable("XDG_DATA_HOME");
    return IsAbsolutePath(chosen) ? chosen : JoinPath(HomeDirectory(), ".local/share");
}

std::string CacheDirectory() {
    const std::string chosen = GetEnvironmentVariable("XDG_CACHE_HOME");
    return IsAbsolutePath(chosen) ? chosen : JoinPath(HomeDirectory(), ".cache");
}

std::string DocumentsDirectory() {
    constexpr std::string_view Name = "XDG_DOCUMENTS_DIR";
    std::string chosen = GetEnvironmentVariable(Name);
    // The file counts only where the variable is empty: a relative path in the variable skips it
    // and ends at "Documents".
    if (const auto file = JoinPath(ConfigDirectory(), "user-dirs.dirs"); chosen.empty() && FileExists(file)) {
        const TStringList lines(SplitLines(ReadFile(file)));
        // The value "$HOME/Papers" loses its quotes and, with the home /home/user, becomes
        // /home/user/Papers.
        chosen = ReplaceStr(DequotedStr(lines.Value(Name), '"'), "$HOME", HomeDirectory());
    }
    return IsAbsolutePath(chosen) ? ExcludeTrailingPathDelimiter(chosen) : JoinPath(HomeDirectory(), "Documents");
}

void SetCommandLine(TStrings arguments) {
    Arguments = std::move(arguments);
}

const TStrings& CommandLine() {
    return Arguments;
}

bool IsSwitch(std::string_view argument) {
    if (argument.size() < 2)
        return false;
    return argument[0] == '-' || (argument.rfind('/') == 0 && !GetFileInfo(argument));
}

bool FindCmdLineSwitch(std::string_view name) {
    return std::ranges::any_of(Arguments, [name](std::string_view argument) {
        return IsSwitch(argument) && SameText(argument.substr(1), name);
    });
}

std::optional<std::string> FindCmdLineSwitchValue(std::string_view name) {
    for (size_t index = 0; index < Arguments.size(); ++index) {
        const std::string& argument = Arguments[index];
        if (!IsSwitch(argument) || !StartsText(argument.substr(1), name))
            continue;
        // For the name "r", "-r=Key" leaves "=Key", and the comparison, worth 1, drops the "=";
        // "-rKey" leaves "Key" and drops nothing.
        if (const std::string value = argument.substr(1 + name.size()); !value.empty())
            return value.substr(value.starts_with(':') || value.starts_with('='));
        // A value that itself looks like a switch has to be attached to the name. Here it counts
        // as missing, which gives an empty string; nullopt means that no switch matched.
        return index + 1 < Arguments.size() && !IsSwitch(Arguments[index + 1]) ? Arguments[index + 1] : "";
    }
    return std::nullopt;
}

}  // namespace tessel
