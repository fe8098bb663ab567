#pragma once

#include "base/Environment.h"
#include "base/Files.h"
#include "ui/WidgetApplication.h"

/// The application that readers of windows, icons and palettes need: on no display, with a home of its own, so that
/// no run sees or changes the settings of whoever runs it.
inline void NeedFuzzApplication() {
    if (HasApplication())
        return;
    static const TTempDirectory home;
    SetProcessEnvironmentVariable("HOME", home.Path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
        SetProcessEnvironmentVariable(name, std::nullopt);
    SetProcessEnvironmentVariable("XDG_RUNTIME_DIR", home.Path());
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    new TWidgetApplication;  // Lives as long as the process, as in the IDE.
}
