/*
 * Ends or detaches processes in two steps: the kernel is asked first, then the process is awaited
 * until it has left the host's list. The synchronous path serves the kernel's events in a loop,
 * while the callback path keeps a wait object that is driven by the ProcessDestroyed event and a
 * timer. Both ask the user after a timeout, and both end several processes by making the front of
 * the list current and ending it, round after round. When the debugger itself goes, each process
 * is asked once and not awaited.
 */
#include "drossel/engine/ProcessEnding.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "base/Errors.h"
#include "base/Threads.h"
#include "debug-interface/KernelHolder.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Process.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace drossel {
namespace {

// Ten seconds for each round of waiting; Retry grants another full round.
constexpr auto ResetTimeout = std::chrono::milliseconds(10000);
constexpr int ResetTimeoutHelpContext = 5007;

}  // namespace

// An empty result means that the kernel accepted and the process has still to be awaited. False
// comes from an aborted session, where the kernel is not asked at all; true comes from a refusal,
// which the user has been shown.
std::optional<bool> TProcessEnding::BeginEnd(const Ref<TProcess>& process, bool detach) {
    if (vorn::SessionAborted()) {
        process->ReleaseCallback();
        return false;
    }
    // A running process keeps its state here; a paused one is moved to Stopping before the kernel
    // is asked.
    if (process->GetProcessState() != TProcessState::Running && process->GetProcessState() != TProcessState::Stopping)
        process->SetProcessState(TProcessState::Stopping);
    process->FTerminating = true;
    vorn::TResult result = vorn::Ok;
    try {
        vorn::IVornProc& proc = process->VornProcess();
        // FDetachOnReset wins over the caller: such a process is detached even when detach is
        // false.
        result = detach || process->FDetachOnReset ? proc.Detach() : proc.Terminate(-1);
    } catch (const Exception& e) {
        // An exception is turned into an error result, so that it takes the same way as a refusal
        // by the kernel.
        result = vorn::ErrorResult(vorn::TKernelError::TerminateProcess);
    }
    if (vorn::IsErr(result)) {
        FHost.ShowResetError(vorn::ErrCode(result));
        process->ReleaseCallback();
        return true;
    }
    return std::nullopt;
}

namespace {

/// Waits for one process to go, without holding up the IDE; asks the user what to do when it takes too long.
class TEndWait {
public:
    TEndWait(const TProcessEnding& ending, Ref<TProcess> process, std::function<void(bool)> then)
        : FOwner(ending.Host().Owner), FHost(&ending.Host()), FProcess(std::move(process)), FThen(std::move(then)) {
        // The process is told of first, and leaves the list after: the callback follows once it has.
        FHandler = FHost->ProcessDestroyed.Add([this](TProcess* destroyed) {
            // Finish is posted because the process is still in the list during this notice.
            // FEnding lets only the first notice post, and tells the timeout that the end is on
            // its way.
            if (destroyed == FProcess.Get() && !std::exchange(FEnding, true))
                Post(nullptr, [this] { Finish(true); });
        });
        FTimer.StartOnce(ResetTimeout);
    }
    // The owner is checked first because the event belongs to the host, which goes with it; after
    // Finish the handler is already removed.
    ~TEndWait() {
        if (FOwner.Get() && !FFinished)
            FHost->ProcessDestroyed.Remove(FHandler);
    }

    /// Also when the debugger itself has gone.
    bool Gone() const {
        if (!FOwner.Get())
            return true;
        const std::vector<Ref<TProcess>>& processes = FHost->Processes();
        return std::ranges::find(processes, FProcess) == processes.end();
    }

    /// Calls back and goes; the callback may start the next wait.
    void Finish(bool ended) {
        if (FFinished)
            return;
        FFinished = true;
        FTimer.Stop();
        if (FOwner.Get())
            FHost->ProcessDestroyed.Remove(FHandler);
        // The callback and the process are taken into locals because the erase below destroys this
        // wait; nothing after it may touch a member.
        const std::function<void(bool)> then = std::move(FThen);
        const Ref<TProcess> process = FProcess;
        Waits().erase(this);
        if (then)
            then(ended);
    }

    // The map owns the waits, each under its own address, so that a wait can end itself by erasing
    // its key.
    static std::map<TEndWait*, std::unique_ptr<TEndWait>>& Waits() {
        // Never destroyed: a wait that outlives the IDE's end no longer calls back.
        static auto* waits = new std::map<TEndWait*, std::unique_ptr<TEndWait>>;
        return *waits;
    }

private:
    void TimedOut() {
        if (FEnding)
            return;
        if (Gone())
            return Finish(true);
        const auto answer = MessageDlg("Timed out waiting for process to terminate.", TMsgDlgType::Error,
                                       TButtons{TModalResult::Abort, TModalResult::Retry, TModalResult::Ignore, Help},
                                       ResetTimeoutHelpContext);
        if (FFinished || FEnding)
            return;
        if (Gone())
            return Finish(true);
        if (answer == TModalResult::Retry)
            return FTimer.StartOnce(ResetTimeout);
        if (answer == TModalResult::Abort) {
            FProcess->ReleaseCallback();
            return Finish(false);
        }
        // Ignore counts as ended, although the process may still be in the list.
        Finish(true);
    }

    /// The host lives as long as its owner, the debugger.
    TWeak<TObject> FOwner;
    const TProcessEnding::THost* FHost;
    Ref<TProcess> FProcess;
    std::function<void(bool)> FThen;
    TEventBase::THandlerId FHandler{};
    bool FFinished = false, FEnding = false;
    // Declared last, so it is destroyed before the fields that its handler reads.
    TTimer FTimer{[this] { TimedOut(); }};
};

}  // namespace

void TProcessEnding::AwaitEnd(const Ref<TProcess>& process, std::function<void(bool)> then) {
    auto wait = std::make_unique<TEndWait>(*this, process, std::move(then));
    TEndWait& waiting = *wait;
    // Moving the pointer into the map leaves the wait itself where it was, so the reference taken
    // above stays valid.
    TEndWait::Waits().emplace(&waiting, std::move(wait));
    // The process may have left the list before the wait subscribed, and then no notice would
    // come. In that case the callback runs before AwaitEnd returns.
    if (waiting.Gone())
        waiting.Finish(true);
}

// Without wait, true means only that the kernel took the request. With no current process there is
// nothing to end, and only the restart remains.
bool TProcessEnding::ResetOrDetach(bool wait, bool restart, bool detach) {
    if (const Ref<TProcess> process = FHost.Current()) {
        if (const std::optional<bool> answer = BeginEnd(process, detach))
            return *answer;
        const auto gone = [&] { return std::ranges::find(FHost.Processes(), process) == FHost.Processes().end(); };
        // A plug-in needs the end on return: the kernel's notices are delivered here as they come, and nothing else
        // runs meanwhile.
        while (wait && !gone()) {
            vorn::TDebugKernel* kernel = DebuggerKernel();
            // The wait is over when there is no kernel to serve or the process has left the list;
            // otherwise the round timed out and the user is asked.
            if (!kernel || kernel->ServeUntil(gone, ResetTimeout) || gone())
                break;
            const auto answer =
                MessageDlg("Timed out waiting for process to terminate.", TMsgDlgType::Error,
                           TButtons{TModalResult::Abort, TModalResult::Retry, TModalResult::Ignore, Help},
                           ResetTimeoutHelpContext);
            if (answer == TModalResult::Abort) {
                process->ReleaseCallback();
                return false;
            }
            // Any answer but Abort and Retry stops the waiting and goes on as if the process had
            // ended, restart included.
            if (answer != TModalResult::Retry)
                break;
        }
    }
    if (restart)
        FHost.Restart();
    return true;
}

void TProcessEnding::EndCurrentThen(bool restart, bool detach, std::function<void(bool)> then) {
    // The restart comes before the callback, and is left out when the user gave up the wait.
    const auto finish = [this, restart, then = std::move(then)](bool ended) {
        if (ended && restart)
            FHost.Restart();
        if (then)
            then(ended);
    };
    const Ref<TProcess> process = FHost.Current();
    if (!process)
        return finish(true);
    if (const std::optional<bool> answer = BeginEnd(process, detach))
        return finish(*answer);
    AwaitEnd(process, finish);
}

void TProcessEnding::EndAllThen(bool detach, std::function<void(bool)> then) {
    if (FHost.Processes().empty()) {
        if (then)
            then(true);
        return;
    }
    FHost.MakeCurrent(FHost.Processes().front().Get());
    // Each round hands the callback on to the next, so it is called once: with two processes, the
    // first end starts the second round, the second end starts a third, and that one finds the
    // list empty and reports true. The lambda is mutable so that the callback can be moved out of
    // it.
    EndCurrentThen(false, detach, [this, detach, then = std::move(then)](bool ended) mutable {
        if (!ended) {
            if (then)
                then(false);
            return;
        }
        EndAllThen(detach, std::move(then));
    });
}

// The front is read anew in each round, since the list changes as processes leave it.
bool TProcessEnding::EndAll(bool detach) {
    while (!FHost.Processes().empty()) {
        FHost.MakeCurrent(FHost.Processes().front().Get());
        if (!ResetOrDetach(true, false, detach))
            return false;
    }
    return true;
}

void TProcessEnding::EndAsDebuggerGoes() {
    // Goes through a copy, because processes can leave the host's list while the kernel's events
    // are handled; the copied references keep them alive.
    for (const auto& process : std::vector(FHost.Processes())) {
        try {
            vorn::IVornProc& proc = process->VornProcess();
            // Unlike an ordinary reset, this also detaches a process that was attached to or
            // spawned, without being asked to.
            if (process->FDetachOnReset || process->FAttachedOrSpawned)
                proc.Detach();
            else
                proc.Terminate(-1);
            DebuggerKernel()->ProcessEvents();
        } catch (...) {
        }
        // Reached after an exception too, so one failing process does not keep the others from
        // their turn.
        if (std::ranges::find(FHost.Processes(), process) != FHost.Processes().end())
            process->ReleaseCallback();
    }
}

}  // namespace drossel
