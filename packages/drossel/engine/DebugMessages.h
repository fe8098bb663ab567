#pragma once

#include <any>
#include <functional>

#include "base/Object.h"
#include "drossel/engine/DebugKernel.h"
#include "plugin-api/DebugManager.h"

namespace drossel {

/// What a debugger posts to itself through the debugger manager and does once the main thread takes it up: the
/// kernel's pending events, running a process on or stopping it after a breakpoint's decision, telling of a new link
/// unit, and starting a fresh kernel session. A process that is being ended by then goes no further.
class TDebugMessages {
public:
    /// What it asks of the debugger that posts.
    struct THost {
        /// The debugger to whom the manager hands the message back.
        IOTADebugger* Owner;
        /// After a fatal kernel error: every process is gone, and the next use makes a fresh session.
        std::function<void()> ReInitSession;
    };

    explicit TDebugMessages(THost host) : FHost(std::move(host)) {}

    /// Without the debugger manager the message is dropped.
    void Post(TDebugMsg message, TObject* parameter = nullptr);
    /// Does what the message asks; a parameter that has died since it was posted is none.
    void Handle(int message, const std::any& parameter);
    /// Lets the kernel report what it has waiting.
    static void ProcessKernelEvents();

private:
    THost FHost;
};

}  // namespace drossel
