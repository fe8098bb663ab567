#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "debug-kernel/Decoder.h"
#include "debug-kernel/GdbKernel.h"
#include "debug-kernel/GdbReplies.h"

// A thread of a debugged process: its state, where it stands, what the system tells of it, running and stepping it,
// and the decoding of its instructions.
namespace vorn::gdb {

std::string TThread::Select(uint32_t frame) const {
    return Format("--thread %d --frame %d", FId, frame);
}

std::string TThread::EvaluationAt(std::string_view expr, uint32_t frame) const {
    return mi::EvaluateCommand(expr, mi::TScope{FId, frame});
}

std::string TThread::ConsoleAt(std::string_view command, uint32_t frame) const {
    return mi::ConsoleCommand(command, mi::TScope{FId, frame});
}

TThreadState TThread::GetState() {
    return FProc.Running() ? TThreadState::Running : TThreadState::Stopped;
}

void TThread::Invalidate() {
    FFrames.reset();
    FFramesRead.reset();
    DropElementsReading();
    // The answers for the stop before are dropped: who waits for its call stack hears from the stack read anew once
    // the program is stopped, which may be now, after a write, or at its next stop.
    ++FStops;
    FCallStackAsked = false;
    if (!FCallStackWaiters.empty())
        FProc.Later([owner = TWeak<TThread>(this)] {
            if (TThread* thread = owner.Get())
                thread->AskForWaiters();
        });
    FFieldsOfSelf.clear();
    FPropertiesRead.clear();
    FTypeAnswers.clear();
    FFrameBases.clear();
    FOuterFrames.clear();
    FFrameNames.clear();
    FValuesRead.clear();
    // A write, a step or a run changes what every thread read.
    ++FProc.FValuesRead;
    FContext.reset();
    FContextWaiters.clear();
    FAddressWaiters.clear();
    FException.reset();
    FStopAddr.reset();
    FStopFile.clear();
    FStopInMain = false;
    FStopRoutine.clear();
}

void TThread::Ended() {
    FEnded = true;
    FFrames.emplace();
    DropElementsReading();
    CallStackArrived();
}

void TThread::AskForWaiters() {
    if (!FCallStackWaiters.empty() && !FCallStackAsked)
        PrepareCallStack(nullptr);
    // The open arrays that a refused run cut short are read on, as their headers still show them as coming.
    ReadElementsLater();
}

uint64_t TThread::Standing() const {
    return FStops + FWrites + FProc.RunsPosted();
}

void TThread::MemoryPosted() {
    // The registers stay what they are, and who waits for them or for the call stack hears as asked; the call stack
    // and what properties answered are read again, after the write.
    if (FCallStackWaiters.empty()) {
        FFrames.reset();
        FFramesRead.reset();
        DropElementsReading();
        FCallStackAsked = false;
    }
    ++FWrites;
    FFieldsOfSelf.clear();
    FPropertiesRead.clear();
    // The frames may stand otherwise once the stack is read again: what their names' types were is asked anew.
    FTypeAnswers.clear();
    FValuesRead.clear();
    ++FProc.FValuesRead;
}

void TThread::ContextPosted(const TContext& context) {
    auto waiters = std::exchange(FContextWaiters, {});
    Invalidate();
    FContext = context;
    FContext->CurrAddr = GetNativeProcAddr((*FContext)[TRegister::RIP]);
    for (auto& waiter : waiters)
        if (waiter)
            FProc.Later(std::move(waiter));
}

TResult TThread::GetCurrentAddress(TProcAddr& addr) {
    if (FStopAddr) {
        addr = *FStopAddr;
        return Ok;
    }
    // Reading every register, the vector ones among them, costs gdb several times a step.
    TContext context;
    if (const TResult result = GetContext(context); !IsOk(result))
        return result;
    addr = context.CurrAddr;
    return Ok;
}

std::optional<bool> TThread::StopEndedStep(std::function<void()> weighed) {
    if (FStopFlags & stop::Stepped)
        return true;
    if (!(FStopFlags & stop::Breakpoint))
        return false;
    return FProc.Stepping().HitEndsStep(FId, [owner = TWeak<TThread>(this), weighed = std::move(weighed)] {
        if (owner && weighed)
            Guarded(weighed);
    });
}

bool TThread::PrepareCurrentAddress(std::function<void()> ready) {
    // A place that gdb could not tell is asked for once a stop: GetCurrentAddress then reads the registers.
    if (FStopAddr || FContext || FPlaceAsked == FStops || FProc.Running() || !FProc.LinkAlive())
        return true;
    FAddressWaiters.push_back(std::move(ready));
    if (FAddressWaiters.size() > 1)
        return false;
    // The place is known once the registers asked for, where gdb listed no frame, have come as well: until then a
    // caller waits with the others.
    const auto tell = [owner = TWeak<TThread>(this), stop = FStops.load()](bool) {
        TThread* thread = owner.Get();
        if (!thread || thread->FStops != stop)
            return;
        thread->FPlaceAsked = stop;
        for (auto& waiter : std::exchange(thread->FAddressWaiters, {}))
            if (waiter)
                Guarded(waiter);
    };
    FProc.Post(Format("-thread-info %d", FId),
               [owner = TWeak<TThread>(this), stop = FStops.load(), tell](std::optional<TReply> reply) {
                   TThread* thread = owner.Get();
                   if (!thread || thread->FStops != stop)
                       return;
                   if (reply)
                       thread->TakeListedFrame(*reply);
                   // Where gdb lists no frame of it, its registers may still tell.
                   if (reply && !thread->FStopAddr)
                       return thread->ReadContextLater(tell);
                   tell(reply.has_value());
               });
    return false;
}

void TThread::TakeListedFrame(const TReply& reply) {
    const mi::TValue* threads = reply.Done() ? reply.Result.Results.Find("threads") : nullptr;
    if (!threads || threads->Items().empty())
        return;
    const auto& info = threads->Items().front().second;
    if (info.Get("state") == "running")
        return;
    if (const auto at = StopAddressOf(info))
        FStopAddr = GetNativeProcAddr(*at);
}

TResult TThread::GetOsInfo(TThreadOsInfo& info) {
    info.ThreadId = FOsId;
    // A program names its threads as it runs: the name is the one that the system has, read again only where it may
    // have changed. Until it is named, a thread has the program's, which is no name of its own.
    if (uint32_t pid = 0; !FSystemName && FOsId) {
        TProcAddr base;
        FProc.GetOsProcessInfo(pid, base);
        if (pid)
            try {
                FSystemName = Trim(ReadFile(Format("/proc/%d/task/%d/comm", pid, FOsId)));
            } catch (const Exception&) {
                // The thread has ended meanwhile.
            }
    }
    const std::string& name = FSystemName ? *FSystemName : FName;
    constexpr size_t SystemNameLimit = 15;
    info.Name = name == ExtractFileName(FProc.ExeName()).substr(0, SystemNameLimit) ? std::string() : name;
    return Ok;
}

TResult TThread::GetEvaluator(Ref<IVornEvaluator>& evaluator) {
    return FProc.GetEvaluator(1, evaluator);
}

TResult TThread::Resume(std::string_view command) {
    return FProc.PostRun(Format("%s --thread %d", command, FId));
}

TResult TThread::StepInto(int32_t untilSource) {
    return FProc.Stepping().Step(FId, TStepKind::Into, [&] {
        return untilSource < 0 ? FProc.Stepping().StepStatement(FId, "-exec-step") : Resume("-exec-step");
    });
}
TResult TThread::StepOver(int32_t untilSource) {
    return FProc.Stepping().Step(FId, TStepKind::Over, [&] {
        return untilSource < 0 ? FProc.Stepping().StepStatement(FId, "-exec-next") : Resume("-exec-next");
    });
}
TResult TThread::InstructionStepInto() {
    return Resume("-exec-step-instruction");
}
TResult TThread::InstructionStepOver() {
    return Resume("-exec-next-instruction");
}

TResult TThread::RunUntilReturn() {
    return FProc.Stepping().Step(FId, TStepKind::Return,
                                 [&] { return FProc.PostRun(Format("-exec-finish %s", Select())); });
}

TResult TThread::RunToAddress(const TProcAddr& addr) {
    return FProc.PostRun(Format("-exec-until --thread %d *%s", FId, Hex(GetFlatAddr(addr))));
}

TResult TThread::Freeze() {
    return FProc.Fail(TKernelError::InvalidRequest, "Single threads cannot be held while the others run");
}
TResult TThread::Thaw() {
    return Freeze();
}

namespace {

/// Decodes what the thread's process holds, with the thread's registers.
class TDisassembler : public IVornDisassembler {
public:
    TDisassembler(TProc& proc, TThread& thread) : FProc(&proc), FThread(&thread) {}

    TResult Decode(const TProcAddr& addr, TInstruction& instruction) override {
        uint8_t bytes[15];
        uint32_t done = 0;
        if (const TResult result = FProc->ReadMemory(addr, sizeof bytes, bytes, done); !IsOk(result))
            return result;
        TContext context;
        const bool haveRegisters = IsOk(FThread->GetContext(context));
        const auto decoded = DecodeInstruction({bytes, done}, GetFlatAddr(addr), haveRegisters ? &context : nullptr);
        if (!decoded)
            return FProc->Fail(TKernelError::InvalidRequest, Format("No instruction at %s", AddrToString(addr)));
        instruction = *decoded;
        return Ok;
    }

private:
    Ref<TProc> FProc;
    Ref<TThread> FThread;
};

}  // namespace

TResult TThread::GetDisassembler(Ref<IVornDisassembler>& disassembler) {
    disassembler = New<TDisassembler>(FProc, *this);
    return Ok;
}

TResult TThread::GetException(TExceptionInfo& info) {
    if (!FException)
        return FProc.Fail(TKernelError::InvalidRequest, "The thread is not stopped at an exception");
    info = *FException;
    return Ok;
}

}  // namespace vorn::gdb
