#pragma once

#include "base/Interfaces.h"
#include "plugin-api/DebugProcess.h"

namespace drossel {

/// What the CPU view answers and does for the run commands and at a stop, which it offers through
/// `Service<ICpuViewStops>()` once the main window exists. Without it the run commands go by source lines and a stop
/// without source shows nothing; a method left as it is here does the same.
struct ICpuViewStops : virtual IInterface {
    /// The disassembly of the CPU view is what the user looks at, and it shows a stopped process.
    virtual bool FocusedAndEnabled() { return false; }
    virtual void RunToCurrent() {}
    /// While the user looks at the disassembly, it keeps the focus at a stop and the editor only moves its execution
    /// point to the location; answers whether that was so.
    virtual bool ShowStop(const TOTASourceLocation& /*location*/) { return false; }
    /// A stop without source: the CPU view opens at the execution point.
    virtual void ShowExecutionPoint() {}
};

}  // namespace drossel
