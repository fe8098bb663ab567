#include <benchmark/benchmark.h>

#include <csignal>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Threads.h"
#include "bench/support/FailingAlone.h"
#include "bench/support/Medians.h"
#include "debug-interface/Kernel.h"
#include "debug-kernel/GdbLink.h"
#include "tests/support/CountedGdb.h"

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

/// A program, compiled once, and the arguments it runs with.
struct TProgram {
    TProgram(std::string_view name, std::string_view source, std::string params = {})
        : SourceName(Folder / (std::string(name) + ".pas")),
          Program(Folder / std::string(name)),
          Params(std::move(params)) {
        WriteFile(SourceName, source);
        const auto result = RunProcess({{"fpc", "-g", "-O-", "-FU" + Folder.Path(), SourceName}});
        if (result.ExitCode != 0)
            throw std::runtime_error(result.Output);
    }
    TTempDirectory Folder;
    const std::string SourceName;
    const std::string Program;
    const std::string Params;
};

TProgram& Stepper() {
    static TProgram stepper("stepper", Source);
    return stepper;
}

/// The same loop in a program whose worker thread sleeps beside it, four lines further down.
std::string PairedSource() {
    std::string source(Source);
    source.replace(0, source.find('\n'), "program paired;\n{$mode objfpc}\nuses cthreads, classes, sysutils;");
    source.replace(source.find("\nbegin\n"), 7,
                   "\nfunction Work(Data: Pointer): PtrInt; begin while True do Sleep(10); Result := 0; end;\n"
                   "begin\n  BeginThread(@Work);\n");
    return source;
}
constexpr uint32_t PairedLoopLine = LoopLine + 4;

TProgram& Paired() {
    static TProgram paired("paired", PairedSource());
    return paired;
}

/// A form's handler, as a program with forms has one: the form and the button that sent the event are objects of
/// classes with ancestors, fields of every kind and properties. It is the tests' program, told to click on forever.
constexpr uint32_t HandlerLine = 41;

TProgram& Handler() {
    static TProgram handler("handler", ReadFile(LINTERA_SOURCE_DIR "/tests/debug-kernel/handler.pas"), "forever");
    return handler;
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
    void ApiComplete(TErrInfo&) override { ++Completions; }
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
        if (!Thread)
            Thread = id;  // the program's own, which the breakpoint stops
        return this;
    }
    bool StopOnFirstAddr(const TProcAddr&, uint32_t) override { return true; }
    Ref<IEvaluatorClient> NtfyEvaluatorDelta(uint32_t, bool) override { return nullptr; }
    int32_t NtfyModulePreLoad(std::string_view, std::string&) override { return SymbolsDefault; }
    void NtfyThread(TThreadReason reason) override { Stops += reason == TThreadReason::Stopped; }
    bool Ntfy1stChanceException(const TExceptionInfo&) override { return true; }
    TBkptAction WhenOccurs(const TProcAddr&, const Ref<IVornThread>&) override { return TBkptAction::Stop; }
    void OnVerified(bool, bool) override {}
    std::string GetFn() override { return File; }
    uint32_t GetLn() override { return Line; }

    std::string File = Stepper().SourceName;
    uint32_t Line = LoopLine + 1;
    TSignal Pending;
    int Completions = 0;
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
Ref<IVornProc> StartToBreakpoint(IVornSession& session, const Ref<TCounter>& counter, bool once = false,
                                 const TProgram& program = Stepper()) {
    uint32_t id = 0;
    const TResult started =
        session.CreateProcess(id, counter, LocalHost, {.ExeName = program.Program, .Params = program.Params});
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

/// The kernel stopped in the program's loop, the breakpoint that stopped it there gone, stepping over a line at a
/// time as a user does.
class TKernelStepper {
public:
    TKernelStepper(const TProgram& program, uint32_t loopLine)
        : FSession(CreateKernelSession(KernelClassId(""))), FCounter(New<TCounter>()) {
        FCounter->File = program.SourceName;
        FCounter->Line = loopLine + 1;
        FSession->RegisterClient(FCounter, 1);
        FProc = StartToBreakpoint(*FSession, FCounter, true, program);
        FProc->GetThread(FCounter->Thread, FThread);
    }
    ~TKernelStepper() {
        FProc->Terminate(-1);
        WaitUntil(*FSession, *FCounter, [&] { return FCounter->Deleted; });
    }

    void StepOver() {
        const int stops = FCounter->Stops;
        FThread->StepOver(-1);
        WaitUntil(*FSession, *FCounter, [&] { return FCounter->Stops > stops; });
    }

private:
    Ref<IVornSession> FSession;
    Ref<TCounter> FCounter;
    Ref<IVornProc> FProc;
    Ref<IVornThread> FThread;
};

/// Bare gdb stopped in the same loop, the breakpoint gone, stepping over a line at a time.
class TBareStepper {
public:
    TBareStepper(const TProgram& program, uint32_t loopLine) {
        FGdb.Send("-file-exec-and-symbols " + program.Program);
        FGdb.Send(Format("-break-insert %s:%d", ExtractFileName(program.SourceName), loopLine + 1));
        FGdb.Send("-exec-run");
        FGdb.WaitFor("*stopped,reason=\"breakpoint-hit\"");
        FGdb.Send("-break-delete 1");
    }
    ~TBareStepper() { FGdb.Send("kill"); }

    void StepOver() {
        FGdb.Send("-exec-next");
        FGdb.WaitFor("*stopped,reason=\"end-stepping-range\"");
    }

private:
    TBareGdb FGdb;
};

void KernelStepOverIn(benchmark::State& state, const TProgram& program, uint32_t loopLine) {
    TKernelStepper kernel(program, loopLine);
    for (auto _ : state)
        kernel.StepOver();
}

void BareGdbStepOverIn(benchmark::State& state, const TProgram& program, uint32_t loopLine) {
    TBareStepper gdb(program, loopLine);
    for (auto _ : state)
        gdb.StepOver();
}

/// The kernel's step and bare gdb's in turn, one of each at a time over the same program, so that a load that comes
/// and goes slows both alike: "vs_bare_gdb" is the kernel's median step over bare gdb's.
void KernelStepOverAgainstBareGdbIn(benchmark::State& state, const TProgram& program, uint32_t loopLine) {
    TKernelStepper kernel(program, loopLine);
    TBareStepper gdb(program, loopLine);
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        ours.push_back(bench::MillisecondsOf([&] { kernel.StepOver(); }));
        theirs.push_back(bench::MillisecondsOf([&] { gdb.StepOver(); }));
        state.SetIterationTime(ours.back() / 1000);
    }
    state.counters["kernel_median_ms"] = bench::Median(ours);
    state.counters["bare_gdb_median_ms"] = bench::Median(theirs);
    state.counters["vs_bare_gdb"] = bench::Median(ours) / bench::Median(theirs);
}

/// A hint on a value at a stop in a form's handler: its text, and the walk that gives the hint its expand button, read
/// as the editor asks for them. The program runs on to the breakpoint again before each round, so that each round
/// reads at a new stop; "commands" counts what each hint sent gdb, each a round trip, as gdb reads its input a byte
/// at a time and answers each command in turn.
///
/// Last measured (release, 15 cores under a load of 4 to 5, three interleaved rounds of the kernel before and after,
/// with a step over and bare gdb's beside them), a hint's time and commands: before, when each field's type was asked
/// alone, gdb told to read in C and back around each question, and the walk read the value that the hint had just
/// read, Self 24.7 to 25.9 ms and 172 commands, Sender 4.3 to 4.8 ms and 34, a field of Self (a button) 20.7 to
/// 21.6 ms and 136; after, with the fields' types read a class at a time and what gdb told kept for the stop, Self
/// 5.1 to 5.8 ms and 29, Sender 2.1 to 2.3 ms and 17, the field 4.0 to 4.3 ms and 20. A step over stayed 0.27 to
/// 0.32 ms against bare gdb's 0.20 to 0.21 ms.
void KernelHoverInAHandler(benchmark::State& state, std::string_view expr) {
    Handler();
    TCountedGdb gdb;
    auto session = CreateKernelSession(KernelClassId(""));
    auto counter = New<TCounter>();
    counter->File = Handler().SourceName;
    counter->Line = HandlerLine;
    session->RegisterClient(counter, 1);
    auto proc = StartToBreakpoint(*session, counter, false, Handler());
    Ref<IVornThread> thread;
    proc->GetThread(counter->Thread, thread);
    size_t commands = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int stops = counter->Stops;
        proc->Run();
        WaitUntil(*session, *counter, [&] { return counter->Stops > stops; });
        const size_t before = gdb.CommandsSent();
        state.ResumeTiming();
        TEvalResultInfo result;
        thread->Evaluate(expr, {}, TSideEffects::None, {}, result);
        Ref<IVornInspect> inspect;
        if (IsDeferred(thread->Inspect(expr, {}, inspect))) {
            const int completions = counter->Completions;
            WaitUntil(*session, *counter, [&] { return counter->Completions > completions; });
        }
        if (result.ReturnCode != 0 || !inspect || inspect->GetError())
            state.SkipWithError(("The hint on " + std::string(expr) + " failed: " + result.Result).c_str());
        state.PauseTiming();
        commands += gdb.CommandsSent() - before;
        state.ResumeTiming();
    }
    state.counters["commands"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kAvgIterations);
    proc->Terminate(-1);
    WaitUntil(*session, *counter, [&] { return counter->Deleted; });
    session->EndSession();
}

/// Last measured (release, 15 cores under a load of 14, three rounds, bare gdb's step beside each, the build from
/// before the Call Stack read open arrays without waiting in turn): 0.41 to 0.53 ms against bare gdb's 0.26 to 0.32 ms;
/// that build's 0.44 to 0.51 ms against 0.32 ms. Reading open arrays and threads' places without waiting costs a step
/// nothing.
///
/// Last measured (release, 15 cores under a load of 14, three rounds, the kernel of before and after in turn, bare
/// gdb's step beside each), now that a step which no breakpoint can cut short sends gdb its command alone, where each
/// stop asked gdb how deep the thread stood (two commands a step, counted through gdb's input, now one): 0.38 to
/// 0.41 ms against bare gdb's 0.30 to 0.36 ms, 1.12 to 1.27 times; before, 0.39 to 0.43 ms against 0.28 to 0.37 ms,
/// 1.13 to 1.41 times. Bare gdb, asked the depth before each step, took 0.05 to 0.08 ms more a step (a load of 30).
void KernelStepOver(benchmark::State& state) {
    KernelStepOverIn(state, Stepper(), LoopLine);
}

void BareGdbStepOver(benchmark::State& state) {
    BareGdbStepOverIn(state, Stepper(), LoopLine);
}

/// A step while a worker thread sleeps beside the stepping one: the stop asks gdb nothing of the worker, whose place is
/// asked for only when a window shows it.
/// Last measured (release, 15 cores under a load of 28 to 29, three rounds, bare gdb's step beside each): 0.68 to 0.91
/// ms against bare gdb's 0.48 to 0.70 ms (the plain loop's step beside it 0.54 to 0.60 ms against 0.34 to 0.49 ms).
/// Reading every thread's place with each stop, in one list of the threads, cost 0.97 to 1.27 ms against 0.69 to 0.80
/// ms without it, interleaved in one run under a load of 37.
void KernelStepOverBesideAWorker(benchmark::State& state) {
    KernelStepOverIn(state, Paired(), PairedLoopLine);
}

void BareGdbStepOverBesideAWorker(benchmark::State& state) {
    BareGdbStepOverIn(state, Paired(), PairedLoopLine);
}

/// Last measured (release, 15 cores under a load of 14, three rounds, the kernel of before and after in turn, 400
/// steps of each in turn with bare gdb's): 1.30, 1.40 and 1.40 times bare gdb at the median, the kernel's step 0.42 to
/// 0.44 ms against 0.31 to 0.33 ms; before, 1.34 to 1.36 times, 0.40 to 0.43 ms against 0.30 to 0.32 ms. Here the
/// depth that the stop asked for was answered during bare gdb's step, off the next step's way, so the two builds are
/// not told apart: 1.2 times is missed by 0.1 to 0.2. Timed inside the kernel (medians of 400 steps): from the step's
/// command sent to the stop's line read 324 us, longer than bare gdb's whole step, 294 us, in the same run; the
/// hand-off from gdb's reader to the main thread 24 us; the stop read until it is told 6 us. In perf the kernel's own
/// code takes under 1 % of the samples: what lies over bare gdb is gdb's answer reaching a second thread, and gdb's
/// own step. A step that did not wake the main thread for gdb's answer that the program runs, only for its stop, was
/// not faster (1.25 to 1.33 times against 1.31 to 1.36).
void KernelStepOverAgainstBareGdb(benchmark::State& state) {
    KernelStepOverAgainstBareGdbIn(state, Stepper(), LoopLine);
}

/// Last measured (release, 15 cores under a load of 14, three rounds as above): 1.18 to 1.25 times bare gdb at the
/// median, the kernel's step 0.56 to 0.65 ms against 0.47 to 0.52 ms; before, 1.28 to 1.32 times.
void KernelStepOverBesideAWorkerAgainstBareGdb(benchmark::State& state) {
    KernelStepOverAgainstBareGdbIn(state, Paired(), PairedLoopLine);
}

BENCHMARK_CAPTURE(KernelHoverInAHandler, Self, "Self")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(KernelHoverInAHandler, Sender, "Sender")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(KernelHoverInAHandler, AField, "Button1")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_ALONE(KernelRunToFirstBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_ALONE(BareGdbRunToFirstBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_ALONE(KernelStepOver)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_ALONE(BareGdbStepOver)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_ALONE(KernelStepOverBesideAWorker)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_ALONE(BareGdbStepOverBesideAWorker)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_ALONE(KernelStepOverAgainstBareGdb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK_ALONE(KernelStepOverBesideAWorkerAgainstBareGdb)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

}  // namespace
}  // namespace vorn
