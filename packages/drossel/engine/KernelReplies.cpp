/*
 * Listens to kernel events for answers that come after a call has returned: a failed start or
 * attach releases the host, and a refused run clears its run state. Each handler's id stays in a
 * field, where 0 means none, so that Stop can remove it.
 */
#include "drossel/engine/KernelReplies.h"

#include "base/Errors.h"
#include "drossel/engine/DebugKernel.h"

namespace drossel {

void TKernelReplies::AwaitStart(uint16_t call, vorn::TProcessStart start) {
    AwaitCompletion(call, [start = std::move(start)](vorn::TResult result) {
        DebuggerKernel()->CheckCreateProcess(result, start);
    });
}

void TKernelReplies::AwaitAttach(uint16_t call) {
    AwaitCompletion(call, [](vorn::TResult result) { vorn::CheckRetVal(result); });
}

void TKernelReplies::AwaitCompletion(uint16_t call, std::function<void(vorn::TResult)> check) {
    FStartHandler =
        DebuggerKernel()->EvApiComplete.Add(FHost.Owner, [this, call, check = std::move(check)](vorn::TErrInfo& info) {
            // Completions of other calls arrive here too: with call 7 awaited, one numbered 8
            // leaves the handler in place.
            if (info.ErrNum != call)
                return;
            // Zeroing the id as the handler goes keeps Stop from removing it again.
            DebuggerKernel()->EvApiComplete.Remove(std::exchange(FStartHandler, 0));
            if (!vorn::IsErr(info.ErrVal))
                return;
            const Ref<TObject> self = FHost.Owner;
            // The user's own reset is no failure to show.
            if (FHost.Ending())
                return FHost.Release();
            try {
                // Whatever `check` throws is handled here, so that Release still follows.
                check(info.ErrVal);
            } catch (...) {
                HandleException();
            }
            FHost.Release();
        });
}

void TKernelReplies::HearRunRefusals() {
    // While a handler is registered, a repeated call adds no second one.
    if (FRefusalHandler || FHost.Released() || !DebuggerKernel())
        return;
    FRefusalHandler = DebuggerKernel()->EvRunRefused.Add(FHost.Owner, [this](vorn::TErrInfo& info) {
        // A refusal counts only while a run is requested or shown.
        if (!FHost.RunRequested && !FHost.ShownRunning())
            return;
        // Nothing runs: the next run or step is taken, and the refusal shows as it does when refused at once.
        const Ref<TObject> self = FHost.Owner;
        FHost.RunRequested = false;
        FHost.Stepping = FHost.InstrStepping = false;
        FHost.RunWithdrawn();
        try {
            vorn::CheckRetVal(info.ErrVal);
        } catch (...) {
            HandleException();
        }
    });
}

void TKernelReplies::Stop() {
    if (FStartHandler && DebuggerKernel())
        DebuggerKernel()->EvApiComplete.Remove(std::exchange(FStartHandler, 0));
    if (FRefusalHandler && DebuggerKernel())
        DebuggerKernel()->EvRunRefused.Remove(std::exchange(FRefusalHandler, 0));
}

}  // namespace drossel
