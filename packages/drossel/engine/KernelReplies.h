#pragma once

#include <cstdint>
#include <functional>

#include "base/Event.h"
#include "base/Object.h"
#include "debug-interface/Kernel.h"

namespace drossel {

/// What the kernel answers a process later, from its events: how a deferred start or attach went, and the runs and
/// steps that it refused after taking them. A failed start shows why, and the process goes.
class TKernelReplies {
public:
    struct THost {
        /// The process, which the kernel's events are heard for and which is kept while an answer is handled.
        TObject* Owner;
        /// Whether the process has let go of the kernel's: it hears no more.
        std::function<bool()> Released;
        /// Whether the process was asked to end or be let go: a start that then fails only says that it ended.
        std::function<bool()> Ending;
        /// Lets go of the process after its start failed.
        std::function<void()> Release;
        /// The process is shown running: gdb may fail a run that it took, which shows as refused too.
        std::function<bool()> ShownRunning;
        /// A run or step was asked for and not yet refused; a refusal clears it, with the stepping.
        bool& RunRequested;
        /// A refused run leaves the process where it stood: what was held back for the run's stop is told.
        std::function<void()> RunWithdrawn;
        bool& Stepping;
        bool& InstrStepping;
    };

    explicit TKernelReplies(THost host) : FHost(std::move(host)) {}

    /// The kernel finishes starting the program later, in the deferred call of that number.
    void AwaitStart(uint16_t call, vorn::TProcessStart start);
    /// As AwaitStart, for attaching to a running program.
    void AwaitAttach(uint16_t call);
    /// From now on, a run or step that the kernel refuses after taking it is shown, and nothing counts as asked to
    /// run.
    void HearRunRefusals();
    /// The kernel is still starting the program, which takes no breakpoints until its main thread is created.
    bool Starting() const { return FStartHandler != 0; }
    /// The process has gone: nothing more is heard.
    void Stop();

private:
    /// Shows what `check` throws for the failure that completes the deferred call of that number.
    void AwaitCompletion(uint16_t call, std::function<void(vorn::TResult)> check);

    THost FHost;
    /// Hears how a deferred start went; 0 when none is awaited.
    TEventBase::THandlerId FStartHandler = 0;
    /// Hears the runs and steps that the kernel refused; 0 until the first is asked for.
    TEventBase::THandlerId FRefusalHandler = 0;
};

}  // namespace drossel
