#include <benchmark/benchmark.h>

#include <csignal>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/Threads.h"
#include "bench/support/FailingAlone.h"
#include "debug-interface/Kernel.h"
#include "debug-kernel/GdbLink.h"

namespace vorn {
namespace {

constexpr uint32_t LoopLine = 7;
constexpr std::string_view Source = R"(program stepper;
var
  Counter: Integer;
procedure Bump; begin Inc(Counter); end;
begin
  while True do
  begin
    Bump;
    Inc(Counter);
  end;
end.
)";

/// The program, compiled once.
struct TStepper {
    TStepper() {
        WriteFile(SourceName, Source);
        const auto result = RunProcess({{"fpc", "-g", "-O-", "-FU" + Folder.Path(), SourceName}});
        if (result.ExitCode != 0)
            throw std::runtime_error(result.Output);
    }
    TTempDirectory Folder;
    const std::string SourceName = Folder / "stepper.pas";
    const std::string Program = Folder / "stepper";
};

TStepper& Stepper() {
    static TStepper stepper;
    return stepper;
}

/// gdb as a user would drive it by hand: one command, then its output until the line that says it is done.
class TBareGdb {
public:
    TBareGdb()
        : FChild({.Arguments = {GdbProgram(), "-nx", "-q", "--interpreter=mi3", "-iex", "set auto-load off", "-iex",
                                "set debuginfod enabled off"},
                  .PipeInput = true}) {}
    ~TBareGdb() { FChild.Kill(); }

    void Send(std::string_view command) { FChild.Write(std::string(command) + "\n"); }
    void WaitFor(std::string_view text) {
        while (FBuffer.find(text) == std::string::npos) {
            auto chunk = FChild.Read();
            if (!chunk)
                throw std::runtime_error("gdb ended");
            FBuffer += *chunk;
        }
        FBuffer.erase(0, FBuffer.find(text) + text.size());
    }

private:
    TChildProcess FChild;
    std::string FBuffer;
};

/// The engine's side, as little as the measurement needs.
class TCounter : public ISessionClient, public IProcClient, public IThreadClient, public ISrcBkPtClient {
public:
    void ApiComplete(TErrInfo&) override {}
    Ref<IProcClient> ProcSpawn(const Ref<IVornProc>&) override { return nullptr; }
    void ProcObjectDeleted(const Ref<IVornProc>&) override { Deleted = true; }
    void HostDisconnected(THostId) override {}
    void EventsPending() override { Pending.Set(); }
    uint32_t MsgBox(std::string_view, std::string_view, std::string_view, uint32_t) override { return 1; }
    void NtfyNewEventLogData() override {}
    void NtfyProcGone() override {}
    void NtfyDebuggerDied(std::string_view) override {}
    void NtfyThreadGone(uint32_t) override {}
    Ref<IThreadClient> NtfyNewThread(uint32_t id) override {
        Thread = id;
        return this;
    }
    bool StopOnFirstAddr(const TProcAddr&, uint32_t) override { return true; }
    Ref<IEvaluatorClient> NtfyEvaluatorDelta(uint32_t, bool) override { return nullptr; }
    int32_t NtfyModulePreLoad(std::string_view, std::string&) override { return SymbolsDefault; }
    void NtfyThread(TThreadReason reason) override { Stops += reason == TThreadReason::Stopped; }
    bool Ntfy1stChanceException(const TExceptionInfo&) override { return true; }
    TBkptAction WhenOccurs(const TProcAddr&, const Ref<IVornThread>&) override { return TBkptAction::Stop; }
    void OnVerified(bool, bool) override {}
    std::string GetFn() override { return Stepper().SourceName; }
    uint32_t GetLn() override { return LoopLine + 1; }

    TSignal Pending;
    uint32_t Thread = 0;
    int Stops = 0;
    bool Deleted = false;
};

void WaitUntil(IVornSession& session, TCounter& counter, const std::function<bool()>& done) {
    while (true) {
        counter.Pending.Reset();
        session.ProcessEvents();
        if (done())
            return;
        counter.Pending.Wait(TMilliseconds(1000));
    }
}

/// Starts the program and runs it to the breakpoint in its loop; with once, the breakpoint then goes.
Ref<IVornProc> StartToBreakpoint(IVornSession& session, const Ref<TCounter>& counter, bool once = false) {
    uint32_t id = 0;
    const TResult started = session.CreateProcess(id, counter, LocalHost, {.ExeName = Stepper().Program});
    if (!IsOk(started) && !IsDeferred(started))
        throw std::runtime_error("The program did not start");
    Ref<IVornProc> proc;
    session.GetProcess(id, proc);
    WaitUntil(session, *counter, [&] { return counter->Stops > 0; });
    Ref<IVornSrcBkPt> bkpt;
    proc->NewSourceBreakpoint(counter, bkpt);
    const int stops = counter->Stops;
    proc->Run();
    WaitUntil(session, *counter, [&] { return counter->Stops > stops; });
    if (once)
        proc->DeleteBreakpoint(bkpt);
    return proc;
}

void KernelRunToFirstBreakpoint(benchmark::State& state) {
    Stepper();
    for (auto _ : state) {
        auto session = CreateKernelSession(KernelClassId(""));
        auto counter = New<TCounter>();
        session->RegisterClient(counter, 1);
        auto proc = StartToBreakpoint(*session, counter);
        state.PauseTiming();
        proc->Terminate(-1);
        WaitUntil(*session, *counter, [&] { return counter->Deleted; });
        session->EndSession();
        state.ResumeTiming();
    }
}

void BareGdbRunToFirstBreakpoint(benchmark::State& state) {
    Stepper();
    for (auto _ : state) {
        TBareGdb gdb;
        gdb.Send("-file-exec-and-symbols " + Stepper().Program);
        gdb.Send(Format("-break-insert stepper.pas:%d", LoopLine + 1));
        gdb.Send("-exec-run");
        gdb.WaitFor("*stopped,reason=\"breakpoint-hit\"");
        state.PauseTiming();
        gdb.Send("kill");
        gdb.Send("-gdb-exit");
        state.ResumeTiming();
    }
}

void KernelStepOver(benchmark::State& state) {
    auto session = CreateKernelSession(KernelClassId(""));
    auto counter = New<TCounter>();
    session->RegisterClient(counter, 1);
    auto proc = StartToBreakpoint(*session, counter, true);
    Ref<IVornThread> thread;
    proc->GetThread(counter->Thread, thread);
    for (auto _ : state) {
        const int stops = counter->Stops;
        thread->StepOver(-1);
        WaitUntil(*session, *counter, [&] { return counter->Stops > stops; });
    }
    proc->Terminate(-1);
    WaitUntil(*session, *counter, [&] { return counter->Deleted; });
}

void BareGdbStepOver(benchmark::State& state) {
    TBareGdb gdb;
    gdb.Send("-file-exec-and-symbols " + Stepper().Program);
    gdb.Send(Format("-break-insert stepper.pas:%d", LoopLine + 1));
    gdb.Send("-exec-run");
    gdb.WaitFor("*stopped,reason=\"breakpoint-hit\"");
    gdb.Send("-break-delete 1");
    for (auto _ : state) {
        gdb.Send("-exec-next");
        gdb.WaitFor("*stopped,reason=\"end-stepping-range\"");
    }
    gdb.Send("kill");
}

BENCHMARK_ALONE(KernelRunToFirstBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_ALONE(BareGdbRunToFirstBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_ALONE(KernelStepOver)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_ALONE(BareGdbStepOver)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace vorn
