#include <csignal>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Identifiers.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "debug-kernel/Decoder.h"
#include "debug-kernel/GdbKernel.h"

namespace vorn::gdb {
void TProc::ProcessEvents() {
    if (FGone)
        return;
    if (FStart.UnderWay()) {
        if (!FStart.FinishIfDone())
            return;
        if (FGone)
            return;
    }
    // While an evaluation goes on aside, what gdb reports waits for its end.
    if (FWorkAside.Going()) {
        if (!FWorkAside.Done())
            return;
        FWorkAside.Finish();
        if (FGone)
            return;
    }
    if (!FEvaluatorClient && FClient) {
        Guarded([&] { FEvaluatorClient = FClient->NtfyEvaluatorDelta(PascalEvaluator, true); });
        if (FEvaluatorClient)
            for (const auto& unit : FLinkUnits.All())
                Guarded([&] { unit->Client = FEvaluatorClient->NtfyLinkUnitDelta(unit->GetId(), true); });
    }
    // What goes on from the answers of posted commands, then what gdb reported since.
    if (FLink)
        FLink->RunAnswers();
    if (FLink && !FGone)
        for (auto& record : FLink->TakeEvents()) {
            if (FGone)
                break;
            if (record.Kind == mi::TRecordKind::Other && record.Class == "gdb-gone") {
                const std::string reason = FLink->GoneReason();
                if (FClient)
                    Guarded([&] { FClient->NtfyDebuggerDied(reason); });
                Ended(GoneText());
            } else
                Guarded([&] { OnRecord(record); });
        }
    // Program files read aside, for whoever waits for their functions.
    for (size_t index = 0; index < FLinkUnits.All().size() && !FGone; ++index) {
        const Ref<TLinkUnit> unit = FLinkUnits.All()[index];
        unit->TakeImageRead();
    }
    while (!FLater.empty() && !FGone) {
        auto call = std::move(FLater.front());
        FLater.pop_front();
        Guarded(call);
    }
    if (!FGone && !FLog.empty() && !FLogAnnounced && FClient) {
        FLogAnnounced = true;
        Guarded([&] { FClient->NtfyNewEventLogData(); });
    }
    // A pause asked while a stop was read and not told: the program ran on from that stop, and stops again now.
    if (FPauseWanted && RunReachesGdb() && !FGone) {
        FPauseWanted = false;
        FEnding.Interrupt(false);
    }
    // Work that waited for the work before it goes aside now that all that came before it is told.
    FWorkAside.StartQueued();
    FWorkAside.TellDone();
}

void TProc::OnRecord(const mi::TRecord& record) {
    const auto& results = record.Results;
    if (record.Kind == mi::TRecordKind::Log) {
        FWarnings = record.Class;
        return;
    }
    if (record.Kind == mi::TRecordKind::Result) {
        if (record.Class == "error")
            OnRunFailed(record);
        return;
    }
    if (record.Kind == mi::TRecordKind::Exec) {
        if (record.Class == "running") {
            FRunning = true;
            FStopUntold = false;
            ++FStopSerial;
            FBreakpointTable.RunsOn();
            ForgetInstructions();
            for (const auto& [id, thread] : FThreadList.All()) {
                thread->Invalidate();
                thread->ChooseFrame(0);
                if (thread->FAnnounced && thread->Client)
                    thread->Client->NtfyThread(TThreadReason::Running);
            }
        } else if (record.Class == "stopped") {
            OnStopped(results);
        }
        return;
    }
    if (record.Kind == mi::TRecordKind::Target) {
        Log({.Type = TLogEventType::DebugOutput, .Text = record.Class});
        return;
    }
    if (record.Kind != mi::TRecordKind::Notify)
        return;
    // A child that the program started is a thread group of its own, which is not this process's.
    const std::string group = record.Class.starts_with("thread-group")
                                  ? results.Get("id")
                                  : results.Get("group-id", results.Get("thread-group"));
    if (record.Class == "thread-group-started" && FGroup.empty())
        FGroup = group;
    if (!group.empty() && group != FGroup) {
        if (record.Class == "thread-group-started")
            OnChildStarted(group, static_cast<uint32_t>(ParseNumber(results.Get("pid")).value_or(0)));
        return;
    }
    if (record.Class == "thread-group-started") {
        FPid = ParseNumber(results.Get("pid")).value_or(FPid);
        TProcAddr base;
        if (!FLinkUnits.All().empty())
            FLinkUnits.All().front()->GetBaseAddress(base);
        Log({.Type = TLogEventType::ProcessStart, .Text = FExeName, .BaseAddress = base});
        // The program is the first module of its process; the libraries follow as gdb reports them.
        if (!FLinkUnits.All().empty())
            Log({.Type = TLogEventType::ModuleLoad,
                 .Text = FExeName,
                 .HasDbgInfo = FLinkUnits.All().front()->GetHasDebug(),
                 .BaseAddress = base});
    } else if (record.Class == "thread-created") {
        FThreadList.Created(ParseNumber(results.Get("id")).value_or(0));
    } else if (record.Class == "thread-exited") {
        FThreadList.Exited(ParseNumber(results.Get("id")).value_or(0));
    } else if (record.Class == "library-loaded" || record.Class == "library-unloaded") {
        FLinkUnits.OnLibrary(results, record.Class == "library-loaded");
        FSymbolAnswers.clear();
        ++FLibrariesChanged;
    } else if (record.Class == "breakpoint-modified") {
        if (const mi::TValue* description = results.Find("bkpt"))
            if (TBreakpoint* bkpt = FBreakpointTable.Find(ParseNumber(description->Get("number")).value_or(0))) {
                const bool wasVerified = bkpt->FVerified, wasEnabled = bkpt->FEnabled;
                bkpt->Update(*description);
                // gdb switches no breakpoint on of its own: where it tells one on that the user switched off, it tells
                // what was before it took that, as the report of a hit that it met first does, read in the turn of
                // its answer, after it.
                bkpt->FEnabled = bkpt->FEnabled && wasEnabled;
                if (!wasVerified && bkpt->FVerified)
                    bkpt->FClient->OnVerified(bkpt->FEnabled, false);
            }
    } else if (record.Class == "thread-group-exited" && !FGone) {
        // Without an exit code the program did not exit: gdb killed it, or a signal that gdb does not name here.
        const auto exitCode = ParseExitCode(results.Get("exit-code"));
        Log({.Type = TLogEventType::ProcessExit,
             .Text = FExeName,
             .ExitCode = static_cast<int32_t>(exitCode.value_or(0)),
             .ExitSignal = exitCode   ? 0
                           : FKilling ? SIGKILL
                                      : UnknownSignal});
        Ended("exited");
    }
}

void TProc::OnChildStarted(const std::string& group, uint32_t pid) {
    if (pid == 0 || (!FFollowsChildren && FSession.Option(TOptionCode::MonitorSpawnedProcs) == 0)) {
        Post("-target-detach " + mi::QuoteWord(group), [](std::optional<TReply>) {});
        return;
    }
    // Held by a stop signal, the child stays where it is while it changes debuggers: gdb lets it go, and the signal
    // keeps it there until the next gdb has attached.
    kill(static_cast<pid_t>(pid), SIGSTOP);
    Post("-target-detach " + mi::QuoteWord(group), [owner = TWeak<TProc>(this), pid](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (proc && reply && reply->Done())
            return proc->FSession.AdoptChild(pid, proc->FFollowsChildren);
        // It was not let go: gdb ends it with the program, or has gone, and with it its hold.
        kill(static_cast<pid_t>(pid), SIGCONT);
    });
}

namespace {

/// The number of the breakpoint or watchpoint that a line of gdb's warnings says could not be placed
/// ("Cannot insert breakpoint 3.", "Could not insert hardware watchpoint 6."); 0 for another line.
int UnplacedNumber(std::string_view line) {
    if (!line.starts_with("Cannot insert ") && !line.starts_with("Could not insert "))
        return 0;
    if (!line.ends_with('.'))
        return 0;
    line.remove_suffix(1);
    const auto blank = line.rfind(' ');
    const std::string_view kind = line.substr(0, blank);
    if (!kind.ends_with("breakpoint") && !kind.ends_with("watchpoint"))
        return 0;
    return static_cast<int>(ParseNumber(line.substr(blank + 1)).value_or(0));
}

}  // namespace

void TProc::OnRunFailed(const mi::TRecord& record) {
    if (FGone)
        return;
    FRunning = false;
    FFinishPosted = false;
    FStepping.Forget();
    // gdb's warnings say which breakpoint it could not place, its answer only that the command was aborted.
    std::vector<std::string> said;
    std::vector<int> unplaced;
    for (const std::string& line : SplitLines(std::exchange(FWarnings, {}))) {
        const std::string text = Trim(line);
        if (text.empty() || text == "Warning:")
            continue;
        if (const int number = UnplacedNumber(text))
            unplaced.push_back(number);
        said.push_back(text);
    }
    if (const std::string error = record.Results.Get("msg"); !error.empty())
        said.push_back(error);
    const std::string text = said.empty() ? std::string("The program could not go on") : Join(said, " ");
    const TResult failed = Fail(TKernelError::InvalidRequest, text);
    // Off, so that the next run goes without them; the engine shows them refused, with why.
    for (const int number : unplaced)
        if (TBreakpoint* bkpt = FBreakpointTable.Find(number); bkpt && !bkpt->FDeleted) {
            bkpt->PostEnable(false);
            bkpt->FVerified = false;
            Fail(TKernelError::InvalidRequest, text);
            if (bkpt->FClient)
                Guarded([&] { bkpt->FClient->OnVerified(false, true); });
        }
    for (const auto& [id, thread] : FThreadList.All())
        thread->AskForWaiters();
    TErrInfo info;
    info.Kind = TErrInfoKind::RunRefused;
    info.Text = text;
    info.ErrVal = failed;
    info.ErrCode = static_cast<uint32_t>(TKernelError::InvalidRequest);
    if (const auto client = FSession.Client())
        Guarded([&] { client->ApiComplete(info); });
    // The program never left where it stood: that stop is told again, read as gdb has it now.
    Post("-thread-info", [owner = TWeak<TProc>(this)](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc || !reply || !reply->Done() || proc->FGone || proc->FRunning || proc->FRunPosted)
            return;
        const std::string current = reply->Result.Results.Get("current-thread-id");
        mi::TValue stopped = mi::TValue::Tuple();
        if (const mi::TValue* threads = reply->Result.Results.Find("threads"))
            for (const auto& [name, thread] : threads->Items())
                if (const mi::TValue* frame = thread.Find("frame"); frame && thread.Get("id") == current)
                    stopped.Add("frame", *frame);
        stopped.Add("thread-id", mi::TValue(current));
        stopped.Add("stopped-threads", mi::TValue("all"));
        proc->OnStopped(stopped);
    });
}

void TProc::OnStopped(const mi::TValue& results) {
    // Any stop ends a finish: a later stop without a reason is not its end.
    if (std::exchange(FFinishPosted, false) && !results.Find("reason")) {
        // gdb names no reason for the end of a finish out of a routine whose debug information has its lines alone
        // (as C and C++ built with -g1 have): it is the finish's end all the same, and a step through such code
        // goes on from it.
        mi::TValue finished = results;
        finished.Add("reason", mi::TValue("function-finished"));
        return OnStopped(finished);
    }
    FRunning = false;
    FStopUntold = true;
    FBreakpointTable.Stopped();
    const std::string reason = results.Get("reason");
    if (FHeldByStopSignal && FStraySignal != SIGSTOP && reason == "signal-received" &&
        results.Get("signal-name") == "SIGSTOP") {
        // The signal that held a spawned process while it changed debuggers: it runs on without it. A SIGSTOP left
        // from a call is gone on from below as the run or step asked, which lets the process run on as well.
        FHeldByStopSignal = false;
        PostRun("-interpreter-exec console \"signal 0\"");
        return;
    }
    if (reason == "exec") {
        FLinkUnits.TakeNewProgram(results.Get("new-exec"));
        PostRun("-exec-continue");
        return;
    }
    if (FDetachWhenStopped && !reason.starts_with("exited")) {
        FEnding.DetachStopped();
        return;
    }
    // The program stopped before the system's kill reached it, and gdb no longer looks at it: gdb ends it.
    if (FKilling && !reason.starts_with("exited")) {
        FEnding.EndStopped();
        return;
    }
    if (reason.starts_with("exited")) {
        if (FGone)
            return;
        Log({.Type = TLogEventType::ProcessExit,
             .Text = FExeName,
             .ExitCode = static_cast<int32_t>(ParseExitCode(results.Get("exit-code")).value_or(0)),
             .ExitSignal = reason == "exited-signalled" ? SignalNumber(results.Get("signal-name")) : 0});
        if (reason == "exited-signalled")
            Log({.Type = TLogEventType::Signal, .Text = results.Get("signal-name")});
        Ended("exited");
        return;
    }
    for (const auto& [id, thread] : FThreadList.All()) {
        thread->Invalidate();
        thread->FStopFlags = stop::Passive;
    }
    if (FStepping.TakesLanding(results) || FStepping.StepsOnToSource(results))
        return;
    ReadForStop(results);
}

void TProc::ReadForStop(const mi::TValue& results) {
    const uint64_t serial = ++FStopSerial;
    const mi::TValue* frame = results.Find("frame");
    const auto at = StopAddressOf(results);
    const uint32_t threadId = FThreadList.StoppedId(results);
    TThread* thread = FindThread(threadId);
    if (!at || !thread || !LinkAlive()) {
        ReportStop(results);
        return;
    }
    // The parts are asked for together and the stop is reported once the last has come; without an answer gdb has
    // gone, which ends the process, and nothing is reported.
    struct TBatch {
        int Pending = 1;
        bool Lost = false;
        /// The caller's, while the batch is put together; a copy of them once a part answers later.
        const mi::TValue* Results = nullptr;
        std::optional<mi::TValue> Kept;
    };
    const auto batch = std::make_shared<TBatch>(TBatch{.Results = &results});
    const auto partDone = [owner = TWeak<TProc>(this), serial, batch](bool answered) {
        batch->Lost = batch->Lost || !answered;
        if (--batch->Pending > 0 || batch->Lost)
            return;
        // A stop that the program has moved on from is not reported.
        if (TProc* proc = owner.Get(); proc && !proc->FGone && proc->FStopSerial == serial)
            proc->FStopDetails.ReadThenReport(batch->Kept ? *batch->Kept : *batch->Results);
    };
    const auto part = [batch, partDone] {
        ++batch->Pending;
        return partDone;
    };
    const auto alive = [owner = TWeak<TProc>(this), serial]() -> TProc* {
        TProc* proc = owner.Get();
        return proc && !proc->FGone && proc->FStopSerial == serial ? proc : nullptr;
    };

    // Where it stopped: the source line, and that line's table.
    const auto withLine = [this, alive, done = part()](const std::string& fullName) {
        if (fullName.empty() || FLinkUnits.KnownLineTable(fullName))
            return done(true);
        Post(FSources.LineTableCommand(fullName), [alive, fullName, done](std::optional<TReply> reply) {
            if (TProc* proc = reply ? alive() : nullptr)
                proc->FLinkUnits.TakeLineTable(fullName, reply);
            done(reply.has_value());
        });
    };
    // The stop's frame tells its line: gdb is asked only for a table that is not known yet.
    const auto& known = FCode.KeepLine(*at, SourceLineOf(*frame));
    withLine(known.FullName.empty() ? std::string() : FSources.SourceName(known.FullName));

    // What the stop's handling reads of the thread at an exception or a fault: the registers, which its details and
    // the CPU view start from, and the call stack, which shows where it happened. A stop in code without a source line,
    // as a pause in the libraries, is shown at the place of its innermost frame, which the call stack tells too.
    const std::string reason = results.Get("reason");
    const int number = static_cast<int>(ParseNumber(results.Get("bkptno")).value_or(0));
    const bool exception = reason == "breakpoint-hit" && number && number == FStart.ExceptionBreakpoint();
    const bool fault = reason == "signal-received" && TStopDetails::IsFault(results.Get("signal-name"));
    if (exception || fault)
        thread->ReadContextLater(part());
    if (exception || fault || known.FullName.empty())
        thread->ReadFramesLater(part());
    // A thread that began while the program ran may not be known to the system yet, as gdb would not tell while it
    // ran, nor one that stops as soon as it has begun: the stop shows each by the system's id and name, and keeps
    // where it stands, which gdb tells with them. Where the others stand is asked for once a window wants it.
    for (const auto& [id, unknown] : FThreadList.All())
        if (!unknown->FOsId)
            Post(Format("-thread-info %d", id), [alive, unknown = unknown, done = part()](std::optional<TReply> reply) {
                if (reply && alive()) {
                    TThreadList::TakeInfo(*unknown, *reply);
                    unknown->TakeListedFrame(*reply);
                }
                done(reply.has_value());
            });
    // Mostly all is known and the stop is reported now; what answers later outlives the caller's results.
    if (batch->Pending > 1)
        batch->Kept = results;
    partDone(true);
}

void TProc::StopTold() {
    FStopRequested = FStopUntold = FPauseWanted = false;
}

void TProc::RunOn() {
    PostRun("-exec-continue");
}

void TProc::ReportStop(const mi::TValue& results) {
    const std::string reason = results.Get("reason");
    const uint32_t threadId = FThreadList.StoppedId(results);
    // Any stop ends the step under way; one at a breakpoint's hit may let it go on (GoOnFromHit).
    const std::optional<TStepping::TStep> step = FStepping.TakeStep();
    // A stop that the step under way only passes, as a hit that does not break: the step goes on, and ends there only
    // where it would have, which answers true.
    const auto stepGoesOn = [&] {
        if (step)
            FStepping.CutShort(*step, threadId);
        bool stepEnds = false;
        FStepping.GoOnFromHit(stepEnds);
        return stepEnds;
    };
    TThread* thread = FindThread(threadId);
    if (!thread && threadId) {
        // A thread that gdb stopped in before it told of the thread's start: it is made known, and the stop told.
        FThreadList.Created(threadId);
        thread = FindThread(threadId);
    }
    if (!thread) {
        // A stop that no thread can tell still ends the wait for one: a pause is refused, as the program stands.
        StopTold();
        return;
    }
    const mi::TValue* frame = results.Find("frame");
    const TProcAddr addr = GetNativeProcAddr(StopAddressOf(results).value_or(0));
    const int number = static_cast<int>(ParseNumber(results.Get("bkptno")).value_or(0));
    if (frame && frame->Find("addr")) {
        thread->FStopAddr = addr;
        thread->FStopFile = frame->Get("fullname");
    }
    thread->FStopInMain = frame && frame->Get("func") == "main";
    thread->FStopRoutine = frame ? frame->Get("func") : std::string();
    uint32_t flags = stop::Plain;

    if (!FInitialStopDone) {
        FInitialStopDone = true;
        FThreadList.Announce();
        // The engine may rather have the program run on from its first stop.
        if (FClient && !FClient->StopOnFirstAddr(addr, threadId)) {
            RunOn();
            return;
        }
        flags = stop::Initial;
    } else if (reason == "breakpoint-hit" && number == FStart.ExceptionBreakpoint() && number) {
        // One that the engine lets pass goes on with a step over or out of a call as a hit that does not break; a
        // step of the raising thread goes on to the handler that takes the exception up, as does one that an earlier
        // exception unwinds, whichever thread raised this one.
        if (step && (step->Kind != TStepKind::Into || step->Unwinding || step->Thread == threadId)) {
            TStepping::TStep unwinding = *step;
            unwinding.Unwinding = step->Unwinding || step->Thread == threadId;
            unwinding.Landed = step->Landed && step->Thread != threadId;
            FStepping.CutShort(unwinding, threadId);
        }
        if (!FStopDetails.HandleException(*thread))
            return;
        flags = stop::Exception;
    } else if (reason == "breakpoint-hit" && FStepping.EndsRunTo(number)) {
        flags = stop::Stepped;
    } else if (reason == "breakpoint-hit" && step && step->Again && step->Thread == threadId && step->From &&
               SameAddr(*step->From, addr)) {
        // Stopped by another thread's hit before it had left the breakpoint it stood at, the stepping thread is
        // told as having hit that one once more: it has not moved, and the step goes on.
        return FStepping.StepAgain(*step);
    } else if (reason == "breakpoint-hit" || reason.ends_with("watchpoint-trigger")) {
        const mi::TValue* watch = results.Find("wpt");
        if (!watch)
            watch = results.Find("hw-awpt");
        if (!watch)
            watch = results.Find("hw-rwpt");
        const int hit = watch ? static_cast<int>(ParseNumber(watch->Get("number")).value_or(0)) : number;
        TBreakpoint* bkpt = FBreakpointTable.Find(hit);
        // One that was deleted while gdb placed it or once it was placed, as while the program ran, and reached before
        // its deletion did. gdb names the first of the breakpoints at the place, and another may stand there still,
        // such as the one that took the deleted one's place when its line moved: the stop is that one's hit. With
        // none, the program goes on as from a hit that does not break: a step goes on to end where it would have, a
        // run runs on. So does the hit of one switched off that gdb met before it took that, as while the program ran.
        const bool dropped = FBreakpointTable.LetGo(hit);
        if (dropped)
            bkpt = watch ? nullptr : FBreakpointTable.PlacedAt(addr);
        if (dropped && !bkpt) {
            if (!stepGoesOn())
                return;
            flags = stop::Stepped;
        } else {
            flags = stop::OtherBreak;
            if (bkpt && step)
                FStepping.CutShort(*step, threadId);
            if (bkpt && !FBreakpointTable.HandleHit(*thread, *bkpt, addr, flags))
                return;
        }
    } else if (step && step->Again && step->Kind == TStepKind::Over && step->Thread == threadId &&
               (reason == "end-stepping-range" || reason == "function-finished")) {
        // A step taken again from a routine that it was passing over may end in that routine: it is weighed as a
        // step cut short there, which returns to its own frame and goes on.
        if (!stepGoesOn())
            return;
        flags = stop::Stepped;
    } else if (reason == "end-stepping-range" || reason == "function-finished" || reason == "location-reached") {
        flags = stop::Stepped;
    } else if (reason == "signal-received") {
        const std::string signal = results.Get("signal-name");
        if (signal == "SIGINT" && FStopRequested) {
            flags = stop::Plain;
            // The pause's signal may have been the one left from a call as well.
            if (FStraySignal == SIGINT && !SignalPending(FPid, SIGINT))
                FStraySignal = 0;
        } else if (FStraySignal && signal == (FStraySignal == SIGSTOP ? "SIGSTOP" : "SIGINT")) {
            FStraySignal = 0;
            // The signal left from a call that returned on its own, which the thread took as soon as it ran. gdb
            // would hand SIGSTOP on to the program as it goes on, which stops it once more: the thread goes on
            // without it.
            Post(Format("-interpreter-exec --thread %d console \"queue-signal 0\"", threadId),
                 [](std::optional<TReply>) {});
            FStepping.GoOnAfterStrayStop(step, threadId);
            return;
        } else {
            Log({.Type = TLogEventType::Signal,
                 .ThreadId = thread->FOsId,
                 .Text = Format("%s, %s", signal, results.Get("signal-meaning"))});
            flags = TStopDetails::IsFault(signal) ? stop::Fault : stop::Plain;
            if (flags == stop::Fault)
                thread->FException = FStopDetails.Fault(*thread, signal, results.Get("signal-meaning"), addr);
        }
    }
    StopTold();
    thread->FStopFlags = flags;
    if (thread->Client)
        thread->Client->NtfyThread(TThreadReason::Stopped);
    // What a step from here needs first, where a breakpoint may cut it short or the routine may recur, read while the
    // user looks at the stop, off the next step's way.
    if (!FRunning && !FRunPosted && !FGone && LinkAlive() && (FStepping.MayBeCutShort() || !thread->FStopInMain))
        FStepping.AskStopDepth(threadId);
}

}  // namespace vorn::gdb
