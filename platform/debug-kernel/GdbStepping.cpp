#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "debug-kernel/GdbKernel.h"

// Stepping: a step's command and what it left, how it goes on from a stop that is not its own, statement steps
// that go on until they reach Pascal source, and a run to the program's first line.
namespace vorn::gdb {
namespace {

/// Whether a file is Pascal source, a unit's or one it includes: code of the runtime's C and C++ is not the user's.
bool IsPascalSource(std::string_view fileName) {
    static constexpr std::string_view Extensions[] = {".pas", ".pp", ".p", ".inc", ".lpr", ".dpr", ".spr", ".spk"};
    const std::string extension = ExtractFileExt(fileName);
    return std::ranges::any_of(Extensions, [&](std::string_view each) { return SameText(extension, each); });
}

// Where fpc's exception handlers begin: the jump that an exception takes lands in the frame that handles it, whose
// except or finally block first takes the handler off the list that this routine keeps.
constexpr std::string_view HandlerEntry = "fpc_popaddrstack";
// Where a handler lets its exception go on, with a jump to the next handler that raises nothing anew: the end of a
// finally block or of an except block that did not handle it, and a raise within an except block.
constexpr std::string_view HandlerExits[] = {"fpc_reraise", "fpc_raise_nested"};

}  // namespace

TResult TStepping::Step(uint32_t thread, TStepKind kind, const std::function<TResult()>& post) {
    const uint64_t serial = ++FStepSerial;
    const TThread* stepping = FProc.FindThread(thread);
    // Mostly asked as the stop was told, as it always is in a routine; else now, before the step's own command, so
    // answered before it can end. A step out always asks: a hit in the routine that it leaves tells nothing of the line
    // that it left. So does a step over in a routine that may recur, where a breakpoint placed while it runs or the
    // first exception let pass can stop it in a deeper activation at the line that it left. The main program never
    // recurs, and stands outermost: gdb counts it as the one frame.
    const bool inMain = stepping && stepping->FStopInMain && kind != TStepKind::Return;
    std::optional<size_t> depth;
    if (!FProc.FRunning && !FProc.FRunPosted && FProc.LinkAlive() &&
        (kind == TStepKind::Return || MayBeCutShort() || (kind == TStepKind::Over && !inMain)))
        depth = StopDepth(thread, [owner = TWeak<TProc>(&FProc), serial](size_t depth) {
            TProc* proc = owner.Get();
            if (proc && proc->FStepping.FStep && proc->FStepping.FStep->Serial == serial)
                proc->FStepping.FStep->Depth = depth;
        });
    TStep step{.Thread = thread, .Kind = kind, .Depth = depth.value_or(inMain ? 1 : 0), .Serial = serial};
    step.From = stepping ? stepping->FStopAddr : std::nullopt;
    if (step.From)
        step.FromRoutine = stepping->FStopRoutine;
    // The line that it leaves is known from the stop there, and forgotten once the program runs.
    if (const auto* line = step.From ? FProc.FCode.LineOf(GetFlatAddr(*step.From)) : nullptr;
        line && !line->FullName.empty()) {
        step.FromFile = FProc.FSources.SourceName(line->FullName);
        step.FromLine = line->Line;
    }
    const TResult result = post();
    if (IsOk(result))
        FStep = std::move(step);
    return result;
}

TResult TStepping::GoOnFromHit(bool& stepEnds) {
    stepEnds = false;
    const std::optional<TStep> step = std::exchange(FStepCutShort, std::nullopt);
    if (!step || !FProc.FindThread(step->Thread) || FProc.FRunning || FProc.FRunPosted || !FProc.LinkAlive())
        return FProc.Run();
    const bool ownHit = FCutShortBy == step->Thread;
    // The hit's stop is the step's end from now on, also to one who asks later how it came (StopEndedStep).
    const auto endsHere = [&] {
        if (TThread* thread = FProc.FindThread(step->Thread))
            thread->FStopFlags = stop::Stepped;
        stepEnds = true;
        return Ok;
    };
    // A step into calls ends at the first line that it reaches: the hit is where gdb would have ended it. An
    // exception's is not, as its handler is where the program goes on.
    if (ownHit && step->Kind == TStepKind::Into && !step->Unwinding)
        return endsHere();
    // Begun where no breakpoint could cut it short, the step did not ask how deep it began: the hit is of one placed
    // while it ran.
    if (ownHit && step->Depth == 0) {
        if (step->FromLine == 0)
            return endsHere();
        GoOnFromTheLineItLeft(*step);
        return Ok;
    }
    // Another thread's hit stopped the stepping one wherever it was: maybe where its step had just ended, maybe in
    // code whose frames gdb cannot unwind. Where it stands decides; so it does once a handler deeper down has taken
    // the step's exception up.
    if (!ownHit && step->Kind != TStepKind::Return && (!step->Unwinding || step->Landed)) {
        WeighStepStoppedByAnother(*step);
        return Ok;
    }
    // Whether the hit lies in a routine that the step passes over is asked without waiting; nothing else runs the
    // program meanwhile.
    FProc.FRunPosted = true;
    const auto goOn = [owner = TWeak<TProc>(&FProc), step = *step, ownHit](size_t depth) {
        TProc* proc = owner.Get();
        if (!proc || proc->FGone)
            return;
        proc->FRunPosted = false;
        proc->FStepping.GoOnWithStep(step, depth, ownHit);
    };
    // The hit's stop asked for the depth as it was told; the engine hears what comes of it later in either case.
    if (const auto depth = StopDepth(step->Thread, goOn))
        FProc.Later([goOn, depth = *depth] { goOn(depth); });
    return Ok;
}

std::optional<bool> TStepping::HitEndsStep(uint32_t thread, std::function<void()> weighed) {
    const TThread* stopped = FProc.FindThread(thread);
    // A step that did not ask how deep it began, one that an exception unwinds, or another thread's hit tells nothing
    // of where the step would have ended.
    if (!FStepCutShort || FCutShortBy != thread || FStepCutShort->Thread != thread || FStepCutShort->Unwinding ||
        FStepCutShort->Depth == 0 || !stopped || !stopped->FStopAddr || FProc.FRunning || FProc.FRunPosted ||
        !FProc.LinkAlive())
        return false;
    const TStep& step = *FStepCutShort;
    const auto depth = StopDepth(thread, [weighed = std::move(weighed)](size_t) {
        if (weighed)
            weighed();
    });
    if (!depth)
        return std::nullopt;
    // The frame that the step ends in: its own, or its caller's for a step out of the routine.
    const size_t target = step.Kind == TStepKind::Return ? step.Depth - 1 : step.Depth;
    if (*depth == 0 || *depth > target || InAnotherRoutine(step, *stopped, *depth))
        return false;
    if (*depth < step.Depth)
        return true;
    // In its own frame the step ends where the thread reaches another line; the same one again is a loop's next turn.
    const TInstructionCache::TLine* line = FProc.FCode.LineOf(GetFlatAddr(*stopped->FStopAddr));
    return line && !line->FullName.empty() && step.FromLine != 0 &&
           (line->Line != step.FromLine || FProc.FSources.SourceName(line->FullName) != step.FromFile);
}

bool TStepping::InAnotherRoutine(const TStep& step, const TThread& thread, size_t depth) {
    return depth != 0 && depth == step.Depth && !step.FromRoutine.empty() && !thread.FStopRoutine.empty() &&
           thread.FStopRoutine != step.FromRoutine;
}

void TStepping::GoOnFromTheLineItLeft(const TStep& step) {
    // Nothing else runs the program meanwhile.
    FProc.FRunPosted = true;
    FProc.Post(Format("-stack-list-frames --thread %d", step.Thread), [owner = TWeak<TProc>(&FProc),
                                                                       step](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc || proc->FGone)
            return;
        proc->FRunPosted = false;
        // gdb tells a caller's frame at the line of its call: the innermost frame at the line that the step left is
        // the step's own, and the step ends at the hit where there is none.
        const mi::TValue* stack = reply && reply->Done() ? reply->Result.Results.Find("stack") : nullptr;
        const size_t depth = stack ? stack->Items().size() : 0;
        for (size_t level = 0; level < depth; ++level) {
            const mi::TValue& frame = stack->Items()[level].second;
            if (ParseNumber(frame.Get("line")).value_or(0) != step.FromLine || frame.Get("fullname").empty() ||
                proc->Sources().SourceName(frame.Get("fullname")) != step.FromFile)
                continue;
            TStep found = step;
            found.Depth = depth - level;
            return proc->FStepping.GoOnWithStep(found, depth, true);
        }
        proc->FStepping.GoOnWithStep(step, 0, true);
    });
}

void TStepping::GoOnAfterStrayStop(const std::optional<TStep>& step, uint32_t by) {
    if (!step || !FProc.FindThread(step->Thread)) {
        // An instruction's step, a run to an address or a plain run, taken again.
        FProc.PostRun(FProc.FLastRun.empty() ? std::string("-exec-continue") : FProc.FLastRun);
        return;
    }
    if (step->Thread != by) {
        bool stepEnds = false;
        CutShort(*step, by);
        GoOnFromHit(stepEnds);
        return;
    }
    if (step->Kind != TStepKind::Return)
        return StepAgain(*step);
    if (IsOk(FProc.PostRun(Format("-exec-finish --thread %d", step->Thread))))
        FStep = step;
}

void TStepping::AskStopDepth(uint32_t thread) {
    const auto answer = std::make_shared<TStopDepth::TAnswer>();
    FStopDepth = {.StopSerial = FProc.FStopSerial, .Thread = thread, .Answer = answer};
    FProc.Post(Format("-stack-info-depth --thread %d", thread), [answer](std::optional<TReply> reply) {
        answer->Depth = StackDepthOf(reply);
        for (auto& waiter : std::exchange(answer->Waiters, {}))
            waiter(*answer->Depth);
    });
}

bool TStepping::MayBeCutShort() {
    return FProc.FStraySignal || FProc.FBreakpointTable.AnyMayHit() || FExceptionsPass;
}

std::optional<size_t> TStepping::StopDepth(uint32_t thread, std::function<void(size_t)> later) {
    if (!FStopDepth.Answer || FStopDepth.StopSerial != FProc.FStopSerial || FStopDepth.Thread != thread)
        AskStopDepth(thread);
    if (FStopDepth.Answer->Depth)
        return FStopDepth.Answer->Depth;
    FStopDepth.Answer->Waiters.push_back(std::move(later));
    return std::nullopt;
}

void TStepping::StepAgain(const TStep& step) {
    if (IsOk(StepStatement(step.Thread, step.Kind == TStepKind::Into ? "-exec-step" : "-exec-next"))) {
        FStep = step;
        FStep->Again = true;
    }
}

void TStepping::WeighStepStoppedByAnother(const TStep& step) {
    // Nothing else runs the program meanwhile.
    FProc.FRunPosted = true;
    const auto frame = std::make_shared<std::optional<TReply>>();
    FProc.Post(Format("-stack-info-frame --thread %d", step.Thread),
               [frame](std::optional<TReply> reply) { *frame = std::move(reply); });
    FProc.Post(Format("-stack-info-depth --thread %d", step.Thread), [owner = TWeak<TProc>(&FProc), step,
                                                                      frame](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc || proc->FGone)
            return;
        const mi::TValue* where = *frame && (*frame)->Done() ? (*frame)->Result.Results.Find("frame") : nullptr;
        const size_t depth = StackDepthOf(reply);
        // Deeper than the step's own frame, or where there is no line, the step goes on from there; so it does where
        // the line that it left or its depth is not known.
        if (!where || where->Get("fullname").empty() || !ParseNumber(where->Get("addr")) || step.FromLine == 0 ||
            step.Depth == 0 || depth == 0 || depth > step.Depth) {
            proc->FRunPosted = false;
            return proc->FStepping.StepAgain(step);
        }
        const std::string fullName = proc->Sources().SourceName(where->Get("fullname"));
        proc->Units().WhenLineTableKnown(fullName, [owner, step, fullName, where = *where] {
            TProc* proc = owner.Get();
            if (!proc || proc->FGone)
                return;
            proc->FRunPosted = false;
            if (proc->FStepping.StepEndsAt(step, fullName, ParseNumber(where.Get("addr")).value_or(0)))
                return proc->FStepping.ReportStepEnd(step.Thread, where);
            proc->FStepping.StepAgain(step);
        });
    });
}

bool TStepping::StepEndsAt(const TStep& step, const std::string& fullName, uint64_t at) {
    const TLineTable* table = FProc.Units().KnownLineTable(fullName);
    if (!table || !table->Begins(at))
        return false;
    return fullName != step.FromFile || table->LineAt(at) != step.FromLine;
}

void TStepping::ReportStepEnd(uint32_t thread, const mi::TValue& frame) {
    mi::TValue results = mi::TValue::Tuple();
    results.Add("reason", mi::TValue("end-stepping-range"));
    results.Add("frame", frame);
    results.Add("thread-id", mi::TValue(std::to_string(thread)));
    // As at any stop, the threads that did not end it stand by; the other thread's hit did not break.
    for (const auto& [id, other] : FProc.Threads().All())
        other->FStopFlags = stop::Passive;
    FProc.ReadForStop(results);
}

void TStepping::GoOnWithStep(const TStep& step, size_t depth, bool ownHit) {
    TThread* thread = FProc.FindThread(step.Thread);
    if (!thread)
        return FProc.RunOn();
    // An exception unwinds the thread: the frames that the step would return to are left by a jump, not a return.
    // Another thread's hit may have stopped it anywhere on the way, where its frames may not unwind.
    if (step.Unwinding && !step.Landed)
        return AwaitLanding(step);
    // The frame that the step ends in: its own, or its caller's for a step out of the routine, and the caller's where
    // the step has left its own by its end.
    const size_t target =
        step.Kind == TStepKind::Return || InAnotherRoutine(step, *thread, depth) ? step.Depth - 1 : step.Depth;
    if (depth == 0 || depth <= target) {
        FProc.StopTold();
        thread->FStopFlags = stop::Stepped;
        if (thread->Client)
            thread->Client->NtfyThread(TThreadReason::Stopped);
        return;
    }
    // It returns to the step's frame, and a statement step goes on from the middle of its line to the next.
    const int frame = static_cast<int>(depth - target - 1);
    // gdb reads the frame's number in the thread that it has selected, which another thread's hit selected.
    if (!ownHit)
        FProc.Post(Format("-thread-select %d", step.Thread), [](std::optional<TReply>) {});
    // Taken up by a handler deeper down, the exception may still go on from it: it lands again.
    if (step.Landed)
        return AwaitLanding(step, Format("-exec-finish --thread %d --frame %d", step.Thread, frame));
    if (IsOk(FProc.PostRun(Format("-exec-finish --thread %d --frame %d", step.Thread, frame)))) {
        FStep = step;
        if (step.Kind == TStepKind::Over)
            FStatementStep = step.Thread;
    }
}

TResult TStepping::StepStatement(uint32_t thread, std::string_view command) {
    const TResult result = FProc.PostRun(Format("%s --thread %d", command, thread));
    if (IsOk(result))
        FStatementStep = thread;
    return result;
}

TResult TStepping::RunToFirstSource() {
    if (FProc.FRunning)
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    if (FProc.FRunPosted)
        return FProc.Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    // The program's main routine is its first code with a source line; once past it this is a plain run. gdb answers
    // the breakpoint before it runs, and before it can report the stop there.
    FProc.Post("-break-insert -t main", [owner = TWeak<TProc>(&FProc)](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc || !reply || !reply->Done())
            return;
        if (const mi::TValue* bkpt = reply->Result.Results.Find("bkpt"))
            if (const auto number = ParseNumber(bkpt->Get("number")))
                proc->FStepping.FStepBreakpoints.insert(static_cast<int>(*number));
    });
    return FProc.Run();
}

bool TStepping::StepsOnToSource(const mi::TValue& results) {
    const std::optional<uint32_t> thread = std::exchange(FStatementStep, std::nullopt);
    const std::string reason = results.Get("reason");
    const mi::TValue* frame = results.Find("frame");
    if (!thread || !frame || !FProc.LinkAlive() || (reason != "end-stepping-range" && reason != "function-finished"))
        return false;
    const TSourceLine line = SourceLineOf(*frame);
    const bool hasLine = !line.FullName.empty();
    const bool pascal = hasLine && IsPascalSource(line.FullName);
    if (pascal && reason == "end-stepping-range")
        return false;
    if (pascal) {
        // Back in Pascal from a routine left by its end: in the middle of the calling line the step goes on to the
        // next line, but where the call was the last code of its line, the next begins here and the step ends, as
        // gdb's own step over the call would have. The line table tells; nothing runs the program meanwhile.
        const std::string fullName = FProc.FSources.SourceName(line.FullName);
        const uint64_t at = StopAddressOf(results).value_or(0);
        FProc.FRunPosted = true;
        FProc.Units().WhenLineTableKnown(
            fullName, [owner = TWeak<TProc>(&FProc), results, thread = *thread, fullName, at] {
                TProc* proc = owner.Get();
                if (!proc || proc->FGone)
                    return;
                proc->FRunPosted = false;
                const TLineTable* table = proc->Units().KnownLineTable(fullName);
                if (at && table && table->Begins(at) && table->LineAt(at) != table->LineAt(at - 1))
                    return proc->ReadForStop(results);
                proc->FStepping.StepOnToSource(thread, "-exec-next");
            });
        return true;
    }
    // In code without lines the step goes on until the code returns, and code of other languages is left whole.
    StepOnToSource(*thread, hasLine ? "-exec-finish" : "-exec-next");
    return true;
}

void TStepping::AwaitLanding(const TStep& step, std::string command) {
    // Nothing else runs the program meanwhile; the breakpoint is the stepping thread's alone.
    FProc.FRunPosted = true;
    FProc.Post(Format("-break-insert -p %d %s", step.Thread, HandlerEntry),
               [owner = TWeak<TProc>(&FProc), step, command = std::move(command)](std::optional<TReply> reply) {
                   TProc* proc = owner.Get();
                   if (!proc || proc->FGone || !reply)
                       return;
                   proc->FRunPosted = false;
                   const mi::TValue* bkpt = reply->Done() ? reply->Result.Results.Find("bkpt") : nullptr;
                   const int number = bkpt ? static_cast<int>(ParseNumber(bkpt->Get("number")).value_or(0)) : 0;
                   // A program without the language's handlers: nothing takes the exception up, and it runs on.
                   if (!number)
                       return proc->RunOn();
                   TStepping& stepping = proc->FStepping;
                   if (!IsOk(proc->PostRun(command)))
                       return;
                   stepping.FLanding = number;
                   stepping.FStep = step;
                   // Back in the step's frame in the middle of its line, a statement step goes on to the next.
                   if (step.Landed && step.Kind != TStepKind::Return)
                       stepping.FStatementStep = step.Thread;
               });
}

bool TStepping::TakesLanding(const mi::TValue& results) {
    const int hit = results.Get("reason") == "breakpoint-hit"
                        ? static_cast<int>(ParseNumber(results.Get("bkptno")).value_or(0))
                        : 0;
    if (hit && FHandlerExits.Numbers.contains(hit))
        return GoOnFromHandlerExit(FProc.Threads().StoppedId(results));
    if (!FLanding)
        return false;
    const bool landed = hit == FLanding;
    std::optional<TStep> step = landed ? TakeStep() : std::nullopt;
    if (!step || !step->Unwinding || !FProc.FindThread(step->Thread) || !FProc.LinkAlive()) {
        DropLanding();
        if (!landed)
            return false;
        FProc.RunOn();
        return true;
    }
    // Whether the handler is the step's own, a caller's or one deeper down: nothing else runs the program meanwhile.
    FProc.FRunPosted = true;
    FProc.Post(Format("-stack-info-depth --thread %d", step->Thread),
               [owner = TWeak<TProc>(&FProc), step = *step](std::optional<TReply> reply) {
                   TProc* proc = owner.Get();
                   if (!proc || proc->FGone || !reply)
                       return;
                   proc->FRunPosted = false;
                   proc->FStepping.GoOnFromLanding(step, StackDepthOf(reply));
               });
    return true;
}

void TStepping::GoOnFromLanding(const TStep& step, size_t depth) {
    // The handler's frame calls the entry; the step ends in its own frame, or its caller's for a step out of it.
    const size_t handler = depth > 0 ? depth - 1 : 0;
    const size_t target = step.Kind == TStepKind::Return && step.Depth > 0 ? step.Depth - 1 : step.Depth;
    if (step.Depth == 0 || handler == 0 || handler <= target) {
        // Back from the entry in the middle of the line that opens the block, the step goes on to its first line. A
        // step through the block may reach its end, where the exception goes on.
        DropLanding();
        WatchHandlerExits(step.Thread);
        return StepOnToSource(step.Thread, "-exec-finish");
    }
    // A handler in a routine that the step passes over: the routine may end as any other, or its handler may let the
    // exception go on, which lands again. Back in the step's frame in the middle of its line, a statement step goes on
    // to the next.
    if (IsOk(FProc.PostRun(Format("-exec-finish --thread %d --frame %d", step.Thread, depth - target - 1)))) {
        FStep = step;
        FStep->Landed = true;
        if (step.Kind != TStepKind::Return)
            FStatementStep = step.Thread;
    }
}

void TStepping::WatchHandlerExits(uint32_t thread) {
    if (FHandlerExits.Thread == thread)
        return;
    DropHandlerExits();
    FHandlerExits.Thread = thread;
    for (const std::string_view exit : HandlerExits)
        FProc.Post(Format("-break-insert -p %d %s", thread, exit), [owner = TWeak<TProc>(&FProc),
                                                                    thread](std::optional<TReply> reply) {
            TProc* proc = owner.Get();
            const mi::TValue* bkpt = proc && reply && reply->Done() ? reply->Result.Results.Find("bkpt") : nullptr;
            const auto number = bkpt ? ParseNumber(bkpt->Get("number")) : std::nullopt;
            if (!number)
                return;
            // Dropped before gdb answered: it goes at once.
            if (proc->FStepping.FHandlerExits.Thread != thread)
                return proc->Post(Format("-break-delete %d", *number), [](std::optional<TReply>) {});
            proc->FStepping.FHandlerExits.Numbers.insert(static_cast<int>(*number));
        });
}

void TStepping::DropHandlerExits() {
    FHandlerExits.Thread = 0;
    for (const int number : std::exchange(FHandlerExits.Numbers, {}))
        if (FProc.LinkAlive())
            FProc.Post(Format("-break-delete %d", number), [](std::optional<TReply>) {});
}

bool TStepping::GoOnFromHandlerExit(uint32_t by) {
    DropLanding();
    std::optional<TStep> step = TakeStep();
    // Reached without a step of the thread under way, the watch is done with, and the program runs on; a step of
    // another thread goes on as from any hit of this one that does not break.
    if (!step || step->Thread != by || !FProc.FindThread(by) || !FProc.LinkAlive())
        DropHandlerExits();
    if (!step || !FProc.FindThread(by) || !FProc.LinkAlive()) {
        FProc.RunOn();
        return true;
    }
    step->Unwinding = step->Unwinding || step->Thread == by;
    step->Landed = step->Landed && step->Thread != by;
    CutShort(*step, by);
    bool stepEnds = false;
    GoOnFromHit(stepEnds);
    // A step that cannot tell its own frame or the line it left: the program runs on, as from a raise.
    if (stepEnds)
        FProc.RunOn();
    return true;
}

void TStepping::DropLanding() {
    if (const int landing = std::exchange(FLanding, 0); landing && FProc.LinkAlive())
        FProc.Post(Format("-break-delete %d", landing), [](std::optional<TReply>) {});
}

void TStepping::StepOnToSource(uint32_t thread, std::string_view command) {
    FStatementStep = thread;
    // Code that gdb cannot step out of, the outermost routine or one without known bounds: nothing with source
    // comes, and the program runs on.
    FProc.PostRunCommand(Format("%s --thread %d", command, thread), [](TProc& proc, const TReply&) { proc.RunOn(); });
}

}  // namespace vorn::gdb
