#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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
    /// With units, the units' sources in that folder are copied beside the program's and compiled with it.
    TProgram(std::string_view name, std::string_view source, std::string params = {}, const std::string& units = {})
        : SourceName(Folder / (std::string(name) + ".pas")),
          Program(Folder / std::string(name)),
          Params(std::move(params)) {
        WriteFile(SourceName, source);
        if (!units.empty())
            for (const auto& entry : std::filesystem::directory_iterator(units))
                std::filesystem::copy_file(entry.path(), Folder / entry.path().filename().string());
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

/// The loop's program under another heading, with what `opening` holds in place of the line that opens its body.
std::string VariedSource(std::string_view heading, std::string_view opening) {
    std::string source(Source);
    source.replace(0, source.find('\n'), heading);
    source.replace(source.find("\nbegin\n"), 7, opening);
    return source;
}

/// The same loop in a program whose worker thread sleeps beside it, four lines further down.
std::string PairedSource() {
    return VariedSource("program paired;\n{$mode objfpc}\nuses cthreads, classes, sysutils;",
                        "\nfunction Work(Data: Pointer): PtrInt; begin while True do Sleep(10); Result := 0; end;\n"
                        "begin\n  BeginThread(@Work);\n");
}
constexpr uint32_t PairedLoopLine = LoopLine + 4;

TProgram& Paired() {
    static TProgram paired("paired", PairedSource());
    return paired;
}

/// The same loop in a program that raises and handles an exception once before it, three lines further down.
std::string UnwoundSource() {
    return VariedSource("program unwound;\n{$mode objfpc}\nuses sysutils;",
                        "\nbegin\n  try raise Exception.Create('once'); except Inc(Counter); end;\n");
}
constexpr uint32_t UnwoundLoopLine = LoopLine + 3;

TProgram& Unwound() {
    static TProgram unwound("unwound", UnwoundSource());
    return unwound;
}

/// The same loop inside a routine that the main program calls, one line further down: most of a user's steps are in
/// routines, where a step over may need how deep it begins, as the routine may recur.
std::string InRoutineSource() {
    std::string source = VariedSource("program inroutine;", "\nprocedure Loop;\nbegin\n");
    source.replace(source.rfind("end."), 4, "end;\nbegin\n  Loop;\nend.");
    return source;
}
constexpr uint32_t InRoutineLoopLine = LoopLine + 1;

TProgram& InRoutine() {
    static TProgram inRoutine("inroutine", InRoutineSource());
    return inRoutine;
}

/// A form's handler, as a program with forms has one: the form and the button that sent the event are objects of
/// classes with ancestors, fields of every kind and properties. It is the tests' program, told to click on forever.
constexpr uint32_t HandlerLine = 41;

TProgram& Handler() {
    static TProgram handler("handler", ReadFile(LINTERA_SOURCE_DIR "/tests/debug-kernel/handler.pas"), "forever");
    return handler;
}

/// A program of 93 units and some 130,000 lines in one folder, each unit a class of 40 fields and 80 methods whose
/// statements use the fields in the program's own ways, stopped in its main file, which only uses them.
constexpr uint32_t BesideLine = 7;

TProgram& Beside() {
    static TProgram beside = [] {
        constexpr int Units = 93;
        TTempDirectory sources;
        std::string uses;
        for (int unit = 0; unit < Units; ++unit) {
            std::string text =
                Format("unit Unit%d;\n{$mode objfpc}\ninterface\n\ntype\n  TForm%d = class\n", unit, unit);
            for (int field = 0; field < 20; ++field)
                text += Format("    Button%d, Edit%d: TObject;\n", field, field);
            for (int method = 0; method < 80; ++method)
                text += Format("    procedure Button%dClick(Sender: TObject);\n", method);
            text += "  end;\n\nimplementation\n\n";
            for (int method = 0; method < 80; ++method) {
                text += Format("procedure TForm%d.Button%dClick(Sender: TObject);\nvar\n  i, Count: Integer;\nbegin\n",
                               unit, method);
                for (int line = 0; line < 11; ++line)
                    text += Format("  i := Count * %d; if button%d = nil then edit%d := Sender; { a note }\n", line,
                                   line, line);
                text += "end;\n\n";
            }
            WriteFile(JoinPath(sources.Path(), Format("unit%d.pas", unit)), text + "end.\n");
            uses += Format("%sUnit%d", unit ? ", " : "", unit);
        }
        return TProgram(
            "beside",
            Format("program beside;\n{$mode objfpc}\nuses %s;\nvar F: TForm0;\nbegin\n  F := TForm0.Create;\n"
                   "  with F do button1 := nil;\n  WriteLn('beside');\nend.\n",
                   uses),
            {}, sources.Path());
    }();
    return beside;
}

/// gdb as a user would drive it by hand: one command, then its output until the line that says it is done. With a
/// reader, a thread of its own reads gdb's output and wakes the one that waits, as the kernel's link does.
class TBareGdb {
public:
    explicit TBareGdb(const TStrings& startup = {}, bool reader = false)
        : FChild({.Arguments = Arguments(startup), .PipeInput = true}) {
        if (reader)
            FReader = std::thread([this] {
                while (auto chunk = FChild.Read()) {
                    std::lock_guard lock(FRead);
                    FBuffer += *chunk;
                    FArrived.Set();
                }
                std::lock_guard lock(FRead);
                FEnded = true;
                FArrived.Set();
            });
    }
    ~TBareGdb() {
        FChild.Kill();
        if (FReader.joinable())
            FReader.join();
    }

    void Send(std::string_view command) { FChild.Write(std::string(command) + "\n"); }
    void WaitFor(std::string_view text) {
        std::unique_lock lock(FRead);
        while (FBuffer.find(text) == std::string::npos) {
            if (FReader.joinable()) {
                if (FEnded)
                    throw std::runtime_error("gdb ended");
                FArrived.Reset();
                lock.unlock();
                FArrived.Wait();
                lock.lock();
                continue;
            }
            auto chunk = FChild.Read();
            if (!chunk)
                throw std::runtime_error("gdb ended");
            FBuffer += *chunk;
        }
        FBuffer.erase(0, FBuffer.find(text) + text.size());
    }

private:
    static TStrings Arguments(const TStrings& startup) {
        TStrings arguments = {GdbProgram(), "-nx", "-q", "--interpreter=mi3"};
        for (const std::string& command :
             startup.empty() ? TStrings{"set auto-load off", "set debuginfod enabled off"} : startup) {
            arguments.push_back("-iex");
            arguments.push_back(command);
        }
        return arguments;
    }

    TChildProcess FChild;
    std::mutex FRead;
    std::string FBuffer;
    TSignal FArrived;
    bool FEnded = false;
    std::thread FReader;
};

/// The engine's side, as little as the measurement needs.
class TCounter : public ISessionClient, public IProcClient, public IThreadClient, public ISrcBkPtClient {
public:
    void ApiComplete(TErrInfo&) override { ++Completions; }
    Ref<IProcClient> ProcSpawn(const Ref<IVornProc>&) override { return nullptr; }
    void ProcObjectDeleted(const Ref<IVornProc>&) override { Deleted = true; }
    void HostDisconnected(THostId) override {}
    void EventsPending() override {
        ++Wakes;
        Pending.Set();
    }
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
    bool Ntfy1stChanceException(const TExceptionInfo&) override { return StopOnExceptions; }
    TBkptAction WhenOccurs(const TProcAddr&, const Ref<IVornThread>&) override { return TBkptAction::Stop; }
    void OnVerified(bool, bool) override {}
    std::string GetFn() override { return File; }
    uint32_t GetLn() override { return Line; }

    std::string File = Stepper().SourceName;
    uint32_t Line = LoopLine + 1;
    TSignal Pending;
    /// How often the kernel told that it has something for the engine's thread, each a wake of that thread.
    std::atomic<int> Wakes = 0;
    int Completions = 0;
    uint32_t Thread = 0;
    int Stops = 0;
    bool Deleted = false;
    bool StopOnExceptions = true;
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
    TKernelStepper(const TProgram& program, uint32_t loopLine, bool stopOnExceptions = true)
        : FSession(CreateKernelSession(KernelClassId(""))), FCounter(New<TCounter>()) {
        FCounter->File = program.SourceName;
        FCounter->Line = loopLine + 1;
        FCounter->StopOnExceptions = stopOnExceptions;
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
    int Wakes() const { return FCounter->Wakes; }

private:
    Ref<IVornSession> FSession;
    Ref<TCounter> FCounter;
    Ref<IVornProc> FProc;
    Ref<IVornThread> FThread;
};

/// Bare gdb stopped in the same loop, the breakpoint gone, stepping over a line at a time.
/// With a setting, gdb is started and set up with what it adds (its start-up commands, the commands before the run,
/// the step's command), as one of the kernel's settings at a time is weighed.
struct TBareSetting {
    std::string Name;
    TStrings Startup;
    TStrings BeforeRun;
    std::string Step = "-exec-next";
    bool Reader = false;
};

class TBareStepper {
public:
    TBareStepper(const TProgram& program, uint32_t loopLine, const TBareSetting& setting = {})
        : FGdb(setting.Startup, setting.Reader), FStep(setting.Step) {
        FGdb.Send("-file-exec-and-symbols " + program.Program);
        for (const std::string& command : setting.BeforeRun)
            FGdb.Send(command);
        FGdb.Send(Format("-break-insert %s:%d", ExtractFileName(program.SourceName), loopLine + 1));
        FGdb.Send("-exec-run");
        FGdb.WaitFor("*stopped,reason=\"breakpoint-hit\"");
        FGdb.Send(Format("-break-delete %d", BreakpointsBefore(setting) + 1));
    }
    ~TBareStepper() { FGdb.Send("kill"); }

    void StepOver() {
        FGdb.Send(FStep);
        FGdb.WaitFor("*stopped,reason=\"end-stepping-range\"");
    }

private:
    static int BreakpointsBefore(const TBareSetting& setting) {
        return static_cast<int>(std::ranges::count_if(setting.BeforeRun, [](const std::string& command) {
            return command.starts_with("-break-insert") || command.find("catch ") != std::string::npos;
        }));
    }

    TBareGdb FGdb;
    std::string FStep;
};

void KernelStepOverIn(benchmark::State& state, const TProgram& program, uint32_t loopLine) {
    TKernelStepper kernel(program, loopLine);
    const int wakes = kernel.Wakes();
    for (auto _ : state)
        kernel.StepOver();
    state.counters["wakes"] =
        benchmark::Counter(static_cast<double>(kernel.Wakes() - wakes), benchmark::Counter::kAvgIterations);
}

void BareGdbStepOverIn(benchmark::State& state, const TProgram& program, uint32_t loopLine) {
    TBareStepper gdb(program, loopLine);
    for (auto _ : state)
        gdb.StepOver();
}

/// How many gdbs each side of a figure taken in turn steps with. Each gdb stays on the processor that it first ran on,
/// and over one run's gdbs the same step took from 75 to 148 us of gdb's work: with one gdb a side, a run's figure
/// moved by up to a third with where the sides' gdbs happened to sit.
constexpr size_t GdbsPerSide = 4;

/// The steppers of one side of a figure taken in turn, each started alike.
template <typename TStepper>
using TSide = std::vector<std::unique_ptr<TStepper>>;

template <typename TStepper, typename... TArgs>
TSide<TStepper> SideOf(const TArgs&... args) {
    TSide<TStepper> side;
    for (size_t i = 0; i < GdbsPerSide; ++i)
        side.push_back(std::make_unique<TStepper>(args...));
    return side;
}

/// The kernel's step and bare gdb's in turn, one of each at a time over the same program, so that a load that comes
/// and goes slows both alike: "vs_bare_gdb" is the kernel's median step over bare gdb's. Each side has several gdbs,
/// which take the run's steps in as many stretches, one after the other, the gdbs of a stretch stepping in turn: so
/// the figure shares out the places where the gdbs sit, and each gdb steps as often as a single one would, the others
/// standing still meanwhile (in turn one step each, every gdb slept longer between its steps, and every step, the
/// kernel's and bare gdb's alike, took a tenth of a millisecond more). With a reader, bare gdb read by a thread of its
/// own and set up as the kernel sets it up steps in the same turns: "vs_bare_gdb_read" is the kernel's median step
/// over that one's.
template <typename TStepper>
void StepsInTurn(benchmark::State& state, TSide<TStepper>& ours, TSide<TBareStepper>& bare, const std::string& oursName,
                 TSide<TBareStepper>* read = nullptr) {
    std::vector<double> timed, bareTimed, readTimed;
    const auto steps = static_cast<size_t>(state.max_iterations);
    for (auto _ : state) {
        const size_t at = std::min(timed.size() * GdbsPerSide / steps, GdbsPerSide - 1);
        timed.push_back(bench::MillisecondsOf([&] { ours[at]->StepOver(); }));
        bareTimed.push_back(bench::MillisecondsOf([&] { bare[at]->StepOver(); }));
        if (read)
            readTimed.push_back(bench::MillisecondsOf([&] { (*read)[at]->StepOver(); }));
        state.SetIterationTime(timed.back() / 1000);
    }
    state.counters[oursName + "_median_ms"] = bench::Median(timed);
    state.counters["bare_gdb_median_ms"] = bench::Median(bareTimed);
    state.counters["vs_bare_gdb"] = bench::Median(timed) / bench::Median(bareTimed);
    if (read) {
        state.counters["bare_gdb_read_median_ms"] = bench::Median(readTimed);
        state.counters["vs_bare_gdb_read"] = bench::Median(timed) / bench::Median(readTimed);
    }
}

void KernelStepOverAgainstBareGdbIn(benchmark::State& state, const TProgram& program, uint32_t loopLine,
                                    const TBareSetting* read = nullptr) {
    auto kernel = SideOf<TKernelStepper>(program, loopLine);
    auto gdb = SideOf<TBareStepper>(program, loopLine);
    TSide<TBareStepper> readGdb;
    if (read)
        readGdb = SideOf<TBareStepper>(program, loopLine, *read);
    StepsInTurn(state, kernel, gdb, "kernel", read ? &readGdb : nullptr);
}

/// Bare gdb's ways of being set up: none, then each of the kernel's settings alone, then all of them read by a thread
/// of its own ("all", the last).
const std::vector<TBareSetting>& BareSettings();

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
/// "wakes" counts how often a step told the engine's thread that the kernel has something for it: 2.8 to 3.0 when each
/// line of gdb's was told as it came, 1.0 now that gdb's answer that the program runs waits for the stop that follows.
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
///
/// Last measured (release, 15 cores under a load of 23 to 25, seven rounds, beside the settings weighed one at a time
/// below): 1.22 to 1.33 times bare gdb at the median, the kernel's step 0.38 to 0.42 ms against 0.31 to 0.33 ms; bare
/// gdb with every one of the kernel's settings and a reader thread 1.07 to 1.23 times. Between the two steps of a pair
/// the order alone moves the figure by up to 0.09. 1.2 times is still missed: the settings cost nothing
/// measurable, and what lies over bare gdb is the hand-off of gdb's output from the link's reader to the main thread.
///
/// Again on 2027-01-04 (release; 15 cores under a load of 10 to 11; three rounds): 1.22, 1.27 and 1.29 times bare gdb
/// at the median, the kernel's step 0.30 to 0.31 ms against 0.24 to 0.25 ms; under a load of 20 to 23, 1.19 and 1.28
/// times. Counted through gdb's input over 200 steps, each step sends gdb one command, its `-exec-next`, and nothing
/// else: no command is left to cut or to batch, and the windows' reading after a stop is what the window's step bench
/// weighs.
///
/// Again on 2027-01-04 (release; 15 cores under a load of 7.7 to 12.5; nine rounds in three runs): 1.22 to 1.36 times
/// bare gdb at the median, the kernel's step 0.31 to 0.43 ms against 0.24 to 0.33 ms; 1.22 to 1.29 under a load below
/// 9, 1.31 to 1.36 above 11. Sampled over 200 steps, the kernel's own code on the main thread and on gdb's reader took
/// 0.8 % of the samples, gdb itself more than half; the main thread wakes 3.3 times a step (gdb's answer that the
/// program runs, its record of the run and the stop). What lies over bare gdb is still the hand-off from the reader to
/// the main thread.
///
/// Again on 2027-01-04 (release; 15 cores; the build before and after in turn, each round this bench, the plain step's
/// count of wakes and bare gdb with every setting and a reader thread). The reader woken once for all the lines of a
/// chunk that it reads (tried, and dropped): 2.76 to 2.97 wakes a step where 2.86 to 3.02, as gdb's lines mostly come
/// one to a read, and 1.32 to 1.45 times bare gdb against 1.18 to 1.39 before, nine rounds under a load of 16 to 19.
/// gdb's answer that the program runs and its record of the run held until what follows them, or 5 ms (kept): 1.0
/// wakes a step; three rounds under a load of 29 to 30, 1.23 to 1.27 times bare gdb at the median, the kernel's step
/// 0.395 to 0.407 ms against 0.310 to 0.331 ms, where the build before stood at 1.32 to 1.36 times, 0.434 to
/// 0.493 ms against 0.318 to 0.373 ms, and bare gdb with every setting and a reader thread at 1.14 to 1.25 times; held
/// with no time limit, five rounds under a load of 37 to 38, 1.22 to 1.28 times against 1.30 to 1.39 before (and one
/// round at 1.04, where bare gdb's own median was 0.41 ms), that peer 1.14 to 1.22 times. A step beside a worker
/// thread is not told apart (1.16 to 1.28 times against 1.12 to 1.28). Under a load of 14 to 15, nine rounds in turn
/// with the build before: 1.22 to 1.33 times, 1.27 the median of the rounds, against 1.23 to 1.38 and 1.33; the fewer
/// wakes count for more the busier the processors are. The kernel's step now lies 0.02 to 0.1 over bare gdb read by a
/// thread of its own; 1.2 times is missed by what one hand-off from the reader costs.
///
/// Again on 2027-01-04 (release; 15 cores under a load of 4.2 to 4.4; nine rounds in three runs, bare gdb with every
/// setting and a reader thread now stepping in the same turns as "bare_gdb_read"): 0.96 to 1.27 times bare gdb at the
/// median, 1.23 the median of the rounds, the kernel's step 0.313 to 0.359 ms against 0.247 to 0.332 ms; 0.95 to 1.14
/// times that peer, 1.09 the median of the rounds (0.289 to 0.336 ms). Timed inside the kernel (medians of 400 steps,
/// three rounds under a load of 6): the step's command written 1.9 to 2.6 us after the step is asked; gdb's stop read
/// by the reader 272 to 282 us after the command, longer than plain bare gdb's whole step (238 to 258 us); the stop's
/// line parsed and queued and the engine's thread told 2.2 to 3.2 us after it was read, and that thread running
/// 16 to 20 us after that. The peer's reader wakes its waiter in 8 to 10 us, as it has woken it for gdb's answer that
/// the program runs and its record of the run a moment before; woken for the stop alone, 10 to 18 us, and its step no
/// faster or slower. What lies over bare gdb is thus a wake of a thread that has slept through gdb's step, 16 to
/// 20 us, and gdb's own step under the kernel's settings, the reader's wake included, 20 to 35 us longer than bare
/// gdb's; the kernel's own code on the step's way takes 5 us. Tried, and not kept: the thread that tells the stop
/// reading gdb's output itself, woken by gdb's pipe without a reader between (the reader kept still once the program
/// had stopped at its breakpoint); nine rounds in turn with the build as it stands, under a load of 6.8 to 6.9: 1.10
/// to 1.34 times bare gdb, 1.17 the median of the rounds, the kernel's step 0.285 to 0.327 ms, and 0.91 to 1.18 times
/// the peer with a reader thread, 1.00 the median; as it stands, 1.04 to 1.29 times, 1.24 the median, 0.309 to
/// 0.348 ms, and 1.07 to 1.14 times that peer, 1.11 the median. Reading where the stop is told meets 1.2 times; it
/// needs the engine to watch gdb's output on its own event loop and to read it there without blocking, while the
/// commands that wait for their answers on other threads are read for by the link's reader.
///
/// Again on 2027-01-04 (release; 15 cores; each build of a pair in turn, run by run; the figures in the bench folder's
/// README): as it stands 1.20, 1.23 and 1.32 times bare gdb under a load of 11 to 12, 1.12 to 1.23 under 14 (the
/// kernel's step 0.25 to 0.31 ms against 0.22 to 0.25 ms), 1.02 to 1.12 times the peer with a reader thread. The
/// kernel's settings weighed in the kernel itself, one at a time: without its settings before the run 1.24 to 1.27
/// times where it stood at 1.19 to 1.24, without the breakpoint on fpc's raise routine 1.18 to 1.22; with breakpoints
/// kept in the program while it stands 1.26 at the median of six runs, without displaced steps 1.28, where it stood
/// at 1.29. No setting makes gdb's step slower, and the step sends gdb nothing but its command. Tried, and not kept:
/// gdb's reader kept awake for the first millisecond after each run, yielding meanwhile, so that only the engine's
/// thread wakes for the stop: 1.16 at the median of 16 runs under a load of 7 to 10 against 1.28, but 1.34 against
/// 1.30 under 12 to 14 and 1.43 against 1.29 under 14 to 16 (not yielding, 1.30; asleep again once a yield gave the
/// processor away, 1.52 against 1.23 under 21 to 24). 1.2 times is met in some runs and missed in most; what is left
/// is the wake of a second thread, which goes only once the engine's thread waits on gdb's output on its own event
/// loop.
void KernelStepOverAgainstBareGdb(benchmark::State& state) {
    KernelStepOverAgainstBareGdbIn(state, Stepper(), LoopLine, &BareSettings().back());
}

/// A step over a line of a routine, not of the main program, beside bare gdb's in turn; the main program's step above
/// is its neighbour in the same run. A step over in a routine needs how deep it begins, as the routine may recur.
///
/// Last measured (release, 15 cores under a load of 33 to 34; three rounds of three builds in turn, each round this
/// bench and the main program's step above): with the depth asked as the step began, before its command, 1.52 to 1.60
/// times bare gdb at the median, the kernel's step 0.50 to 0.54 ms against 0.33 to 0.35 ms, where the main program's
/// step stood at 1.19 to 1.28 times; with the depth asked as each stop in a routine is told (kept), 1.00 to 1.08
/// times, 0.42 to 0.51 ms against 0.42 to 0.48 ms, the main program's step 1.17 to 1.27 times; with the depth not
/// asked at all, as before recursion was weighed, 1.20 to 1.25 times, 0.40 to 0.47 ms against 0.33 to 0.39 ms, the
/// main program's step 1.24 to 1.34 times. Asked at the stop, gdb answers while bare gdb steps beside it, which slows
/// bare gdb's step: the kernel's own step is what it takes where nothing is asked, and the question is answered while
/// the user looks at the stop. Two runs more under a load of 28, each build beside the one that asks nothing: as the
/// step began 1.59 to 1.61 times against 1.25 to 1.31, at the stop 1.03 to 1.11 against 1.23 to 1.29.
void KernelStepOverInARoutineAgainstBareGdb(benchmark::State& state) {
    KernelStepOverAgainstBareGdbIn(state, InRoutine(), InRoutineLoopLine);
}

/// The kernel's settings of gdb, each added alone to bare gdb's, then all of them, as the kernel's start sends them.
const TStrings KernelStartup = [] {
    TStrings startup = GdbStartupCommands();
    startup.push_back("set index-cache enabled on");
    return startup;
}();
const TStrings KernelSettings = {
    "-gdb-set mi-async on",           "-gdb-set startup-with-shell on",  "-gdb-set disassembly-flavor intel",
    "-gdb-set breakpoint pending on", "-gdb-set print object on",        "-gdb-set can-use-hw-watchpoints 0",
    "-gdb-set unwindonsignal on",     "-inferior-tty-set /dev/null",     "-gdb-set may-call-functions off",
    "-gdb-set language pascal",       "-break-insert fpc_raiseexception"};

const std::vector<TBareSetting>& BareSettings() {
    static const std::vector<TBareSetting> settings = [] {
        std::vector<TBareSetting> all = {{.Name = "none"},
                                         {.Name = "start-up commands", .Startup = KernelStartup},
                                         {.Name = "--thread 1", .Step = "-exec-next --thread 1"}};
        for (const std::string& command : KernelSettings)
            all.push_back({.Name = command, .BeforeRun = {command}});
        all.push_back({.Name = "every setting",
                       .Startup = KernelStartup,
                       .BeforeRun = KernelSettings,
                       .Step = "-exec-next --thread 1"});
        all.push_back({.Name = "a reader thread", .Reader = true});
        all.push_back({.Name = "mi-async on, a reader thread", .BeforeRun = {KernelSettings[0]}, .Reader = true});
        all.push_back({.Name = "every setting but mi-async, a reader thread",
                       .Startup = KernelStartup,
                       .BeforeRun = TStrings(KernelSettings.begin() + 1, KernelSettings.end()),
                       .Step = "-exec-next --thread 1",
                       .Reader = true});
        all.push_back({.Name = "all",
                       .Startup = KernelStartup,
                       .BeforeRun = KernelSettings,
                       .Step = "-exec-next --thread 1",
                       .Reader = true});
        return all;
    }();
    return settings;
}

/// Bare gdb's step with one of the kernel's settings against plain bare gdb's, in turn: "vs_bare_gdb" is the set
/// one's median step over the plain one's.
///
/// Last measured (release, 15 cores under a load of 23 to 25, three rounds of each, 300 steps of each in turn with
/// plain bare gdb's): with no setting at all 0.91 to 1.05 times, which the pair's order alone gives; with each of the
/// kernel's settings alone (its start-up commands and index cache, `--thread` on the step, mi-async,
/// startup-with-shell, the disassembly's flavour, pending breakpoints, print object, no hardware watchpoints, unwinding
/// on a signal, the program's terminal on /dev/null, no calls of functions, Pascal, the breakpoint on fpc's raise
/// routine) 0.71 to 1.13 times, none of them above the pair's own spread; with every one of them 0.96 to 1.09 times.
/// gdb does not step slower under the kernel's settings, and none is taken out. What the kernel's link adds is a second
/// thread: gdb's output read by a thread of its own that wakes the waiting one, as the kernel's reader wakes the main
/// thread, 0.93 to 1.14 times, mostly 1.04 to 1.14 (up to 0.05 ms a step); with mi-async too 0.94 to 1.14, with every
/// other setting too 1.03 to 1.26, with every setting too 1.07 to 1.23 times, where the kernel's own step stood at 1.22
/// to 1.33 times in the same run. The kernel writes each command in one write and its reader waits on gdb's output
/// without a poll interval; the main thread, which never waits for gdb, is told of its output by the reader, and that
/// wake stays. Two rounds more under a load of 19: none 1.00 to 1.02 times, every setting 1.04 to 1.11, a reader
/// thread 1.16 to 1.18, all 1.14 to 1.32, the kernel's step 1.30 to 1.38.
void BareGdbStepOverWithAKernelSetting(benchmark::State& state) {
    const TBareSetting& setting = BareSettings()[static_cast<size_t>(state.range(0))];
    state.SetLabel(setting.Name);
    auto set = SideOf<TBareStepper>(Stepper(), LoopLine, setting);
    auto plain = SideOf<TBareStepper>(Stepper(), LoopLine);
    StepsInTurn(state, set, plain, "set");
}

/// Last measured (release, 15 cores under a load of 14, three rounds as above): 1.18 to 1.25 times bare gdb at the
/// median, the kernel's step 0.56 to 0.65 ms against 0.47 to 0.52 ms; before, 1.28 to 1.32 times.
void KernelStepOverBesideAWorkerAgainstBareGdb(benchmark::State& state) {
    KernelStepOverAgainstBareGdbIn(state, Paired(), PairedLoopLine);
}

/// A step in a program that has raised an exception, which the engine let pass: a step from then on needs how deep it
/// begins, as an exception may unwind it, and each stop asks as it is told. Bare gdb asked the same before each of its
/// steps is its peer, beside plain bare gdb's.
///
/// Last measured (release, 15 cores under a load of 11.5 to 12, three rounds, the kernel that asks as the stop is told
/// and one that asked only as a step began, in turn): asked at the stop, 1.31 times plain bare gdb in each round, the
/// kernel's step 0.43 to 0.44 ms against 0.32 to 0.34 ms, and 0.92 to 1.02 times bare gdb asked the depth before each
/// step (0.42 to 0.48 ms); asked as the step began, 1.54 times in each round, 0.49 to 0.53 ms, and 1.24 to 1.29 times
/// bare gdb with the depth. The depth asked as the stop is told is answered while the user looks at the stop (here
/// during bare gdb's steps), off the next step's way; asked as the step begins it lies on that way, some 0.07 ms of
/// gdb's a step, and the plain loop's step in the same runs was 1.31 to 1.36 times: so the stop keeps asking. Under a
/// load of 12.5: 1.27, 1.30 and 1.28 times plain bare gdb, 0.32 to 0.33 ms against 0.25 to 0.26 ms, and 0.99 to 1.06
/// times bare gdb with the depth. Cutting the depth itself needs a step's own frame known some other way than by gdb's
/// count of frames, which a routine that calls itself still needs.
void KernelStepOverAfterAnExceptionPassedAgainstBareGdb(benchmark::State& state) {
    TKernelStepper kernel(Unwound(), UnwoundLoopLine, false);
    TBareStepper gdb(Unwound(), UnwoundLoopLine, {.Step = "-stack-info-depth --thread 1\n-exec-next --thread 1"});
    TBareStepper plain(Unwound(), UnwoundLoopLine);
    std::vector<double> timed, bareTimed, plainTimed;
    for (auto _ : state) {
        timed.push_back(bench::MillisecondsOf([&] { kernel.StepOver(); }));
        bareTimed.push_back(bench::MillisecondsOf([&] { gdb.StepOver(); }));
        plainTimed.push_back(bench::MillisecondsOf([&] { plain.StepOver(); }));
        state.SetIterationTime(timed.back() / 1000);
    }
    state.counters["kernel_median_ms"] = bench::Median(timed);
    state.counters["bare_gdb_with_depth_median_ms"] = bench::Median(bareTimed);
    state.counters["bare_gdb_median_ms"] = bench::Median(plainTimed);
    state.counters["vs_bare_gdb_with_depth"] = bench::Median(timed) / bench::Median(bareTimed);
    state.counters["vs_bare_gdb"] = bench::Median(timed) / bench::Median(plainTimed);
}

/// gdb prints 10 MB that no command asked for, 140,000 lines of 71 bytes, as a long listing or a program's output that
/// reaches gdb's console does; whoever serves the link takes what has come each time that it is told, as the IDE's
/// main thread does, and lets it go. The figure is the whole stream; the counters give the longest turn of whoever
/// serves the link, and how many turns and records it took.
/// Last measured (release, 15 processors under a load of 11 to 14, three runs of three streams each, the reader of
/// before and after in turn): the longest turn 0.03 to 0.05 ms, in 396 to 431 turns of a record each, the stream
/// 4.3 to 4.7 s; before, with a record and a read for each line and whoever served the link told of each line that
/// found the queue empty, the longest turn 3.1 to 5.2 ms in 96,000 to 126,000 turns of 140,001 records, 0.69 to
/// 0.75 s of the serving thread's processor time against 6 ms, the stream 6.4 to 7.2 s.
void LinkConsoleStreamOf10MB(benchmark::State& state) {
    constexpr int Lines = 140000;
    double longest = 0;
    size_t turns = 0, records = 0, bytes = 0;
    for (auto _ : state) {
        std::mutex lock;
        std::condition_variable told;
        bool pending = false;
        TGdbLink gdb([&] {
            const std::lock_guard guard(lock);
            pending = true;
            told.notify_all();
        });
        if (!gdb.Command("-gdb-set width 0")) {
            state.SkipWithError("gdb did not start");
            return;
        }
        gdb.TakeEvents();
        gdb.RunAnswers();
        gdb.Post(Format("-interpreter-exec console \"python gdb.post_event(lambda: [print('line %%06d of a listing "
                        "that gdb prints as fast as it can, beside nothing else' %% i) for i in range(%d)] and None "
                        "or print('end'))\"",
                        Lines),
                 [](std::optional<TReply>) {});
        for (bool ended = false; !ended;) {
            {
                std::unique_lock guard(lock);
                told.wait(guard, [&] { return pending; });
                pending = false;
            }
            const auto turn = std::chrono::steady_clock::now();
            std::vector<mi::TRecord> events = gdb.TakeEvents();
            for (const auto& record : events) {
                ++records;
                if (record.Kind == mi::TRecordKind::Console) {
                    bytes += record.Class.size();
                    ended = ended || record.Class.ends_with("end\n");
                }
            }
            events.clear();
            gdb.RunAnswers();
            ++turns;
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - turn).count());
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["longest_turn_ms"] = longest;
    state.counters["turns"] = static_cast<double>(turns) / iterations;
    state.counters["records"] = static_cast<double>(records) / iterations;
    state.counters["MB"] = static_cast<double>(bytes) / iterations / 1e6;
}

/// The first value that the debugger shows after a stop in a program whose main file only uses the names that its
/// units beside declare: its names are spelt as declared, which reads the units of that folder once. The figure is
/// the call on the thread that serves the kernel, the IDE's main thread, for the first value after the program
/// started; the second value of the same, its peer, needs nothing read. Each round starts the program anew.
/// Last measured (release, 15 processors under a load of 12 to 14, three runs of seven starts, the kernel of before
/// and after in turn): the first value 15.2 to 17.6 ms at the median, of which the calling thread's processor time
/// 4.4 to 4.5 ms, the rest gdb's answer, with the units beside read aside and the value spelt so far; before, with
/// them read in the call, 38.9 to 48.5 ms, of which 29.8 to 30.2 ms the calling thread's own, the longest 41.9 to
/// 69.8 ms against 22.5 to 34.3 ms. The second value of each start, whose answer is kept, took 0.04 to 0.06 ms in both.
void KernelFirstValueSpeltBesideALargeProgram(benchmark::State& state) {
    Beside();
    std::vector<double> first, second;
    int spelt[2] = {0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        auto session = CreateKernelSession(KernelClassId(""));
        auto counter = New<TCounter>();
        counter->File = Beside().SourceName;
        counter->Line = BesideLine;
        session->RegisterClient(counter, 1);
        auto proc = StartToBreakpoint(*session, counter, false, Beside());
        Ref<IVornThread> thread;
        proc->GetThread(counter->Thread, thread);
        state.ResumeTiming();
        for (auto* timed : {&first, &second}) {
            TEvalResultInfo result;
            timed->push_back(
                bench::MillisecondsOf([&] { thread->Evaluate("F^", {}, TSideEffects::None, {}, result); }));
            if (result.ReturnCode != 0) {
                state.SkipWithError(("The value was not read: " + result.Result).c_str());
                return;
            }
            spelt[timed == &second] += result.Result.find("Button1") != std::string::npos;
        }
        state.PauseTiming();
        proc->Terminate(-1);
        WaitUntil(*session, *counter, [&] { return counter->Deleted; });
        session->EndSession();
        state.ResumeTiming();
    }
    state.counters["first_median_ms"] = bench::Median(first);
    state.counters["first_longest_ms"] = *std::ranges::max_element(first);
    state.counters["second_median_ms"] = bench::Median(second);
    // How many of the values were spelt as declared, the first and the second of each start.
    state.counters["first_spelt"] = spelt[0];
    state.counters["second_spelt"] = spelt[1];
}

BENCHMARK_CAPTURE(KernelHoverInAHandler, Self, "Self")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(KernelHoverInAHandler, Sender, "Sender")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(KernelHoverInAHandler, AField, "Button1")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(KernelFirstValueSpeltBesideALargeProgram)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(LinkConsoleStreamOf10MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_ALONE(KernelRunToFirstBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_ALONE(BareGdbRunToFirstBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_ALONE(KernelStepOver)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_ALONE(BareGdbStepOver)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_ALONE(KernelStepOverBesideAWorker)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_ALONE(BareGdbStepOverBesideAWorker)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_ALONE(KernelStepOverAgainstBareGdb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK_ALONE(KernelStepOverInARoutineAgainstBareGdb)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);
BENCHMARK_ALONE(BareGdbStepOverWithAKernelSetting)
    ->DenseRange(0, static_cast<int64_t>(BareSettings().size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_ALONE(KernelStepOverBesideAWorkerAgainstBareGdb)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);
BENCHMARK_ALONE(KernelStepOverAfterAnExceptionPassedAgainstBareGdb)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

}  // namespace
}  // namespace vorn
