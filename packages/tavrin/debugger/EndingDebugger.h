#pragma once

#include <functional>

#include "base/Interfaces.h"

namespace tavrin {

/// Offered by a debugger that ends its processes without holding up the IDE: the IDE's own commands go on from the
/// callback, which hears whether every process it was asked about has gone or was let go. A debugger without it is
/// ended through its plug-in interface, which returns when the processes are gone.
struct IEndingDebugger : virtual IInterface {
    /// Resets (or, with detach, lets go) the current process; with restart, starts the program again from the IDE's
    /// command line, as Reset does.
    virtual void EndCurrentThen(bool restart, bool detach, std::function<void(bool)> then) = 0;
    /// Resets or lets go every process of the debugger, one after the other, until one refuses.
    virtual void EndAllThen(bool detach, std::function<void(bool)> then) = 0;
};

}  // namespace tavrin
