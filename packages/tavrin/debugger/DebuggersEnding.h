#pragma once

#include <functional>
#include <vector>

#include "plugin-api/Debugger.h"

namespace tavrin {

/// Ends the processes of the active debugger, or of every debugger one after the other, by resetting or letting go of
/// them. A debugger that can end them without holding up the IDE is asked to; any other returns once they are gone.
class TDebuggersEnding {
public:
    /// What it asks of the debugger manager.
    struct THost {
        std::function<std::vector<Ref<IOTADebugger>>()> Debuggers;
        std::function<Ref<IOTADebugger>()> Current;
    };

    explicit TDebuggersEnding(THost host) : FHost(std::move(host)) {}

    void Reset() const;
    void Detach() const;
    /// These stop at the first debugger that fails, and answer whether none did.
    bool ResetAll() const;
    bool DetachAll() const;
    /// As ResetAll (or, with detach, DetachAll) without holding up the IDE, from the debugger numbered `from` on:
    /// then hears whether none failed.
    void EndAllThen(bool detach, std::function<void(bool)> then, size_t from = 0) const;

private:
    THost FHost;
};

}  // namespace tavrin
