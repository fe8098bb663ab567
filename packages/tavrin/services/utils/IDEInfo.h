#pragma once

#include <chrono>
#include <string>
#include <string_view>

/// Small facts about the running IDE.
namespace tavrin {

/// One of the keys of the version information of the executable and of all packages that ship with it, such as
/// "FileVersion", whatever its locale. Empty when it has none.
std::string IDEVersionValue(std::string_view key);
/// One of those keys, for a locale and code page such as "040904E4". Empty when it has none.
std::string GetVersionInfoValue(std::string_view langCharset, std::string_view key);
/// Its release and build: "3.4" of 1.2.3.4.
std::string GetFixedFileVersion();

/// A setting that is neither a number nor a Boolean word reads as false.
bool ReadAppIniFlag(std::string_view section, std::string_view ident, bool fallback);

/// What the user is to see for a personality's identifier.
std::string GetPersonalityName(std::string_view personalityId);

/// The current process and thread of the debugger, as a view's caption names them.
struct TDebugCaptionState {
    int ProcessCount = 0, ThreadCount = 0;
    std::string ExeName, ThreadName;
    int ProcessId = 0, ThreadId = 0;
};
/// Adds the process and the thread, each only if there are several.
std::string FormatDebugViewCaption(std::string_view baseCaption, const TDebugCaptionState& state);
/// The same for the state that the debugger is in.
std::string GetDebugViewCaption(std::string_view baseCaption);

/// The seconds, in eight characters with two decimals. Whole hours are left out.
std::string StopWatch(std::chrono::milliseconds elapsed);

}  // namespace tavrin
