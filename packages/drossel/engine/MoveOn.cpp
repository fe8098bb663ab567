/*
 * Moves a paused process on: it records in the process what kind of run was asked for, then makes
 * the one kernel call that fits the mode. The flags come first because AskKernel judges the
 * kernel's answer by FStepping, and the hearing of later refusals is set up before the request
 * that may bring one. A refusal thrown at once takes the request and stepping flags back, tells
 * the debugger and goes on to the caller.
 */
#include "drossel/engine/MoveOn.h"

#include <algorithm>
#include <iterator>

#include "base/Errors.h"
#include "base/Format.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "tavrin/projects/documents/ShowSource.h"

namespace drossel {
namespace {

constexpr TOTARunMode StepModes[] = {TOTARunMode::StmtStepInto, TOTARunMode::StmtStepOver,
                                     TOTARunMode::InstStepInto, TOTARunMode::InstStepOver,
                                     TOTARunMode::StmtStepToSource};

bool IsStepMode(TOTARunMode mode) {
    return std::ranges::find(StepModes, mode) != std::end(StepModes);
}

/// Asks the kernel to move the process on from its state; throws where the kernel refuses at once.
void AskKernel(TProcess& process, TOTARunMode mode, TProcessState state) {
    vorn::IVornProc& proc = process.VornProcess();
    TThread* thread = process.CurrentThread();
    // Runs trace exceptions only when this is false. Statement steps trace them either way and
    // hand it to the kernel as -1 when true and 0 when false.
    const bool plain = !process.FExceptionRaised && process.FExitFinallyLevel == 0;
    const auto check = [&](vorn::TResult result) {
        // A step may find the program still running, which is no failure. A run that gets the same
        // answer throws, since FStepping is false for it.
        if (process.FStepping && vorn::ErrCode(result) == static_cast<uint16_t>(vorn::TKernelError::AlreadyRunning))
            return;
        vorn::CheckRetVal(result);
    };
    // The thread is checked only where a mode uses it, so Run works without a current thread,
    // while a step without one throws InvalidRequest as if the kernel had refused.
    const auto needThread = [&]() -> vorn::IVornThread& {
        if (!thread)
            throw vorn::EVornError(VornErrorMessage(static_cast<uint16_t>(vorn::TKernelError::InvalidRequest)));
        return thread->VornThread();
    };
    switch (mode) {
    case TOTARunMode::Run:
    case TOTARunMode::RunToMain:
    case TOTARunMode::RunToCursor:
        process.SetExceptionTracing(!plain);
        return check(proc.Run());
    case TOTARunMode::RunToEntry:
        process.SetExceptionTracing(!plain);
        return check(proc.RunToFirstSource());
    case TOTARunMode::RunUntilReturn:
        process.SetExceptionTracing(!plain);
        return check(needThread().RunUntilReturn());
    case TOTARunMode::StmtStepInto:
    case TOTARunMode::StmtStepOver:
    case TOTARunMode::StmtStepToSource:
        process.SetExceptionTracing(true);
        // A step from an exception is asked for as a run and needs no thread; the tracing set
        // above stays on for it.
        if (state == TProcessState::Exception)
            return check(proc.Run());
        return check(mode == TOTARunMode::StmtStepOver ? needThread().StepOver(plain ? -1 : 0)
                                                         : needThread().StepInto(plain ? -1 : 0));
    case TOTARunMode::InstStepInto:
    case TOTARunMode::InstStepOver:
        process.SetExceptionTracing(true);
        if (state == TProcessState::Exception)
            return check(proc.Run());
        return check(mode == TOTARunMode::InstStepInto ? needThread().InstructionStepInto()
                                                         : needThread().InstructionStepOver());
    default: throw Exception(Format("Invalid run mode: %d", static_cast<int>(mode)));
    }
}

}  // namespace

bool RunsAfterCreate(TOTARunMode mode) {
    // The comparison leans on the order of the enumerators: a mode inserted before RunToCursor
    // would count as running on.
    return mode <= TOTARunMode::RunToCursor || mode == TOTARunMode::Unused || mode == TOTARunMode::RunUntilReturn;
}

void MoveProcessOn(TProcess& process, TOTARunMode mode, const TOTASourceLocation& cursor) {
    const TProcessState state = process.GetProcessState();
    if (state == TProcessState::Nothing || state == TProcessState::Terminated)
        return;
    if (mode == TOTARunMode::RunToCursor && !cursor.FileName.empty())
        process.FTempBreakpoint = New<TBreakpoint>(cursor.FileName, tavrin::CompiledLine(cursor.FileName, cursor.Line),
                                                   *process.Debugger(), &process);
    process.FStepping = IsStepMode(mode);
    process.FInstrStepping = mode == TOTARunMode::InstStepInto || mode == TOTARunMode::InstStepOver;
    process.FRunRequested = true;
    // Set only when leaving an exception; otherwise the flag keeps its earlier value.
    if (process.FExceptionRaised)
        process.FSkipExceptions = RunsAfterCreate(mode);
    process.ResetContext(true);
    process.Replies().HearRunRefusals();

    try {
        AskKernel(process, mode, state);
    } catch (...) {
        // Refused at once, nothing runs: the process stays as it stood, and whoever waits for it to leave the stop
        // reads it again, as after a refusal that comes later.
        process.FRunRequested = false;
        process.FStepping = process.FInstrStepping = false;
        if (IProcessDebugger* debugger = process.Debugger())
            debugger->RunWithdrawn(process);
        throw;
    }
}

}  // namespace drossel
