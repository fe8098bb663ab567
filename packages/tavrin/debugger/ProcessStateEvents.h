#pragma once

#include <functional>
#include <map>

#include "base/Event.h"
#include "plugin-api/DebugProcess.h"

namespace tavrin {

using TProcessEvent = TEvent<const Ref<IOTAProcess>&>;
using TProcessEventHandler = std::function<void(const Ref<IOTAProcess>&)>;

/// For each state from Running to Exception, what hears of a process entering it: one main handler, then an event.
class TProcessStateEvents {
public:
    void SetMain(TOTAProcessState state, TProcessEventHandler handler) { FMain[state] = std::move(handler); }
    TProcessEvent& Event(TOTAProcessState state) { return FEvents[state]; }
    /// Nothing hears of Nothing and NoProcess.
    void Send(TOTAProcessState state, const Ref<IOTAProcess>& process);

private:
    std::map<TOTAProcessState, TProcessEventHandler> FMain;
    std::map<TOTAProcessState, TProcessEvent> FEvents;
};

}  // namespace tavrin
