// A thread's stops: what the kernel tells of one, the notices that follow, and the first stop of a program, which
// runs on to its main block or its first source line.
#include "drossel/engine/Thread.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/SourceLocations.h"
#include "drossel/engine/VornDebugOpts.h"
#include "tavrin/projects/documents/ShowSource.h"

namespace drossel {

namespace stop = vorn::stop;

void TThread::NtfyThread(vorn::TThreadReason reason) {
    TProcess* process = FProcess.Get();
    IProcessDebugger* debugger = process ? process->Debugger() : nullptr;
    if (!debugger)
        return;
    process->ResetContext(true);
    if (vorn::SessionAborted())
        return;
    // The stop of a hit whose breakpoint decides later is that breakpoint's to tell, not one to tell once it is over.
    if (reason == vorn::TThreadReason::Stopped)
        process->FStopThread = this;
    if (reason == vorn::TThreadReason::Stopped && !std::exchange(FStopDecidedLater, false))
        ++FStopsHeard;
    // The runs and stops that come while the kernel or a window evaluates may be the evaluation's own, and are not
    // told then. Once it is over, a stop heard meanwhile is told where the IDE still shows the program running, and
    // so is the main thread's creation.
    if (process->EvaluatorBusy() || debugger->Evaluator().Held()) {
        if (reason == vorn::TThreadReason::Created)
            FCreatedUntold = true;
        // A run that the user asked for is not the evaluation's: it is told once the evaluation is over.
        if (reason == vorn::TThreadReason::Running && process->FRunRequested)
            FRunUntold = true;
        if (!std::exchange(FTellingLater, true))
            TellUntold();
        return;
    }
    Tell(reason);
}

void TThread::Tell(vorn::TThreadReason reason) {
    TProcess* process = FProcess.Get();
    IProcessDebugger* debugger = process ? process->Debugger() : nullptr;
    if (!debugger)
        return;
    // What is told now is newer than what waited to be.
    FStopsTold = FStopsHeard;
    if (reason != vorn::TThreadReason::Created)
        FRunUntold = false;
    if (std::exchange(FCreatedUntold, false) && reason != vorn::TThreadReason::Created)
        Tell(vorn::TThreadReason::Created);
    try {
        switch (reason) {
            case vorn::TThreadReason::Created:
                if (!FMainThread)
                    break;
                process->SetCurrentThread(this);
                process->SetProcessState(TOTAProcessState::Running);
                process->FRunRequested = false;
                debugger->Breakpoints().ProcessCreated(*process);
                debugger->BkptAddressList().ProcessCreated(*process);
                // Run to Cursor as the first command chose its line while the program was still being started.
                if (const Ref<TBreakpoint> temp = process->FTempBreakpoint; temp && !temp->ProcessToVornBkpt(*process))
                    temp->AddToProcess(*process);
                break;
            case vorn::TThreadReason::Running:
                // A hit that a breakpoint was to decide on is over once the program runs.
                FStopDecidedLater = false;
                process->SetProcessState(TOTAProcessState::Running);
                process->FRunRequested = false;
                break;
            case vorn::TThreadReason::Stopped: Stopped(); break;
            case vorn::TThreadReason::Exiting: break;
        }
    } catch (...) {
        HandleException();
    }
}

void TThread::TellUntold() {
    TProcess* process = FProcess.Get();
    IProcessDebugger* debugger = process ? process->Debugger() : nullptr;
    if (!debugger || vorn::SessionAborted()) {
        FTellingLater = false;
        FCreatedUntold = false;
        FRunUntold = false;
        FStopsTold = FStopsHeard;
        return;
    }
    auto again = [self = TWeak<TThread>(this)] {
        if (self)
            self->TellUntold();
    };
    if (!debugger->Evaluator().WhenFree(again))
        return;
    if (process->EvaluatorBusy()) {
        // A kernel that cannot tell when its evaluation ends is asked again at the next turn of the queue.
        if (process->VornProcess().WhenAsideDone(again))
            ::Post(debugger, std::move(again));
        return;
    }
    FTellingLater = false;
    const bool stopUntold = std::exchange(FStopsTold, FStopsHeard) != FStopsHeard;
    if (std::exchange(FCreatedUntold, false))
        Tell(vorn::TThreadReason::Created);
    // The program ran as asked: the IDE shows it running, so that a stop heard meanwhile is told as well, and a run
    // or step is offered again at that stop.
    if (std::exchange(FRunUntold, false) && process->FRunRequested)
        Tell(vorn::TThreadReason::Running);
    if (!stopUntold)
        return;
    // Told only where the thread now is not where the IDE shows it: an evaluation that ran the program and stopped
    // it again, even inside the function it called, changed nothing the user is to hear of.
    const TOTAProcessState shown = process->GetProcessState();
    const bool shownRunning = shown == TOTAProcessState::Running || shown == TOTAProcessState::Stopping;
    vorn::TThreadState now;
    try {
        now = VornThread().GetState();
    } catch (...) {
        return;  // The thread is gone: its end is told by itself.
    }
    if (now == vorn::TThreadState::Stopped && shownRunning)
        Tell(vorn::TThreadReason::Stopped);
}

void TThread::Stopped() {
    const Ref<TProcess> process = FProcess.Get();
    IProcessDebugger& debugger = *process->Debugger();
    // The name that the program gave the thread since it last stopped, which the windows show it by.
    if (vorn::TThreadOsInfo info;
        vorn::IsOk(VornThread().GetOsInfo(info)) && !info.Name.empty() && info.Name != FThreadName)
        SetThreadName(info.Name);
    const uint32_t flags = VornThread().GetStopFlags();
    const bool passive = flags & (stop::Passive | stop::PassiveOther);
    if (!passive && process->GetProcessState() != TOTAProcessState::Stopped)
        process->SetCurrentThread(this);
    debugger.SetProcess(process.Get());
    process->FRunRequested = false;
    process->StopLeft();
    bool ignore = false, unexpectedBreak = false;

    const bool initial =
        ((FMainThread || process->FAttachedOrSpawned) && process->FInitialStartup && !process->FTerminating) ||
        (process->FRunAfterCreate && !process->FStoppedAtEntryYet);
    if (initial) {
        bool stopHere = true;
        InitialStop(flags, stopHere);
        if (!stopHere)
            return;
    } else {
        unexpectedBreak = (flags & (stop::Breakpoint | stop::BreakpointOther)) && !debugger.LastBreakpoint() &&
                          (!FExceptBkPt || !FExceptBkPtTriggered);
        ignore = unexpectedBreak && process->DebugOptions().IgnoreNonUserBreakpoints();
    }
    if (!ignore)
        process->TakeStop();
    ReleaseExceptionBreakpoint();

    if (flags & (stop::Breakpoint | stop::BreakpointOther | stop::Initial | stop::Stepped | stop::OtherBreak)) {
        if (ignore) {
            debugger.AddLogStr(Format("Ignoring Non-user Breakpoint at %s.", GetLocationString()),
                               TLogItemType::BreakpointHit, process.Get());
            return Post(TDebugMsg::Run);
        }
        if (unexpectedBreak)
            debugger.AddLogStr(Format("Non-user Breakpoint at %s.", GetLocationString()), TLogItemType::BreakpointHit,
                               process.Get());
        debugger.SetLastBreakpoint(nullptr);
        process->FStepping = false;
        process->SetProcessState(TOTAProcessState::Stopped);
    } else if (flags & (stop::Fault | stop::FaultOther)) {
        process->SetProcessState(TOTAProcessState::Fault);
        process->SetProcessState(TOTAProcessState::Stopped);
    } else if (flags & stop::SecondFault) {
        process->SetProcessState(TOTAProcessState::ResFault);
    } else if (flags & stop::FirstChanceException) {
        DoHandleStopOnFirstChanceException();
    } else if (flags & stop::Exception) {
        process->SetExceptionTracing(true);
        process->FExceptionRaised = true;
        process->FExceptionThread = this;
        process->SetProcessState(TOTAProcessState::Exception);
    } else if (flags & stop::Plain) {
        process->SetProcessState(TOTAProcessState::Stopped);
    } else if (flags & stop::RunOn) {
        Post(TDebugMsg::Run);
    } else if (!passive && process->GetProcessState() != TOTAProcessState::Stopped) {
        process->SetProcessState(TOTAProcessState::Stopped);
    }
}

bool TThread::InitialStopReady() {
    TProcess& process = *FProcess;
    vorn::IVornProc& kernel = process.VornProcess();
    // Where the program stands, and for a start that runs to the main program where that begins: each is asked for
    // without waiting, and the stop is taken again once all have come.
    // A program that ended meanwhile has no stop left to take.
    const auto again = [self = TWeak<TThread>(this)] {
        if (TThread* thread = self.Get(); thread && thread->FInitialStopWaits > 0 && --thread->FInitialStopWaits == 0 &&
                                          thread->FProcess &&
                                          thread->FProcess->GetProcessState() != TOTAProcessState::Terminated)
            thread->Stopped();
    };
    int waits = 0;
    try {
        std::vector<vorn::TProcAddr> code{GetCurAddr()};
        if (process.FRunAfterCreate && process.FRunToMain && !process.FRunToFirstSource) {
            // Where the main program begins is in the program files' functions, which are read aside first.
            for (const auto& unit : process.LinkUnits())
                if (!unit->VornLinkUnit().PrepareFuncEntries(again))
                    ++waits;
            if (waits) {
                FInitialStopWaits = waits;
                return false;
            }
            for (std::string_view name : MainRoutineNames())
                if (const auto addr = FindSymbolAddress(process, name))
                    code.push_back(*addr);
            if (TLinkUnit* unit = process.Modules().empty() ? nullptr : process.Modules().front()->CurrentLinkUnit())
                code.push_back(unit->GetEntryPoint());
        }
        for (const auto& addr : code)
            if (vorn::IsValidAddr(addr) && !kernel.PrepareCode(addr, again))
                ++waits;
        if (!VornThread().PrepareCallStack(again))
            ++waits;
    } catch (const std::exception&) {
        return true;
    }
    FInitialStopWaits = waits;
    return waits == 0;
}

void TThread::InitialStop(uint32_t /*flags*/, bool& stopHere) {
    TProcess& process = *FProcess;
    IProcessDebugger& debugger = *process.Debugger();
    if (!InitialStopReady()) {
        stopHere = false;
        return;
    }
    process.FInitialStartup = false;
    process.SetExceptOption();
    process.EvAtInitialStop.Send(&process);

    const vorn::TCodePos current = GetCodePos();
    const std::string file = FindSourceFile(process, current);
    const auto& temp = process.FTempBreakpoint;
    const bool tempHit = temp && !file.empty() && SameFileName(temp->GetFileName(), file) &&
                         temp->GetLineNumber() == static_cast<int>(current.LineNo);
    const TAddressBreakpoint* atAddress = debugger.BkptAddressList().Find(GetCurAddr());
    TBreakpoint* const source =
        file.empty() ? nullptr
                     : debugger.Breakpoints().Find(file, tavrin::ShownLine(file, static_cast<int>(current.LineNo)));
    const bool sourceHit = source && source->GetEnabled();
    if ((atAddress && atAddress->IsModuleLoadBreakpoint()) || sourceHit || tempHit) {
        process.FRunToFirstSource = process.FRunToMain = process.FRunAfterCreate = false;
        // The first stop is also the breakpoint's hit, which the kernel reports as the first stop alone: the
        // breakpoint acts as on any other hit, and only one that breaks keeps the program here.
        TVornBreakpoint* own = sourceHit && !tempHit ? source->ProcessToVornBkpt(process) : nullptr;
        if (own && own->WhenOccurs(GetCurAddr(), Ref<vorn::IVornThread>(&VornThread())) == TBkptAction::Continue) {
            stopHere = false;
            Post(TDebugMsg::Run);
        }
        return;
    }
    if (!process.FRunAfterCreate)
        return;
    process.FStoppedAtEntryYet = true;
    process.FRunAfterCreate = false;
    stopHere = false;
    if (process.FRunToFirstSource) {
        if (current.FileIndex == 0)
            Post(TDebugMsg::RunToFirstSource);
        else
            stopHere = true;
    } else if (process.FRunToMain) {
        RunToMain(stopHere, current);
    } else {
        Post(TDebugMsg::Run);
    }
    process.FRunToFirstSource = process.FRunToMain = false;
}

void TThread::RunToMain(bool& stopHere, const vorn::TCodePos& current) {
    TProcess& process = *FProcess;
    // Pascal knows its main program's first line; any other language starts where the program is entered.
    vorn::TCodePos target;
    if (GetEvaluatorType() == vorn::PascalEvaluator)
        target = GetMainSourcePos(process);
    else if (TLinkUnit* unit = process.Modules().empty() ? nullptr : process.Modules().front()->CurrentLinkUnit())
        target = process.FindSourceLine(unit->GetEntryPoint());
    // The kernel may have stopped inside the main routine already, past its first line's prologue.
    vorn::TProcAddr routine;
    const auto main = GetMainAddress(process);
    const bool inMain = main && current.FileIndex != 0 &&
                        vorn::IsOk(process.VornProcess().GetProcAddress(GetCurAddr(), routine)) &&
                        vorn::SameAddr(routine, *main);
    if ((target.FileIndex != 0 && target == current) || inMain) {
        stopHere = true;
        return;
    }
    const std::string file = FindSourceFile(process, target);
    if (file.empty())
        return Post(TDebugMsg::RunToFirstSource);
    process.FTempBreakpoint = New<TBreakpoint>(file, static_cast<int>(target.LineNo), *process.Debugger(), &process);
    Post(TDebugMsg::Run);
}

}  // namespace drossel
