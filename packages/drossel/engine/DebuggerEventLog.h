#pragma once

#include <functional>
#include <string_view>

#include "base/Object.h"
#include "plugin-api/DebugManager.h"

namespace drossel {

class TProcess;

/// What a debugger writes into the IDE's event log: the lines of its breakpoints and stops, and what the kernel
/// recorded of a process (its start and exit, threads, modules, signals, debug output and, when the options ask for
/// them, window messages). Without the debugger manager, nothing is written.
class TDebuggerEventLog {
public:
    /// What it asks of the debugger whose log it writes.
    struct THost {
        std::function<TProcess*()> CurrentProcess;
    };

    explicit TDebuggerEventLog(THost host) : FHost(std::move(host)) {}

    /// Turns what the kernel recorded into lines of the event log. Without a process, the current one's.
    void Update(TProcess* process = nullptr);
    void Add(std::string_view text, TLogItemType type, TProcess* process, Ref<INTALogItem> item = nullptr);

private:
    THost FHost;
};

}  // namespace drossel
