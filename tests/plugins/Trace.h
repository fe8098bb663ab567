#pragma once

#include "base/Environment.h"
#include "base/Paths.h"

/// The test packages note what happens to them here, each step followed by a blank.
inline void Trace(std::string_view step) {
    SetEnvironmentVariable("PLUGIN_TRACE", Concat({GetEnvironmentVariable("PLUGIN_TRACE"), step, " "}));
}

/// The steps since the last call.
inline std::string TakeTrace() {
    std::string trace = TrimRight(GetEnvironmentVariable("PLUGIN_TRACE"));
    DeleteEnvironmentVariable("PLUGIN_TRACE");
    return trace;
}

inline std::string TestPackage(std::string_view name) {
    return JoinPath(InstallDirectory(), Concat({"tests/", name, ".qpl"}));
}
