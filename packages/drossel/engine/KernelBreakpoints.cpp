#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/Thread.h"
#include "drossel/engine/VornDebugOpts.h"
#include "tavrin/projects/documents/ShowSource.h"

namespace drossel {
namespace {

/// Colours the call-stack lines that a breakpoint logs.
class TBreakpointStackDrawer : public INTALogItem {
public:
    TLogColor GetColors() override {
        const TVornDebugOptions* options = GlobalVornDebuggerOptions();
        if (!options)
            return {};
        return {options->LogBreakpointStackColorFG(), options->LogBreakpointStackColorBG()};
    }
};

/// Whether a hit is one in code that an evaluation calls, which goes on past it: one met while the debugger evaluates
/// at a stop. Once the user has asked for a run or a step, a hit is the user's stop, even while a window still reads
/// what the stop before it showed, as an inspector reads its members once their value has come.
bool EvaluationsOwnHit(TProcess& process, IProcessDebugger& debugger) {
    if (!debugger.Evaluator().Held())
        return false;
    const TOTAProcessState shown = process.GetProcessState();
    return !process.RunRequested() && shown != TOTAProcessState::Running && shown != TOTAProcessState::Stopping;
}

}  // namespace

TVornBreakpoint::TVornBreakpoint(TProcess& process, TBaseBreakpoint& breakpoint)
    : FBreakpoint(&breakpoint), FProcess(&process) {}

void TVornBreakpoint::AfterConstruction() {
    TBaseBreakpoint& breakpoint = *FBreakpoint;
    // One that the kernel refuses is never listed: it does not outlive its failed making.
    CreateBreakpoint();
    breakpoint.ProcessBkpts().push_back(this);
    SetEnabled(breakpoint.GetEnabled());
    breakpoint.Changed(false);
}

void TVornBreakpoint::ReleaseCallback() {
    const Ref<TVornBreakpoint> self = this;
    if (const auto bkpt = std::exchange(FVornBkpt, nullptr); bkpt && FProcess) {
        try {
            FProcess->VornProcess().DeleteBreakpoint(bkpt);
        } catch (const Exception&) {
            // The kernel's process is already gone, and its breakpoints with it.
        }
    }
    if (TBaseBreakpoint* breakpoint = FBreakpoint.Get())
        std::erase_if(breakpoint->ProcessBkpts(), [this](const auto& own) { return own.Get() == this; });
    if (FActionHandler && DebuggerKernel())
        DebuggerKernel()->EvApiComplete.Remove(std::exchange(FActionHandler, 0));
}

bool TVornBreakpoint::GetValid() {
    return FVornBkpt && FVornBkpt->GetError() == 0;
}

bool TVornBreakpoint::GetVerified() {
    return FVornBkpt && FVornBkpt->GetVerified();
}

bool TVornBreakpoint::GetPlacing() {
    return FVornBkpt && FVornBkpt->GetPlacing();
}

void TVornBreakpoint::SetEnabled(bool value) {
    if (!FVornBkpt)
        return;
    // Switched at once: a refusal comes with gdb's answer, through OnVerified.
    vorn::CheckRetVal(FVornBkpt->PostEnable(value));
    FEnabled = value;
}

void TVornBreakpoint::NoteVerification(bool enabled, bool failed) {
    TBaseBreakpoint* breakpoint = FBreakpoint.Get();
    if (!breakpoint)
        return;
    breakpoint->SetCurBreakpoint(this);
    FEnabled = FEnabled && enabled;
    breakpoint->NotifyVerified(FEnabled, !failed);
    breakpoint->Changed(false);
}

void TVornBreakpoint::OnVerified(bool enabled, bool failed) {
    if (!FBreakpoint)
        return;
    NoteVerification(enabled, failed);
    // An address or data breakpoint that gdb refuses with its answer says why, as one at the making would have: once
    // the answer is over, as the message waits for the user while the program runs on and may end, and the kernel that
    // answered with it.
    if (failed)
        try {
            vorn::CheckRetVal(vorn::ErrorResult(vorn::TKernelError::InvalidRequest));
        } catch (...) {
            tessel::Post(nullptr, [refusal = std::current_exception()] { std::rethrow_exception(refusal); });
        }
}

TBkptAction TVornBreakpoint::WhenOccurs(const vorn::TProcAddr&, const Ref<vorn::IVornThread>& thread) {
    TProcess* process = FProcess.Get();
    TBaseBreakpoint* breakpoint = FBreakpoint.Get();
    IProcessDebugger* debugger = process ? process->Debugger() : nullptr;
    if (!debugger || !breakpoint)
        return TBkptAction::Continue;
    if (EvaluationsOwnHit(*process, *debugger))
        return TBkptAction::Continue;
    TBkptAction action = TBkptAction::Continue;
    try {
        breakpoint->SetCurBreakpoint(this);
        process->SetCurrentThread(&process->GetThreadFromId(thread->GetId()));
        if (!breakpoint->NotifyTrigger(action))
            action = Trigger() ? TBkptAction::Stop : TBkptAction::Continue;
        if (action == TBkptAction::Stop)
            debugger->SetLastBreakpoint(breakpoint);
    } catch (...) {
        HandleException();
        action = TBkptAction::Stop;
        debugger->SetLastBreakpoint(breakpoint);
    }
    return action;
}

bool TVornBreakpoint::Trigger() {
    TProcess& process = *FProcess;
    IProcessDebugger& debugger = *process.Debugger();
    TBaseBreakpoint& breakpoint = *FBreakpoint;
    if (!breakpoint.GetEnabled() || !GetValid() || !CorrectThread())
        return false;
    const std::string& condition = breakpoint.Properties().Expression;
    if (!condition.empty()) {
        TThread* thread = process.CurrentThread();
        std::string error;
        int32_t returnCode = 1;
        const vorn::TResult result = thread ? thread->VornThread().EvaluateCondition(condition, error, returnCode)
                                            : vorn::ErrorResult(vorn::TKernelError::EvaluateConditionFailed);
        if (vorn::IsDeferred(result)) {
            // The hit is counted and acted on only once the condition's value is known.
            const uint16_t callNum = vorn::DeferredApiNum(result);
            FActionHandler = DebuggerKernel()->EvApiComplete.Add(
                this, [this, callNum](const vorn::TErrInfo& info) { EvalConditionComplete(info, callNum); });
            debugger.Evaluator().Lock();
            thread->StopDecidedLater();
            return true;
        }
        if (!vorn::IsOk(result) && returnCode <= 0) {
            returnCode = 1;
            if (error.empty())
                error = VornErrorMessage(vorn::ErrCode(result));
        }
        if (returnCode == 0)
            return false;
        if (returnCode > 0) {
            FError = true;
            FErrorString = error.substr(0, 255);
            if (DebuggerManagerServices)
                DebuggerManagerServices->DebugFocusIDE();
            ShowBreakError();
            return true;
        }
    }
    if (!FramesToLogReady()) {
        // The hit is counted and acted on once the frames that it logs have been read.
        if (TThread* thread = process.CurrentThread())
            thread->StopDecidedLater();
        return true;
    }
    return CountAndAct();
}

bool TVornBreakpoint::FramesToLogReady() {
    const TOTABreakpointProperties& properties = FBreakpoint->Properties();
    TThread* thread = FProcess ? FProcess->CurrentThread() : nullptr;
    // As CountAndAct counts: whether this hit reaches the pass count, which its actions wait for.
    const int passCount = properties.PassCount;
    const bool reaches = passCount <= (passCount <= FCurCount ? 0 : FCurCount) + 1;
    if (properties.StackFramesToLog == 0 || !thread || !reaches)
        return true;
    return thread->CallHeadersReady(properties.StackFramesToLog, [self = TWeak<TVornBreakpoint>(this)] {
        TVornBreakpoint* breakpoint = self.Get();
        if (breakpoint && breakpoint->FBreakpoint && breakpoint->FProcess &&
            breakpoint->FProcess->GetProcessState() != TOTAProcessState::Terminated)
            breakpoint->CountActAndTell();
    });
}

void TVornBreakpoint::CountActAndTell() {
    TProcess* process = FProcess.Get();
    IProcessDebugger* debugger = process ? process->Debugger() : nullptr;
    if (!debugger)
        return;
    bool stop = false;
    try {
        stop = CountAndAct();
    } catch (...) {
        HandleException();
        stop = true;
    }
    if (FEvalEventNum >= 0)
        return;  // The evaluate action's completion decides.
    if (stop)
        debugger->SetLastBreakpoint(FBreakpoint.Get());
    debugger->PostDebugMessage(stop ? TDebugMsg::SetProcessStateStopped : TDebugMsg::RunOnFromHit, process);
}

bool TVornBreakpoint::CountAndAct() {
    TProcess& process = *FProcess;
    IProcessDebugger& debugger = *process.Debugger();
    TBaseBreakpoint& breakpoint = *FBreakpoint;
    const TOTABreakpointProperties& properties = breakpoint.Properties();
    const int passCount = properties.PassCount;
    if (passCount <= FCurCount)
        FCurCount = 0;
    ++FCurCount;
    if (passCount > 0)
        breakpoint.Changed(false);
    const bool reached = passCount <= FCurCount;
    debugger.UpdateEventLog(&process);
    LogBreakpointMessages();
    bool stop = false;
    if (reached) {
        stop = properties.DoBreak;
        if (properties.DoIgnoreExceptions)
            process.FBPIgnoreAllExceptions = true;
        if (properties.DoHandleExceptions)
            process.FBPIgnoreAllExceptions = false;
        if (!properties.LogMessage.empty())
            debugger.AddLogStr(Format("%s: %s", "Breakpoint Message", properties.LogMessage),
                               TLogItemType::BreakpointMessage, &process);
        if (!properties.EnableGroup.empty())
            EnableGroup(properties.EnableGroup, true);
        if (!properties.DisableGroup.empty())
            EnableGroup(properties.DisableGroup, false);
        if (properties.StackFramesToLog != 0)
            LogStackFrames(properties.StackFramesToLog);
        if (!properties.EvalExpression.empty() && EvalAction())
            stop = true;
    }
    if (breakpoint.IsModuleLoadBreakpoint())
        breakpoint.SetEnabled(false);
    return stop;
}

bool TVornBreakpoint::CorrectThread() {
    const std::string& condition = FBreakpoint->Properties().ThreadCondition;
    if (condition.empty())
        return true;
    TThread* thread = FProcess->CurrentThread();
    if (!thread)
        return false;
    const int id = thread->GetOSThreadID();
    if (SameText(condition, thread->GetThreadName()))
        return true;
    // A name that is no number never stands for an id, and an id is compared once it is known.
    const auto number = TryStrToInt(Trim(condition));
    return number && id != 0 && *number == id;
}

bool TVornBreakpoint::EvaluateCondition() {
    const std::string& condition = FBreakpoint->Properties().Expression;
    if (condition.empty())
        return true;
    TThread* thread = FProcess ? FProcess->CurrentThread() : nullptr;
    if (!thread)
        return true;
    std::string error;
    int32_t returnCode = 1;
    const vorn::TResult result = thread->VornThread().EvaluateCondition(condition, error, returnCode);
    vorn::TDebugKernel* kernel = DebuggerKernel();
    if (vorn::IsDeferred(result) && kernel) {
        // A plug-in asks and needs the answer on return: the kernel's notices alone are served until it comes.
        const uint16_t call = vorn::DeferredApiNum(result);
        std::optional<int32_t> answer;
        const auto heard = kernel->EvApiComplete.Add([&answer, call](const vorn::TErrInfo& info) {
            if (info.Kind == vorn::TErrInfoKind::EvalConditionResult && info.ErrNum == call)
                answer = info.ConditionResult.ReturnCode;
        });
        kernel->ServeUntil([&answer] { return answer.has_value(); }, TMilliseconds(30'000));
        kernel->EvApiComplete.Remove(heard);
        return !answer || *answer != 0;
    }
    return !vorn::IsOk(result) || returnCode != 0;
}

void TVornBreakpoint::EvalConditionComplete(const vorn::TErrInfo& info, uint16_t callNum) {
    if (info.Kind != vorn::TErrInfoKind::EvalConditionResult || info.ErrNum != callNum)
        return;
    DebuggerKernel()->EvApiComplete.Remove(std::exchange(FActionHandler, 0));
    TProcess* process = FProcess.Get();
    IProcessDebugger* debugger = process ? process->Debugger() : nullptr;
    if (!debugger)
        return;
    debugger->Evaluator().Unlock();
    const int32_t code = info.ConditionResult.ReturnCode;
    if (code == 0)
        return debugger->PostDebugMessage(TDebugMsg::RunOnFromHit, process);
    if (code > 0) {
        FError = true;
        FErrorString = info.ConditionResult.ErrStr.substr(0, 255);
        if (DebuggerManagerServices)
            DebuggerManagerServices->DebugFocusIDE();
        debugger->Breakpoints().CheckError();
        ShowBreakError();
        return debugger->PostDebugMessage(TDebugMsg::SetProcessStateStopped, process);
    }
    // The condition holds: now the hit counts, and the pass count and the actions decide, once the frames that it
    // logs have been read.
    if (FramesToLogReady())
        CountActAndTell();
}

bool TVornBreakpoint::EvalAction() {
    TProcess& process = *FProcess;
    IProcessDebugger& debugger = *process.Debugger();
    const TOTABreakpointProperties& properties = FBreakpoint->Properties();
    TThread* thread = process.CurrentThread();
    if (!thread)
        return false;
    vorn::TEvalResultInfo info;
    info.ReturnCode = 1;
    // Evaluated aside: the window goes on, and the completion decides whether the program stops.
    const vorn::TResult result =
        thread->VornThread().EvaluateAside(properties.EvalExpression, "", vorn::TSideEffects::Allowed, {}, info);
    if (vorn::IsDeferred(result)) {
        FEvalEventNum = vorn::DeferredApiNum(result);
        if (FActionHandler)
            DebuggerKernel()->EvApiComplete.Remove(FActionHandler);
        FActionHandler = DebuggerKernel()->EvApiComplete.Add(this, &TVornBreakpoint::EvalActionComplete);
        debugger.Evaluator().Lock();
        thread->StopDecidedLater();
        return true;
    }
    if (properties.LogResult) {
        const std::string value = vorn::IsOk(result) ? info.Result.substr(0, 1024) : info.Result;
        debugger.AddLogStr(Format("%s %s: %s", "Breakpoint Expression", properties.EvalExpression,
                                  value.empty() && !vorn::IsOk(result) ? VornErrorMessage(vorn::ErrCode(result))
                                                                       : value),
                           TLogItemType::BreakpointEvaluation, &process);
    }
    return false;
}

void TVornBreakpoint::EvalActionComplete(const vorn::TErrInfo& info) {
    if (info.Kind != vorn::TErrInfoKind::EvalResult || info.ErrNum != FEvalEventNum)
        return;
    FEvalEventNum = -1;
    DebuggerKernel()->EvApiComplete.Remove(std::exchange(FActionHandler, 0));
    TProcess* process = FProcess.Get();
    IProcessDebugger* debugger = process ? process->Debugger() : nullptr;
    TBaseBreakpoint* breakpoint = FBreakpoint.Get();
    if (!debugger || !breakpoint)
        return;
    debugger->Evaluator().Unlock();
    const TOTABreakpointProperties& properties = breakpoint->Properties();
    if (properties.LogResult)
        debugger->AddLogStr(Format("%s %s: %s", "Breakpoint Expression", properties.EvalExpression,
                                   info.EvalResult.Result),
                            TLogItemType::BreakpointEvaluation, process);
    if (properties.DoBreak)
        debugger->SetLastBreakpoint(breakpoint);
    debugger->PostDebugMessage(properties.DoBreak ? TDebugMsg::SetProcessStateStopped
                                                  : TDebugMsg::RunOnFromHit,
                               process);
}

void TVornBreakpoint::EnableGroup(std::string_view group, bool enable) {
    IProcessDebugger& debugger = *FProcess->Debugger();
    const auto& breakpoints = debugger.Breakpoints().Items();
    for (const auto& breakpoint : std::vector(breakpoints.begin(), breakpoints.end()))
        if (SameText(breakpoint->Properties().GroupName, group))
            breakpoint->SetEnabled(enable);
    for (const auto& breakpoint : std::vector(debugger.BkptAddressList().Items()))
        if (breakpoint->Kind() == TAddressBreakpointKind::User && SameText(breakpoint->Properties().GroupName, group))
            breakpoint->SetEnabled(enable);
}

void TVornBreakpoint::LogStackFrames(int framesToLog) {
    TProcess& process = *FProcess;
    TThread* thread = process.CurrentThread();
    // The call stack is read without waiting; the frames are logged once it is there, unless the program ended
    // first.
    if (thread && !thread->VornThread().PrepareCallStack(
                      [self = TWeak<TVornBreakpoint>(this), thread = TWeak<TThread>(thread), framesToLog] {
                          TVornBreakpoint* breakpoint = self.Get();
                          if (breakpoint && thread.Get() && breakpoint->FProcess &&
                              breakpoint->FProcess->GetProcessState() != TOTAProcessState::Terminated)
                              breakpoint->WriteStackFrames(*thread.Get(), framesToLog);
                      }))
        return;
    if (thread)
        WriteStackFrames(*thread, framesToLog);
}

void TVornBreakpoint::WriteStackFrames(TThread& thread, int framesToLog) {
    TProcess* owner = FProcess.Get();
    IProcessDebugger* debugger = owner ? owner->Debugger() : nullptr;
    if (!debugger)
        return;
    TProcess& process = *owner;
    const int count = thread.GetCallCount();
    const int frames = framesToLog != TOTABreakpointProperties::AllStackFrames && framesToLog <= count ? framesToLog
                                                                                                       : count;
    const std::string header = framesToLog == TOTABreakpointProperties::AllStackFrames ? "Log all stack frames"
                               : framesToLog == 1 ? "Log 1 stack frame"
                                                  : Format("Log %d stack frames", framesToLog);
    debugger->AddLogStr(Format("%s: %s", "Breakpoint Call Stack", header), TLogItemType::BreakpointMessage, &process);
    for (int frame = 1; frame <= frames; ++frame)
        debugger->AddLogStr(Format("    %s", thread.GetCallHeader(frame)), TLogItemType::BreakpointMessage, &process,
                            New<TBreakpointStackDrawer>());
}

void TVornBreakpoint::ShowBreakError() {
    if (!FError)
        return;
    FError = false;
    TProcess* process = FProcess.Get();
    IProcessDebugger* debugger = process ? process->Debugger() : nullptr;
    if (debugger)
        debugger->ReportError(Format("Invalid breakpoint condition: %s.  Error message: %s",
                                     FBreakpoint->Properties().Expression, FErrorString));
}

std::string TVornBreakpoint::PassText() {
    const int passCount = FBreakpoint->Properties().PassCount;
    return passCount >= 1 ? Format(" Pass %d of %d", FCurCount, passCount) : std::string();
}

// In a process, for a source breakpoint

void TVornSrcBreakpoint::CreateBreakpoint() {
    Ref<vorn::IVornSrcBkPt> bkpt;
    // Placed without waiting for gdb: OnVerified tells how it went.
    vorn::CheckRetVal(FProcess->VornProcess().PostSourceBreakpoint(this, bkpt));
    FVornSrcBkpt = bkpt;
    FVornBkpt = bkpt;
    SetLocationBPs();
}

void TVornSrcBreakpoint::OnVerified(bool enabled, bool failed) {
    // One on a line without code is refused at every start of the program: it says so by its mark beside the line and
    // in the breakpoint list, not by a message that each run would raise while the program starts.
    NoteVerification(enabled, failed);
    SetLocationBPs();
    // Whether it holds shows beside its line and in the breakpoint list, which hear it through the manager's
    // breakpoint: nothing of that one changed, and the answer may come at any time after it was placed.
    auto* source = dynamic_cast<TBreakpoint*>(FBreakpoint.Get());
    IProcessDebugger* debugger = source ? source->OwningDebugger() : nullptr;
    if (debugger && source->Managed())
        debugger->NotifyBreakpointChanged(source->Managed());
}

void TVornSrcBreakpoint::SetLocationBPs() {
    if (!FVornSrcBkpt || !GetValid())
        return;
    IProcessDebugger& debugger = *FProcess->Debugger();
    // The list of locations is the debugger's, of all its breakpoints: one that has none yet, as before the kernel's
    // answer, does not look through it.
    if (!FAddresses.empty())
        debugger.BkptAddressList().RemoveLocations(*this);
    FAddresses.clear();
    std::vector<vorn::TProcAddr> addresses;
    if (!vorn::IsOk(FVornSrcBkpt->GetAddresses(addresses)))
        return;
    FAddresses = addresses;
    for (const auto& address : FAddresses)
        debugger.BkptAddressList().AddLocation(*this, address);
}

void TVornSrcBreakpoint::ReleaseCallback() {
    const Ref<TVornBreakpoint> self = this;
    FVornSrcBkpt = nullptr;
    if (TProcess* process = FProcess.Get(); process && process->Debugger())
        process->Debugger()->BkptAddressList().RemoveLocations(*this);
    FAddresses.clear();
    TVornBreakpoint::ReleaseCallback();
}

std::string TVornSrcBreakpoint::GetFn() {
    return FBreakpoint ? FBreakpoint->GetFileName() : std::string();
}

uint32_t TVornSrcBreakpoint::GetLn() {
    if (!FBreakpoint)
        return 0;
    int line = FBreakpoint->GetLineNumber();
    // The user's breakpoint stands where the text now has it; the program knows its lines as they were compiled.
    if (const auto* source = dynamic_cast<TBreakpoint*>(FBreakpoint.Get()); source && source->Managed())
        line = tavrin::CompiledLine(FBreakpoint->GetFileName(), line);
    return static_cast<uint32_t>(std::max(line, 0));
}

void TVornSrcBreakpoint::LogBreakpointMessages() {
    TThread* thread = FProcess->CurrentThread();
    FProcess->Debugger()->AddLogStr(Format("Source Breakpoint at %s: %s line %d.%s",
                                           thread ? thread->GetLocationString() : std::string(),
                                           FBreakpoint->GetFileName(), FBreakpoint->GetLineNumber(), PassText()),
                                    TLogItemType::BreakpointHit, FProcess.Get());
}

// In a process, for an address breakpoint

TVornAddrBreakpoint::TVornAddrBreakpoint(TProcess& process, TAddressBreakpoint& breakpoint,
                                         const vorn::TProcAddr& address, TLinkUnit& unit)
    : TVornBreakpoint(process, breakpoint), FAddress(address), FLinkUnit(&unit) {}

vorn::TProcAddr TVornAddrBreakpoint::Address() const {
    if (vorn::IsValidAddr(FAddress))
        return FAddress;
    const auto* breakpoint = static_cast<const TAddressBreakpoint*>(FBreakpoint.Get());
    return breakpoint ? breakpoint->ProcAddress() : vorn::TProcAddr{};
}

void TVornAddrBreakpoint::CreateBreakpoint() {
    auto& breakpoint = static_cast<TAddressBreakpoint&>(*FBreakpoint);
    if (vorn::IsValidAddr(FAddress)) {
        Ref<vorn::IVornAddrBkPt> bkpt;
        // Placed without waiting for gdb, as a source breakpoint is: OnVerified tells how it went.
        vorn::CheckRetVal(
            FProcess->VornProcess().PostAddressBreakpoint(this, FAddress, 1, vorn::TAccessType::Execute, bkpt));
        FVornBkpt = bkpt;
        return;
    }
    vorn::TProcAddr address = breakpoint.ProcAddress();
    uint32_t length = breakpoint.Length();
    vorn::TAccessType access = breakpoint.Access();
    if (breakpoint.IsModuleLoadBreakpoint()) {
        // A module is stopped in where it starts to run.
        for (const auto& unit : FProcess->LinkUnits())
            if (SameFileName(ExtractFileName(unit->GetModName()), ExtractFileName(breakpoint.FModuleName)))
                address = unit->GetEntryPoint();
        length = 1;
        access = vorn::TAccessType::Execute;
    }
    Ref<vorn::IVornAddrBkPt> bkpt;
    vorn::CheckRetVal(FProcess->VornProcess().PostAddressBreakpoint(this, address, length, access, bkpt));
    FVornBkpt = bkpt;
}

void TVornAddrBreakpoint::LogBreakpointMessages() {
    auto& breakpoint = static_cast<TAddressBreakpoint&>(*FBreakpoint);
    TThread* thread = FProcess->CurrentThread();
    const std::string location = thread ? thread->GetLocationString() : std::string();
    std::string line;
    if (breakpoint.Access() == vorn::TAccessType::Execute)
        line = breakpoint.IsModuleLoadBreakpoint()
                   ? Format("Module Load Breakpoint at %s: Module %s loaded.", location, breakpoint.FModuleName)
                   : Format("Address Breakpoint at %s.%s", location, PassText());
    else
        line = Format("Data Breakpoint at %s: Object at address: %s. Length: %d.%s", location,
                      vorn::AddrToString(breakpoint.ProcAddress()), breakpoint.Length(), PassText());
    FProcess->Debugger()->AddLogStr(line, TLogItemType::BreakpointHit, FProcess.Get());
}

// Where a thread's exception is to be seen

void TExceptBkPt::AfterConstruction() {
    TThread* thread = FThread.Get();
    FProcess = thread ? thread->Process() : nullptr;
    if (!FProcess)
        return;
    // Placed without waiting for gdb, which takes it before the program runs on.
    Ref<vorn::IVornAddrBkPt> bkpt;
    vorn::CheckRetVal(
        FProcess->VornProcess().PostAddressBreakpoint(this, FAddress, 1, vorn::TAccessType::Execute, bkpt));
    FVornBkpt = bkpt;
    vorn::CheckRetVal(bkpt->PostEnable(true));
}

vorn::TBkptAction TExceptBkPt::WhenOccurs(const vorn::TProcAddr&, const Ref<vorn::IVornThread>&) {
    TProcess* process = FProcess.Get();
    if (process && process->Debugger() && EvaluationsOwnHit(*process, *process->Debugger()))
        return TBkptAction::Continue;
    if (TThread* thread = FThread.Get())
        thread->ExceptionBreakpointHit();
    return TBkptAction::Stop;
}

void TExceptBkPt::ReleaseCallback() {
    const Ref<TExceptBkPt> self = this;
    if (const auto bkpt = std::exchange(FVornBkpt, nullptr); bkpt && FProcess) {
        try {
            FProcess->VornProcess().DeleteBreakpoint(bkpt);
        } catch (const Exception&) {
            // The kernel's process is already gone, and its breakpoints with it.
        }
    }
    FThread = nullptr;
}

}  // namespace drossel
