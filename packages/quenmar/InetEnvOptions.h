#pragma once

#include <string>

/// The IDE's internet options that the web components read at design time, under the base key's "Internet" key:
/// "HTMLExt" (without its dot), "SampleImage", "ScriptTimeout" (seconds; below 1 a script runs until it ends) and
/// "DisableScriptDebugger".
namespace quenmar {

struct TInternetEnvOptions {
    std::string HTMLExt = "html";
    std::string SampleImage;
    int ScriptTimeout = 10;
    bool DisableScriptDebugger = false;

    /// As they are stored now; what is not stored keeps the defaults above.
    static TInternetEnvOptions Read();
};

inline constexpr char InternetOptionsKey[] = "Internet";

}  // namespace quenmar
