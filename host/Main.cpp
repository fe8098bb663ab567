#include <cstdio>
#include <optional>

#include "base/Environment.h"
#include "base/Memory.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "host/Host.h"
#include "tavrin/services/packages/IDEPackages.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/FontConfiguration.h"
#include "ui/SessionBus.h"
#include "ui/WidgetApplication.h"

int main(int argc, char** argv) {
    LeaveUnreachableSessionBusAlone();
    UseTheIDEsMemoryOptions();
    const TStrings arguments(argv + 1, argv + argc);
    std::optional<tavrin::TPackageProfileRequest> profile;
    try {
        profile = tavrin::ParsePackageProfileRequest(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        return EXIT_FAILURE;
    }
    if (profile) {
        // A running IDE asks what design packages register: no window shows, and no display is needed.
        SetCommandLine(profile->Switches);
        TWidgetApplication application;
        return host::ProfileDesignPackages(*profile);
    }
    // While the display is connected and the packages load, so that the first window measures its text at once.
    TFontsAhead fonts;
    SetCommandLine(arguments);
    // While the application and the core start, which leaves the packages only their units to start.
    const auto packagesAhead = tavrin::MapStartPackagesAhead();
    // While the application is made, so that the core's start finds the user's settings read.
    UserSettings().ReadAhead();
    TWidgetApplication application;
    // While the packages load, so that the Object Inspector's first text height finds the fonts listed.
    fonts.ListFonts();
    const TFinally listed([&fonts] { fonts.Finish(); });
    return host::RunIDE();
}
