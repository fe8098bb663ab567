#pragma once

#include <functional>

#include "drossel/engine/EvaluatorLock.h"
#include "plugin-api/DebugProcess.h"

inline namespace tessel {
struct TMessageBox;
}

namespace drossel {

class TProcess;
class TThread;

/// Shows the user where a debugger's program stopped: the source line in the editor, or the CPU view where the user
/// looks at it or there is no source; and, when the program faulted, why, in a message box.
class TStopDisplay {
public:
    /// What it asks of the debugger whose stops it shows.
    struct THost {
        /// While an evaluation runs, the stop it made is not shown.
        const TEvaluatorLock& Evaluator;
        std::function<TOTASourceLocation()> CurrentLocation;
        std::function<TProcess*()> CurrentProcess;
        std::function<TThread*()> CurrentThread;
        std::function<void(const TMessageBox& box)> ShowMessage;
    };

    explicit TStopDisplay(THost host) : FHost(std::move(host)) {}

    /// Answers whether there was a place to show.
    bool ShowCurrentLocation();
    /// Tells the user of the current thread's fault; answers whether there is a thread.
    bool ShowFault();

private:
    THost FHost;
};

}  // namespace drossel
