#pragma once

#include "base/Interfaces.h"
#include "base/Threads.h"
#include "plugin-api/DockForm.h"

namespace tavrin {

class TBPWindow;
class TCallStackWindow;
class TWatchWindow;

/// Longer than a step over a line takes to stop and have the windows' values read: a window that greys what it shows
/// while it waits for the debugger greys it only after this, so that a step paints it once, with the new values.
constexpr TMilliseconds StunDelay{100};

/// The debugger's three view windows, each made when it is first asked for, by its command or by a desktop that
/// shows it. The debugger's views offer it as `Service<TDebugWindows>()` from their start to their end; each window's
/// unit frees its window with the main window and as it ends, before the service is withdrawn.
struct TDebugWindows : virtual IInterface {
    TUnitWindow<TBPWindow> BreakpointWindow;
    TUnitWindow<TCallStackWindow> CallStackWindow;
    TUnitWindow<TWatchWindow> WatchWindow;
};

}  // namespace tavrin
