#pragma once

#include <chrono>
#include <string>
#include <string_view>

/// Small facts about the running IDE.
namespace tavrin {

class TVersionInfo;

/// That of the executable and of all packages that ship with it.
const TVersionInfo& IDEVersionInfo();
/// One of its keys, for a locale and code page such as "040904E4". Empty when it has none.
std::string GetVersionInfoValue(std::string_view langCharset, std::string_view key);
/// Its release and build: "3.4" of 1.2.3.4.
std::string GetFixedFileVersion();

/// A setting that is neither a number nor a Boolean word reads as false.
bool ReadAppIniFlag(std::string_view section, std::string_view ident, bool fallback);

/// What the user is to see for a personality's identifier.
std::string GetPersonalityName(std::string_view personalityId);

/// The seconds, in eight characters with two decimals. Whole hours are left out.
std::string StopWatch(std::chrono::milliseconds elapsed);

}  // namespace tavrin
