/*
 * Presents one thread of a debugged program to the IDE: it fetches the kernel's thread object on
 * first use, keeps the registers it read until the cache is reset, and turns kernel positions into
 * files and lines. Some reads have a companion that answers true when the read can go at once, or
 * else false and calls back later; callers ask it first and read afterwards. An evaluation or
 * modification may come back deferred, and then holds the debugger's evaluator lock until the
 * kernel's completion event brings the matching number. After its release the thread has no
 * process, and what needs one gives an empty answer or throws.
 */
#include "drossel/engine/Thread.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/SourceLocations.h"
#include "drossel/engine/VornDebugOpts.h"

namespace drossel {

namespace stop = vorn::stop;

// The status value is the index into the texts, so they must stay in the order of the enumeration,
// and a new status needs its text at the same place. The last one is empty.
std::string_view ThreadStatusText(TInternalThreadStatus status) {
    static constexpr std::string_view Texts[] = {"Init", "Stepped", "Breakpoint", "Faulted", "Frozen", "Unknown", ""};
    return Texts[static_cast<size_t>(status)];
}

TThread::TThread(uint32_t threadId, TProcess& process) : FThreadId(threadId), FProcess(&process) {}

// Cuts the thread off from the kernel, the process and its listeners, in that order. The notifiers
// hear of it last, when the thread no longer has a process to ask.
void TThread::ReleaseCallback() {
    if (FEvalHandler && DebuggerKernel())
        DebuggerKernel()->EvApiComplete.Remove(std::exchange(FEvalHandler, 0));
    ReleaseExceptionBreakpoint();
    FThread = nullptr;
    // The process may hold the last reference to this thread. Without one of its own, RemoveThread
    // could destroy the object while this method still uses its fields.
    const Ref<TThread> self = this;
    if (TProcess* process = FProcess.Get())
        process->RemoveThread(*this);
    FProcess = nullptr;
    for (const auto& notifier : FNotifiers)
        notifier->Destroyed();
}

// Fetches the kernel's object when it is first needed and keeps it. Throws when the kernel knows
// no thread with this ID, or when the process is gone and nothing was kept, so callers that may
// run late either catch this or check FProcess first.
vorn::IVornThread& TThread::VornThread() {
    if (!FThread && FProcess)
        FProcess->VornProcess().GetThread(FThreadId, FThread);
    if (!FThread)
        throw Exception(Format("Invalid Thread ID: %d", FThreadId));
    return *FThread;
}

Ref<IOTAProcess> TThread::GetOwningProcess() {
    return FProcess.Get();
}

// Zero means that the ID has not been read yet, so a failed read is tried again on the next call.
// The name that comes with it is taken only when there is none, which keeps one given through
// SetThreadName.
int TThread::GetOSThreadID() {
    if (FOSThreadID == 0) {
        vorn::TThreadOsInfo info;
        if (vorn::IsOk(VornThread().GetOsInfo(info))) {
            FOSThreadID = info.ThreadId;
            if (FThreadName.empty())
                FThreadName = info.Name;
        }
    }
    return static_cast<int>(FOSThreadID);
}

TOTAThreadState TThread::GetState() {
    return VornThread().GetState() == vorn::TThreadState::Running ? TOTAThreadState::Running
                                                                   : TOTAThreadState::Stopped;
}

// The registers are read once and answered from the copy until the cache is reset. Whatever
// changes them has to reset it, as SetContext does, or later readers get the old values.
vorn::TContext TThread::GetContext() {
    if (!FValidCachedContext) {
        FCachedContext = {};
        VornThread().GetContext(FCachedContext);
        FValidCachedContext = true;
    }
    return FCachedContext;
}

// The shared part of ContextReady and CurAddrReady, which differ only in the kernel method passed
// as `prepare`. With a cached context nothing needs to be asked, as it holds the current address
// too. On false, `ready` is called later, unless the thread is gone by then.
bool TThread::KernelReady(bool (vorn::IVornThread::*prepare)(std::function<void()>), std::function<void()> ready) {
    if (FValidCachedContext)
        return true;
    try {
        return (VornThread().*prepare)([self = TWeak<TThread>(this), ready = std::move(ready)] {
            if (self.Get() && ready)
                ready();
        });
    } catch (const Exception&) {
        // A thread that the kernel no longer knows has nothing to wait for. The caller goes on,
        // and its own read meets the failure.
        return true;
    }
}

bool TThread::ContextReady(std::function<void()> ready) {
    return KernelReady(&vorn::IVornThread::PrepareContext, std::move(ready));
}

// The cached context is preferred, so the address agrees with the registers answered by
// GetContext. Otherwise only the address is asked for, and the cache stays as it was.
vorn::TProcAddr TThread::GetCurAddr() {
    if (FValidCachedContext)
        return FCachedContext.CurrAddr;
    vorn::TProcAddr addr{};
    VornThread().GetCurrentAddress(addr);
    return addr;
}

bool TThread::CurAddrReady(std::function<void()> ready) {
    return KernelReady(&vorn::IVornThread::PrepareCurrentAddress, std::move(ready));
}

void TThread::SetContext(const vorn::TContext& context) {
    // Throws when the kernel refuses the change. The cache is then left alone, as the registers
    // are still those it holds.
    vorn::CheckRetVal(VornThread().SetContext(context));
    ResetContext();
}

void TThread::PostChangeContext(std::function<void(vorn::TContext&)> change,
                                std::function<void(const std::string&)> done) {
    // What reads the registers meanwhile asks the kernel again, which answers after the change.
    ResetContext();
    VornThread().PostSetContext(std::move(change), [self = TWeak<TThread>(this), done](vorn::TResult result) {
        TThread* thread = self.Get();
        if (!thread)
            return;
        // Reset a second time: a reader may have filled the cache again between the posting and
        // this answer.
        thread->ResetContext();
        if (done)
            done(FailureText(result));
    });
}

vorn::TCodePos TThread::GetCodePos() {
    if (!FProcess)
        return {};
    if (const vorn::TCodePos pos = FProcess->FindSourceLine(GetCurAddr()); pos.FileIndex != 0)
        return pos;
    // Where the line table has no entry for the very address (as at a fault inside a line), the innermost frame knows.
    vorn::TProcAddr addr;
    // Call positions count from 1, the innermost frame. Its position is taken only when its
    // address is the very one where the thread stands, so that the place of another call is never
    // given as the current one.
    vorn::TCodePos pos;
    if (VornThread().GetState() == vorn::TThreadState::Stopped && vorn::IsOk(VornThread().GetCallPos(1, addr, pos)) &&
        vorn::SameAddr(addr, GetCurAddr()))
        return pos;
    return {};
}

// Gathers what GetCodePos reads, in up to three parts: the current address, the code around it and
// the call stack. True means that GetCodePos can be called now.
bool TThread::CodePosReady(std::function<void()> ready) {
    if (!FProcess)
        return true;
    // Each part is asked once the one before it has come, as it reads from there.
    auto again = [self = TWeak<TThread>(this), ready] {
        // Each callback starts the whole check from the beginning, and the parts that have come
        // pass at once. If another part is still missing, the check registers itself anew and
        // answers false, so `ready` is called only in the round that finds everything there.
        if (TThread* thread = self.Get(); thread && thread->CodePosReady(ready) && ready)
            ready();
    };
    if (!CurAddrReady(again))
        return false;
    try {
        const vorn::TProcAddr addr = GetCurAddr();
        // The thread that stopped has its line kept from the stop, and where it has none, its calls came with it
        // unless a write let them go; of another thread, the code where it stands is asked for.
        if (FProcess->FStopThread.Get() != this && vorn::IsValidAddr(addr) &&
            !FProcess->VornProcess().PrepareCode(addr, again))
            return false;
        // The call stack is needed only by a stopped thread whose address has no line of its own.
        // In the other cases GetCodePos does not look at the frames.
        if (VornThread().GetState() != vorn::TThreadState::Stopped || FProcess->FindSourceLine(addr).FileIndex != 0)
            return true;
    } catch (const std::exception&) {
        return true;
    }
    return VornThread().PrepareCallStack(std::move(again));
}

// A negative `frames` asks for the headers of all calls. Their count can be read only after the
// call stack has come, which is why the stack is prepared first and the check starts again from
// there.
bool TThread::CallHeadersReady(int frames, std::function<void()> ready) {
    auto again = [self = TWeak<TThread>(this), frames, ready] {
        if (TThread* thread = self.Get(); thread && thread->CallHeadersReady(frames, ready) && ready)
            ready();
    };
    if (!PrepareCallStack(again))
        return false;
    const uint32_t count = frames < 0 ? VornThread().GetCallCount() : static_cast<uint32_t>(frames);
    return VornThread().PrepareCallHeaders(count, std::move(again));
}

TOTASourceLocation TThread::GetCurrentLocation() {
    if (!FProcess || !IsPausedState(FProcess->GetProcessState()))
        return {};
    const vorn::TCodePos pos = GetCodePos();
    const std::string file = FindSourceFile(*FProcess, pos);
    return {file, file.empty() ? 0 : static_cast<int>(pos.LineNo)};
}

// Lock is called for Wait as well as for Accessible, so both answers need EndCallStackAccess
// afterwards. Inaccessible takes no lock.
TOTACallStackState TThread::StartCallStackAccess() {
    IProcessDebugger* debugger = FProcess ? FProcess->Debugger() : nullptr;
    if (!debugger)
        return TOTACallStackState::Inaccessible;
    return debugger->Evaluator().Lock() < 1 ? TOTACallStackState::Accessible : TOTACallStackState::Wait;
}

bool TThread::PrepareCallStack(std::function<void()> ready) {
    if (!FProcess)
        return true;
    auto then = [self = TWeak<TThread>(this), ready = std::move(ready)] {
        if (self && ready)
            ready();
    };
    // An evaluation under way holds the stack; the caller asks again once it has ended.
    if (IProcessDebugger* debugger = FProcess->Debugger(); debugger && !debugger->Evaluator().WhenFree(then))
        return false;
    return VornThread().PrepareCallStack(std::move(then));
}

// Answers true only when no evaluation is under way and the process is not leaving its stop. On
// false, `ready` is called when the obstacle found first has gone. Another may have come up by
// then, so the callback should ask again before it evaluates.
bool TThread::WhenEvaluatorFree(std::function<void()> ready) {
    TProcess* process = FProcess.Get();
    IProcessDebugger* debugger = process ? process->Debugger() : nullptr;
    if (!debugger || (!process->EvaluatorBusy() && !process->LeavingStop()))
        return true;
    auto then = [self = TWeak<TThread>(this), ready = std::move(ready)] {
        if (self && ready)
            ready();
    };
    // A stop being left goes first: the callback then waits for that alone, and the evaluator is
    // looked at when the caller asks again.
    if (process->LeavingStop()) {
        process->WhenStopLeft(std::move(then));
        return false;
    }
    if (!debugger->Evaluator().WhenFree(then))
        return false;
    // Free by the engine's count but not yet by the kernel's: once the kernel tells that its work is over, or at the
    // next turn of the queue where it cannot tell.
    if (process->VornProcess().WhenAsideDone(then))
        ::Post(debugger, std::move(then));
    return false;
}

void TThread::EndCallStackAccess() {
    if (IProcessDebugger* debugger = FProcess ? FProcess->Debugger() : nullptr)
        debugger->Evaluator().Unlock();
}

int TThread::GetCallCount() {
    return static_cast<int>(VornThread().GetCallCount());
}

std::string TThread::GetCallHeader(int frame) {
    return CallHeader(frame, true);
}

std::string TThread::GetSimpleCallHeader(int frame) {
    return CallHeader(frame, false);
}

// Whether names are qualified is a setting of the process, shared by its threads, so it is set
// before every read and not just once.
std::string TThread::CallHeader(int frame, bool qualified) {
    if (FProcess)
        FProcess->SetFullyQualifiedStack(qualified);
    std::string text;
    if (!vorn::IsOk(VornThread().GetCallHeader(static_cast<uint32_t>(frame), text)))
        return {};
    return text;
}

// Gives the header as far as it is known now, without waiting for the rest. When the kernel has
// more, `read` is called with the number of the frame whose text changed, and the caller can fetch
// that line again.
std::string TThread::GetCallHeaderLater(int frame, bool fullyQualified, std::function<void(int frame)> read) {
    if (FProcess)
        FProcess->SetFullyQualifiedStack(fullyQualified);
    std::string text;
    const auto heard = [self = TWeak<TThread>(this), read = std::move(read)](uint32_t changed) {
        if (self && read)
            read(static_cast<int>(changed));
    };
    if (!vorn::IsOk(VornThread().PeekCallHeader(static_cast<uint32_t>(frame), text, heard)))
        return {};
    return text;
}

TOTASourceLocation TThread::GetCallPos(int frame) {
    vorn::TProcAddr addr;
    vorn::TCodePos pos;
    if (!FProcess || !vorn::IsOk(VornThread().GetCallPos(static_cast<uint32_t>(frame), addr, pos)))
        return {};
    const std::string file = FindSourceFile(*FProcess, pos);
    return {file, file.empty() ? 0 : static_cast<int>(pos.LineNo)};
}

std::string TThread::GetLocationString() {
    if (VornThread().GetState() != vorn::TThreadState::Stopped)
        return {};
    return vorn::AddrToString(GetCurAddr());
}

std::string TThread::GetDisplayString() {
    const int id = GetOSThreadID();
    return FThreadName.empty() ? Format("%d", id) : Format("%s (%d)", FThreadName, id);
}

// A stop can carry several flags, and the first test that fits decides. A step that ends on a
// breakpoint, with Stepped and Breakpoint both set, therefore counts as Stepped. A running thread
// has no stop to describe, so its flags are not looked at.
TInternalThreadStatus TThread::GetInternalThreadStatus() {
    if (VornThread().GetState() == vorn::TThreadState::Running)
        return TInternalThreadStatus::None;
    const uint32_t flags = VornThread().GetStopFlags();
    if (flags & stop::Initial)
        return TInternalThreadStatus::Init;
    if (flags & stop::Stepped)
        return TInternalThreadStatus::Stepped;
    if (flags & (stop::Breakpoint | stop::BreakpointOther))
        return TInternalThreadStatus::Breakpoint;
    if (flags & stop::Fault)
        return TInternalThreadStatus::Fault;
    if (flags & stop::Frozen)
        return TInternalThreadStatus::Frozen;
    return TInternalThreadStatus::Unknown;
}

uint32_t TThread::GetEvaluatorType() {
    Ref<vorn::IVornEvaluator> evaluator;
    if (!vorn::IsOk(VornThread().GetEvaluator(evaluator)) || !evaluator)
        return NoEvaluator;
    return evaluator->GetType();
}

// Reads from the kernel past the cache, so that a failed read can be told to the caller. The
// registers are cleared first and stay so on failure.
bool TThread::DoGetOTAXMMRegisters(TXMMRegisters& registers) {
    registers = {};
    vorn::TContext context;
    if (!vorn::IsOk(VornThread().GetContext(context)))
        return false;
    registers = {context.Xmm, context.Mxcsr};
    return true;
}

// Starts from the full context and replaces only the vector registers and their control word, so
// that writing it back leaves the other registers as they are.
void TThread::DoSetOTAXMMRegisters(const TXMMRegisters& registers) {
    vorn::TContext context = GetContext();
    context.Xmm = registers.Xmm;
    context.Mxcsr = registers.Mxcsr;
    SetContext(context);
}

// Answers 0 whenever the bounds cannot be told: for a program on another host, whose memory map is
// not under this machine's /proc, without a stack pointer, or when the map cannot be read.
uint64_t TThread::DoGetStackInfo(TStackInfo kind) {
    if (!FProcess || !FProcess->GetHostname().empty())
        return 0;
    // The stack is the mapping of the program's memory that holds the stack pointer.
    const uint64_t sp = GetContext()[vorn::TRegister::RSP];
    const int pid = FProcess->GetOSProcessId();
    if (sp == 0 || pid <= 0)
        return 0;
    std::string maps;
    try {
        maps = ReadFile(Format("/proc/%d/maps", pid));
    } catch (const Exception&) {
        return 0;
    }
    for (const auto& line : SplitLines(maps)) {
        // A line begins with a range in hexadecimal, as in "7ffc1000-7ffc3000 rw-p". Here the dash
        // is at 8 and the space at 17, so the end has 17 - 8 - 1 = 8 digits. The "$" in front
        // makes the conversion read them as hexadecimal.
        const size_t dash = line.find('-'), space = line.find(' ');
        if (dash == std::string::npos || space == std::string::npos || space < dash)
            continue;
        const auto start = TryStrToInt64(Format("$%s", line.substr(0, dash)));
        const auto end = TryStrToInt64(Format("$%s", line.substr(dash + 1, space - dash - 1)));
        // The end of a range is exclusive. The stack grows downwards, so its base is the high end:
        // with a stack pointer of 7ffc2f00 in the range 7ffc1000-7ffc3000, the base is 7ffc3000
        // and the other bound 7ffc1000.
        if (start && end && static_cast<uint64_t>(*start) <= sp && sp < static_cast<uint64_t>(*end))
            return static_cast<uint64_t>(kind == TStackInfo::StackBase ? *end : *start);
    }
    return 0;
}

// A thread has at most one such breakpoint: the former is released before the new one is made, and
// the triggered mark is cleared with it.
void TThread::SetExceptionBreakpoint(const vorn::TProcAddr& address) {
    ReleaseExceptionBreakpoint();
    if (FProcess)
        FExceptBkPt = New<TExceptBkPt>(*this, address);
}

void TThread::ReleaseExceptionBreakpoint() {
    // The field is emptied before the breakpoint is released, so a call that comes back here
    // meanwhile finds nothing left to release.
    if (const auto breakpoint = std::exchange(FExceptBkPt, nullptr))
        breakpoint->ReleaseCallback();
    FExceptBkPtTriggered = false;
}

void TThread::SetThreadName(std::string name) {
    FThreadName = std::move(name);
    if (FProcess)
        FProcess->NotifyThreadListChanged();
}

// Both kinds of fault reach the notifiers as Faulted, and a state without a case of its own as
// Other.
void TThread::DoNotifyThreadState(TOTAProcessState state) {
    TOTANotifyReason reason = TOTANotifyReason::Other;
    switch (state) {
    case TOTAProcessState::Running: reason = TOTANotifyReason::Running; break;
    case TOTAProcessState::Stopped: reason = TOTANotifyReason::Stopped; break;
    case TOTAProcessState::Fault:
    case TOTAProcessState::ResFault: reason = TOTANotifyReason::Faulted; break;
    case TOTAProcessState::Terminated: reason = TOTANotifyReason::Terminated; break;
    default: break;
    }
    for (const auto& notifier : FNotifiers)
        notifier->ThreadNotify(reason);
}

void TThread::Post(TDebugMsg message) {
    if (IProcessDebugger* debugger = FProcess ? FProcess->Debugger() : nullptr)
        debugger->PostDebugMessage(message, FProcess.Get());
}

// Evaluation

TOTAEvaluation TThread::Evaluate(const TOTAEvaluateRequest& request) {
    TOTAEvaluation evaluation;
    TProcess* process = FProcess.Get();
    if (!process)
        return evaluation;
    // Refused while another evaluation holds the program or a run has been asked. Nothing is
    // remembered in that case, so a later Modify still goes to the expression evaluated before.
    if (process->EvaluatorBusy() || process->LeavingStop()) {
        evaluation.Result = TOTAEvaluateResult::Busy;
        return evaluation;
    }
    const vorn::TCodePos pos = process->Debugger()->EvaluationScope(request.Scope);
    vorn::TEvalResultInfo info;
    info.ReturnCode = 1;
    // Kept for Modify, which gets only the new value and writes to the expression evaluated last,
    // and for EvalComplete, which names the expression to the notifiers.
    FLastExpression = request.Expression;
    FLastPos = pos;
    FLastNoWait = request.NoWait;
    const auto sideEffects = request.AllowSideEffects ? vorn::TSideEffects::Allowed : vorn::TSideEffects::None;
    const vorn::TResult result =
        request.NoWait ? VornThread().EvaluateAside(request.Expression, request.FormatSpecifiers, sideEffects, pos, info)
                       : VornThread().Evaluate(request.Expression, request.FormatSpecifiers, sideEffects, pos, info);
    // The result comes later through EvalComplete, which knows it by this number. The lock taken
    // here is given back there, so that others see the evaluator as busy in between.
    if (vorn::IsDeferred(result)) {
        FDeferNum = vorn::DeferredApiNum(result);
        FEvalHandler = DebuggerKernel()->EvApiComplete.Add(this, &TThread::EvalComplete);
        process->Debugger()->Evaluator().Lock();
        evaluation.Result = TOTAEvaluateResult::Deferred;
        return evaluation;
    }
    // A failed call may not have set the return code: it is an error all the same.
    if (!vorn::IsOk(result) && info.ReturnCode == 0)
        info.ReturnCode = 1;
    evaluation.Text = info.Result;
    evaluation.TypeName = info.Type;
    evaluation.CanModify = info.CanModify;
    // A negative size would become a huge number when made unsigned, so it counts as 0.
    evaluation.Size = static_cast<uint64_t>(std::max(info.ResultSize, 0));
    evaluation.ReturnCode = info.ReturnCode;
    if (info.ReturnCode == 0) {
        evaluation.Address = vorn::GetFlatAddr(info.Address);
        evaluation.Result = TOTAEvaluateResult::Ok;
    } else {
        evaluation.Result = TOTAEvaluateResult::Error;
    }
    return evaluation;
}

TOTAEvaluation TThread::Modify(std::string_view value) {
    TOTAEvaluation evaluation;
    int32_t returnCode = 1;
    // Once a run is asked, the stop still showing, the value would be written into the program as it runs.
    if (FProcess && (FProcess->EvaluatorBusy() || FProcess->LeavingStop())) {
        evaluation.Result = TOTAEvaluateResult::Busy;
        return evaluation;
    }
    // Goes the same way as the last Evaluate: one that did not wait is followed by a modification
    // that does not wait either, at the same position.
    const vorn::TResult result =
        FLastNoWait ? VornThread().ModifyAside(FLastExpression, value, FLastPos, evaluation.Text, returnCode)
                    : VornThread().Modify(FLastExpression, value, FLastPos, evaluation.Text, returnCode);
    if (vorn::IsDeferred(result)) {
        FDeferNum = vorn::DeferredApiNum(result);
        FEvalHandler = DebuggerKernel()->EvApiComplete.Add(this, &TThread::EvalComplete);
        FProcess->Debugger()->Evaluator().Lock();
        evaluation.Result = TOTAEvaluateResult::Deferred;
        return evaluation;
    }
    if (!vorn::IsOk(result) && returnCode == 0)
        returnCode = 1;
    evaluation.ReturnCode = returnCode;
    evaluation.Result = returnCode == 0 ? TOTAEvaluateResult::Ok : TOTAEvaluateResult::Error;
    // Only a write that succeeded is announced. A deferred one has returned above and is announced
    // by EvalComplete.
    if (returnCode == 0 && FProcess && FProcess->Debugger())
        FProcess->Debugger()->ProcessMemoryChanged(false);
    return evaluation;
}

void TThread::EvalComplete(const vorn::TErrInfo& info) {
    // The event also brings the results of other calls, such as those of other threads. Only the
    // number remembered when the call was deferred belongs here.
    if (info.ErrNum != FDeferNum)
        return;
    FDeferNum = -1;
    // Pairs with the Lock of the deferred Evaluate or Modify. It comes before the notifiers are
    // called, so they find the lock given back.
    if (FProcess && FProcess->Debugger())
        FProcess->Debugger()->Evaluator().Unlock();
    TOTAEvaluation evaluation;
    evaluation.Text = info.EvalResult.Result;
    evaluation.TypeName = info.EvalResult.Type;
    evaluation.CanModify = info.EvalResult.CanModify;
    evaluation.ReturnCode = info.EvalResult.ReturnCode;
    evaluation.Result = evaluation.ReturnCode == 0 ? TOTAEvaluateResult::Ok : TOTAEvaluateResult::Error;
    evaluation.Address = vorn::GetFlatAddr(info.EvalResult.Address);
    evaluation.Size = static_cast<uint64_t>(std::max(info.EvalResult.ResultSize, 0));
    if (info.Kind == vorn::TErrInfoKind::ModifyResult && evaluation.ReturnCode == 0 && FProcess &&
        FProcess->Debugger())
        FProcess->Debugger()->ProcessMemoryChanged(false);
    for (const auto& notifier : FNotifiers) {
        // One completion serves both kinds of call, and the kind reported by the kernel decides
        // which of the two methods is called. With any other kind the notifiers hear nothing.
        if (info.Kind == vorn::TErrInfoKind::EvalResult)
            notifier->EvaluateComplete(FLastExpression, evaluation);
        else if (info.Kind == vorn::TErrInfoKind::ModifyResult)
            notifier->ModifyComplete(FLastExpression, evaluation);
    }
    if (DebuggerKernel())
        DebuggerKernel()->EvApiComplete.Remove(std::exchange(FEvalHandler, 0));
}

// A class counts as its own descendant, which is settled without asking the kernel. Empty names, a
// missing process or a missing evaluator give false.
bool TThread::IsDescendantOf(std::string_view className, std::string_view baseName) {
    if (className.empty() || baseName.empty() || !FProcess)
        return false;
    Ref<vorn::IVornEvaluator> evaluator;
    if (!vorn::IsOk(VornThread().GetEvaluator(evaluator)) || !evaluator)
        return false;
    const uint32_t evalType = evaluator->GetType();
    // Pascal's names and those of evaluator kind 0 ignore case; the other languages' do not.
    const bool ignoreCase = evalType == 0 || evalType == vorn::PascalEvaluator || evalType == 8;
    if (ignoreCase ? SameText(className, baseName) : className == baseName)
        return true;
    const bool caching = FProcess->DebugOptions().IsClassDerivedCaching();
    // Where case is ignored, the keys are in upper case, so "TForm" and "TFORM" share one entry.
    // The evaluator's kind is part of the key, as the same names may mean different classes in
    // another language.
    const std::string classKey = ignoreCase ? UpperCase(className) : std::string(className);
    const std::string baseKey = ignoreCase ? UpperCase(baseName) : std::string(baseName);
    if (caching)
        if (const auto cached = FProcess->IsClassDerivedCache().Find(evalType, classKey, baseKey))
            return *cached;
    uint32_t answer = vorn::ClassNotDerived;
    // The evaluator takes the base class first, the reverse of this method's order. A question
    // that fails counts as not derived.
    const bool derived = vorn::IsOk(evaluator->IsClassDerived(baseName, className, answer)) &&
                         answer == vorn::ClassDerived;
    if (caching)
        FProcess->IsClassDerivedCache().Keep(evalType, classKey, baseKey, derived);
    return derived;
}

}  // namespace drossel
