#pragma once

#include <memory>

#include "compiler/DesignLibrary.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "ui/EventWait.h"

/// The design library made as the IDE makes it: linked by fpc.
inline designer::TDesignLibraryMaker FpcDesignLibrary() {
    return {ormic::TDesignLibraryBuilder::LibrarySource, ormic::BuildDesignLibrary, ormic::EarlierBuildMayGo,
            ormic::TryLockDesignLibraryFolder};
}

/// For a test that needs the design library before it goes on: runs the event loop, as the IDE goes on serving the
/// user, until the library kept for the units has loaded or the build has ended, starting it when none is on its
/// way. Throws why no library is in use then.
inline void WaitForDesignLibrary(designer::TDesignEnvironment& environment) {
    if (!environment.Ready()) {
        // Shared with the handler, which stays until a library comes should the wait give up first.
        const auto wait = std::make_shared<TEventWait>();
        environment.WhenReady(nullptr, [wait](bool) { wait->Finish(); });
        wait->Run(TMilliseconds(30 * 60 * 1000));
    }
    environment.CheckReady();
}

/// The same for the installed form designer's library. Asking for the designers loads the form designer, as the first
/// form does.
inline void WaitForDesignLibrary() {
    Designers();
    WaitForDesignLibrary(*designer::InstalledDesignEnvironment());
}

/// Whether the form designer is installed with a design library in use; neither loads at start-up.
inline bool DesignLibraryInUse() {
    const auto* environment = designer::InstalledDesignEnvironment();
    return environment && environment->Ready();
}
