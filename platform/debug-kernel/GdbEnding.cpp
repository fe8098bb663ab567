#include <csignal>

#include "base/Format.h"
#include "debug-kernel/GdbKernel.h"

// How a debugged process ends: let go or ended, its gdb let go on a thread of its own, and its parts let go of.
namespace vorn::gdb {
namespace {

/// The threads that let programs go after their session has ended; the IDE's own end waits for them.
struct TLettingGo {
    std::mutex Lock;
    std::vector<std::unique_ptr<TWorkerThread>> Threads;
};

TLettingGo& LettingGo() {
    static TLettingGo threads;
    return threads;
}

}  // namespace

TResult TEnding::Interrupt(bool detaching) {
    if (!FProc.LinkAlive()) {
        // Refused at once, without asking gdb.
        TResult result;
        FProc.Send("-exec-interrupt", TKernelError::InvalidRequest, &result);
        return result;
    }
    FProc.FStopRequested = true;
    // The stop is reported when the program has stopped; nobody waits for gdb to take the request meanwhile.
    FProc.Post("-exec-interrupt", [owner = TWeak<TProc>(&FProc), detaching](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc || !reply || reply->Done())
            return;
        proc->FStopRequested = false;
        if (detaching)
            proc->FDetachWhenStopped = false;
        proc->Refused(reply, TKernelError::InvalidRequest);
    });
    return Ok;
}

void TEnding::EndStopped() {
    // gdb does not look at a stopped program: one killed under it would never be reported as ended. An evaluation
    // under way goes first, and gdb ends the program once it has answered.
    FProc.Post("-interpreter-exec console kill", [owner = TWeak<TProc>(&FProc)](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc || proc->FGone || (reply && reply->Done()))
            return;
        // gdb could not end it, or has gone: the system does, and nobody hears of the program again.
        if (proc->FPid && proc->EndsWithDebugger())
            kill(static_cast<pid_t>(proc->FPid), SIGKILL);
        proc->Ended(reply ? reply->Error() : std::string("terminated"));
    });
}

TResult TEnding::DetachStopped() {
    FProc.FDetachWhenStopped = false;
    if (!FProc.LinkAlive()) {
        TResult result;
        if (!FProc.Send("-target-detach", TKernelError::InvalidRequest, &result))
            return result;
        FProc.FDetached = true;
        FProc.Ended("detached");
        return Ok;
    }
    // gdb lets the program go in its own time, which nobody waits for: the process goes once it has. Meanwhile the
    // program counts as let go, so that the session's end does not end it.
    FProc.FDetached = true;
    FProc.Post("-target-detach", [owner = TWeak<TProc>(&FProc)](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc || proc->FGone || !reply)
            return;
        if (!reply->Done()) {
            proc->FDetached = false;
            proc->Refused(reply, TKernelError::InvalidRequest);
            proc->Log(
                {.Type = TLogEventType::DebugOutput, .Text = "The program could not be let go: " + reply->Error()});
            return;
        }
        proc->Ended("detached");
    });
    return Ok;
}

void TEnding::EndLink() {
    if (!FProc.FLink)
        return;
    FProc.FLink->Disown();
    LetGo(std::move(FProc.FLink), false, false, 0);
}

void TEnding::LetGo(std::unique_ptr<TGdbLink> link, bool detach, bool awaitStop, uint32_t endWithoutStop,
                    uint32_t resumeAfter) {
    TLettingGo& letting = LettingGo();
    std::lock_guard lock(letting.Lock);
    std::erase_if(letting.Threads, [](const auto& thread) { return thread->Finished(); });
    letting.Threads.push_back(std::make_unique<TWorkerThread>(
        "gdb end",
        [link = std::shared_ptr<TGdbLink>(std::move(link)), detach, awaitStop, endWithoutStop,
         resumeAfter](TWorkerThread&) mutable {
            if (awaitStop && !link->AwaitStop(DetachStopTimeout)) {
                if (endWithoutStop)
                    kill(static_cast<pid_t>(endWithoutStop), SIGKILL);
            } else if (detach) {
                link->Command("-target-detach");
            }
            link.reset();
            // A gdb that was still attaching stopped the process once more; with gdb gone, nothing else lets it go.
            if (resumeAfter)
                kill(static_cast<pid_t>(resumeAfter), SIGCONT);
        }));
}

void TEnding::DropParts() {
    // The engine's objects hold what they stand for: without this, each pair would keep the other, and the process.
    FProc.FThreadList.DropClients();
    FProc.FLinkUnits.DropClients();
    FProc.FBreakpointTable.Drop();
    // The program does not stop again: who waits for a call stack hears now, once the process is gone.
    FProc.FThreadList.Drop();
    FProc.FLinkUnits.Drop();
    FProc.FEvaluatorClient = nullptr;
}

}  // namespace vorn::gdb
