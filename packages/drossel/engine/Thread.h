#pragma once

#include <optional>

#include "drossel/engine/Process.h"
#include "plugin-api/DebuggerAbilities.h"

namespace drossel {

enum class TInternalThreadStatus { Init, Stepped, Breakpoint, Fault, Frozen, Unknown, None };

class TExceptBkPt;

enum class TStackInfo { StackBase = 0, StackLimit = 1 };

/// The vector registers of a thread and their control word.
struct TXMMRegisters {
    std::array<vorn::TXmmRegister, 16> Xmm{};
    uint32_t Mxcsr = 0;
    bool operator==(const TXMMRegisters&) const = default;
};
std::string_view ThreadStatusText(TInternalThreadStatus status);

/// One thread of a debugged process. This is where a stop is read: whether the process stays stopped, in which
/// state, and whether it is the stop after start-up.
class TThread : public IOTAThread,
                public IOTAThreadPreparedCallStack,
                public IOTAThreadEvaluatorFree,
                public vorn::IThreadClient {
public:
    TThread(uint32_t threadId, TProcess& process);

    virtual void ReleaseCallback();
    /// The language exception the thread stopped at; empty here.
    virtual std::string DoGetExceptionName() { return {}; }
    virtual std::string DoGetExceptionMessage() { return {}; }
    virtual vorn::TProcAddr DoGetExceptionAddress() { return GetCurAddr(); }
    virtual void DoHandleStopOnFirstChanceException() {}
    virtual bool DoHandleNtfy1stChanceException(const vorn::TExceptionInfo&) { return false; }
    /// Answers false when the kernel cannot read them; the registers are then all zero.
    virtual bool DoGetOTAXMMRegisters(TXMMRegisters& registers);
    virtual void DoSetOTAXMMRegisters(const TXMMRegisters& registers);
    /// Where the thread's stack begins (StackBase, its highest address) and ends (StackLimit); 0 when unknown.
    virtual uint64_t DoGetStackInfo(TStackInfo kind);

    // IOTAThread
    int AddNotifier(Ref<IOTAThreadNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    Ref<IOTAProcess> GetOwningProcess() override;
    int GetOSThreadID() override;
    std::string GetThreadName() override { return FThreadName; }
    TOTAThreadState GetState() override;
    TOTASourceLocation GetCurrentLocation() override;
    TOTACallStackState StartCallStackAccess() override;
    bool PrepareCallStack(std::function<void()> ready) override;
    std::string GetCallHeaderLater(int frame, bool fullyQualified, std::function<void(int frame)> read) override;
    bool WhenEvaluatorFree(std::function<void()> ready) override;
    void EndCallStackAccess() override;
    int GetCallCount() override;
    std::string GetCallHeader(int frame) override;
    std::string GetSimpleCallHeader(int frame) override;
    TOTASourceLocation GetCallPos(int frame) override;
    TOTAEvaluation Evaluate(const TOTAEvaluateRequest& request) override;
    TOTAEvaluation Modify(std::string_view value) override;
    bool IsDescendantOf(std::string_view className, std::string_view baseName) override;

    // IThreadClient
    void NtfyThread(vorn::TThreadReason reason) override;
    bool Ntfy1stChanceException(const vorn::TExceptionInfo& info) override {
        return DoHandleNtfy1stChanceException(info);
    }

    uint32_t GetThreadId() const { return FThreadId; }
    TProcess* Process() const { return FProcess.Get(); }
    /// Throws "Invalid Thread ID: %d".
    vorn::IVornThread& VornThread();
    bool FMainThread = false;

    vorn::TContext GetContext();
    /// Whether GetContext answers without waiting for the kernel; if not, the registers are asked for and `ready`
    /// hears once they are there.
    bool ContextReady(std::function<void()> ready);
    void SetContext(const vorn::TContext& context);
    /// Gives the registers what `change` makes of them without waiting for the kernel: `done` hears, from the
    /// kernel's events, an empty text once they are written, else why not.
    void PostChangeContext(std::function<void(vorn::TContext&)> change, std::function<void(const std::string&)> done);
    void ResetContext() { FValidCachedContext = false; }
    /// Where the thread stands: mostly as the kernel kept it from the stop, else asked of it, which waits.
    vorn::TProcAddr GetCurAddr();
    /// Whether GetCurAddr answers without waiting for the kernel; if not, the place is asked for and `ready` hears
    /// once it is there.
    bool CurAddrReady(std::function<void()> ready);
    vorn::TCodePos GetCodePos();
    /// Whether GetCodePos answers without waiting for the kernel: the place, the code there and, where that code has
    /// no line, the call stack. If not, what is missing is asked for and `ready` hears once GetCodePos answers at once,
    /// while the thread is still there.
    bool CodePosReady(std::function<void()> ready);
    /// Whether GetCallHeader of the frames from the innermost to `frames` (all of them for AllStackFrames) answers
    /// without waiting for the kernel. If not, the call stack and the values of their arguments are asked for, and
    /// `ready` hears once they have come, while the thread is still there.
    bool CallHeadersReady(int frames, std::function<void()> ready);
    /// The address of the current instruction, as text; empty while the thread runs.
    std::string GetLocationString();
    /// "name (id)", or the id alone.
    std::string GetDisplayString();
    TInternalThreadStatus GetInternalThreadStatus();
    std::string GetStatusString() { return std::string(ThreadStatusText(GetInternalThreadStatus())); }
    void SetThreadName(std::string name);
    /// Only a stopped thread can be frozen; a frozen one stays stopped while the others run.
    bool GetCanFreeze() { return VornThread().GetState() == vorn::TThreadState::Stopped; }
    bool GetFrozen() { return GetInternalThreadStatus() == TInternalThreadStatus::Frozen; }
    void Freeze() { VornThread().Freeze(); }
    void Thaw() { VornThread().Thaw(); }
    /// The kind of the thread's evaluator; NoEvaluator when it has none.
    uint32_t GetEvaluatorType();
    static constexpr uint32_t NoEvaluator = 4;
    bool GetOTAXMMRegisters(TXMMRegisters& registers) { return DoGetOTAXMMRegisters(registers); }
    uint64_t GetStackInfo(TStackInfo kind) { return DoGetStackInfo(kind); }
    void SetOTAXMMRegisters(const TXMMRegisters& registers) { DoSetOTAXMMRegisters(registers); }
    /// A breakpoint at the address where the thread's exception is to be seen; a stop there is the user's.
    void SetExceptionBreakpoint(const vorn::TProcAddr& address);
    bool ExceptionBreakpointTriggered() const { return FExceptBkPtTriggered; }
    void ExceptionBreakpointHit() { FExceptBkPtTriggered = true; }
    void DoNotifyThreadState(TOTAProcessState state);
    /// The breakpoint that the thread hit decides once an evaluation has answered whether the program stops there: the
    /// hit's stop, which the kernel tells meanwhile, is not one to tell once the evaluation is over.
    void StopDecidedLater() { FStopDecidedLater = true; }

    /// The deferred call that an evaluation waits for; -1 when none.
    int32_t FDeferNum = -1;

private:
    /// Whether the registers kept answer, or what `prepare` asks of the kernel does at once; if not, `ready` hears once
    /// it has come, while the thread is still there.
    bool KernelReady(bool (vorn::IVornThread::*prepare)(std::function<void()>), std::function<void()> ready);
    void Stopped();
    /// Takes what the kernel told of the thread.
    void Tell(vorn::TThreadReason reason);
    /// The next stop heard is a hit's whose breakpoint decides later whether the program stops.
    bool FStopDecidedLater = false;
    /// Tells, once no evaluation is under way, the thread's creation and the program's stop that came during one.
    void TellUntold();
    /// The stops that the kernel told of the thread, and how many of them the IDE had heard when it last took a run or
    /// a stop: more were heard during an evaluation where they differ.
    uint64_t FStopsHeard = 0, FStopsTold = 0;
    bool FCreatedUntold = false;
    /// The kernel told that the program runs, as was asked, while an evaluation was under way.
    bool FRunUntold = false;
    /// Whether TellUntold waits for the evaluation to end.
    bool FTellingLater = false;
    void InitialStop(uint32_t flags, bool& stopHere);
    /// Whether what the first stop looks at reads without waiting; if not, it is asked for, and the stop is taken
    /// again once it has come.
    bool InitialStopReady();
    /// How many of those readings the first stop still waits for.
    int FInitialStopWaits = 0;
    void EvalComplete(const vorn::TErrInfo& info);
    void RunToMain(bool& stopHere, const vorn::TCodePos& current);
    void Post(TDebugMsg message);
    std::string CallHeader(int frame, bool qualified);

    void ReleaseExceptionBreakpoint();

    uint32_t FThreadId;
    Ref<TExceptBkPt> FExceptBkPt;
    bool FExceptBkPtTriggered = false;
    uint32_t FOSThreadID = 0;
    Ref<vorn::IVornThread> FThread;
    TWeak<TProcess> FProcess;
    std::string FThreadName;
    bool FValidCachedContext = false;
    vorn::TContext FCachedContext;
    std::string FLastExpression;
    /// Where the last evaluation read its expression, where Modify writes it.
    vorn::TCodePos FLastPos;
    /// Whether the last evaluation's caller must not wait: the Modify that follows it need not either.
    bool FLastNoWait = false;
    TEventBase::THandlerId FEvalHandler = 0;
    TNotifierList<IOTAThreadNotifier> FNotifiers;
};

/// A kernel breakpoint at the address where a thread's exception is to be seen. Reaching it stops the program and
/// tells the thread, whose stop is then the user's own and not an unknown breakpoint.
class TExceptBkPt : public vorn::IBkPtClient {
public:
    TExceptBkPt(TThread& thread, const vorn::TProcAddr& address) : FThread(&thread), FAddress(address) {}

    vorn::TBkptAction WhenOccurs(const vorn::TProcAddr& addr, const Ref<vorn::IVornThread>& thread) override;
    void OnVerified(bool, bool) override {}
    void ReleaseCallback();

protected:
    void AfterConstruction() override;

private:
    TWeak<TThread> FThread;
    TWeak<TProcess> FProcess;
    vorn::TProcAddr FAddress;
    Ref<vorn::IVornAddrBkPt> FVornBkpt;
};

}  // namespace drossel
