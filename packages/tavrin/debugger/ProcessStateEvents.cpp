/*
 * Hands a process's new state to the main handler, copied so that it may replace itself meanwhile,
 * then to the event.
 */
#include "tavrin/debugger/ProcessStateEvents.h"

namespace tavrin {

void TProcessStateEvents::Send(TOTAProcessState state, const Ref<IOTAProcess>& process) {
    if (state == TOTAProcessState::Nothing || state == TOTAProcessState::NoProcess)
        return;
    if (const auto handler = FMain[state])
        handler(process);
    FEvents[state].Send(process);
}

}  // namespace tavrin
