// A step and a run to the first breakpoint of a real program, through the engine and its kernel over gdb, against
// the same in bare gdb. The engine's figures are to stay within 1.5 times bare gdb's plus 5 ms for a step, and 1.3
// times for the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "base/EnvironmentVariables.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/Threads.h"
#include "bench/support/FailingAlone.h"
#include "bench/support/Medians.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Thread.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/Debuggers.h"

namespace drossel {
namespace {

using bench::Median;
using bench::MillisecondsOf;

constexpr std::string_view Program =
    "program Loop;\nvar\n  I, A, B: Integer;\nbegin\n  A := 0;\n  B := 0;\n  for I := 1 to 30000 do\n"
    "  begin\n    A := A + I;\n    B := B + A;\n  end;\n  Writeln(B);\nend.\n";
constexpr int FirstLine = 5, LoopLine = 9;

class TBenchDebugger : public TDebugger {
public:
    std::string DoGetDebuggerName() override { return "Bench"; }
    std::string DoGetDisplayableDebuggerName() override { return "Bench"; }
    std::string DoGetCommandLineSwitch() override { return "b"; }
    TDebugCommands DoGetSupportedDebugCommands() override { return {}; }
    TRunParameters DoGetSupportedRunParametersCommands() override { return {}; }
    uint32_t DoGetDebugAs() override { return 1; }
    std::vector<vorn::TProcessType> DoGetSupportedProcessTypes() override { return {vorn::TProcessType::Native}; }
    bool DoShowException() override { return false; }
    drossel::TCPUPaneTypes DoGetSupportedCPUPanes() override { return {}; }
};

/// Whatever an earlier benchmark of this process left there: a journey's screen file is gone with its home folder.
struct TOffscreen {
    TOffscreen() { SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen"); }
};

/// The program, built with debug information.
struct TBuiltProgram {
    TBuiltProgram() {
        WriteFile(Folder / "loop.pas", Program);
        const auto result = RunProcess({.Arguments = {"fpc", "-g", "-O-", "-FE" + Folder.Path(), Folder / "loop.pas"}});
        if (!FileExists(Exe))
            throw Exception("fpc failed: " + result.Output);
    }
    TTempDirectory Folder;
    std::string Source = Folder / "loop.pas", Exe = Folder / "loop";
};

struct TEngine : TOffscreen, tavrin::TDebuggerTest {
    void TestBody() override {}

    TEngine() {
        Debugger = New<TBenchDebugger>();
        Debugger->OnShowError = [](std::string_view text) { throw Exception(std::string(text)); };
        tavrin::DebugMgr->RegisterDebugger(Debugger);
        tavrin::DebugMgr->ActivateDebugger(Debugger);
    }
    ~TEngine() override {
        Debugger->ResetAll();
        tavrin::DebugMgr->UnregisterDebugger(Debugger);
    }

    /// Waits, serving the kernel's posted calls, until the program is paused.
    void AwaitPause(const std::function<void()>& command) {
        bool paused = false;
        const auto handler = Debugger->EvProcessStateChanged.Add(nullptr, [&](TProcess* process) {
            paused = paused || (process && IsPausedState(process->GetProcessState()));
        });
        command();
        const bool reached = WaitUntil([&] { return paused; }, std::chrono::seconds(30));
        Debugger->EvProcessStateChanged.Remove(handler);
        if (!reached)
            throw Exception("The program did not pause within 30 s");
    }

    Ref<TBenchDebugger> Debugger;
};

/// gdb itself, spoken to over its machine interface.
class TBareGdb {
public:
    explicit TBareGdb(const std::string& exe)
        : FGdb({.Arguments = {"gdb", "-nx", "--interpreter=mi2", "-q", exe}, .PipeInput = true}) {
        Await("(gdb)");
    }
    ~TBareGdb() { FGdb.Kill(); }

    void Command(std::string_view command, std::string_view until) {
        FGdb.Write(std::string(command) + "\n");
        Await(until);
    }

private:
    void Await(std::string_view marker) {
        while (FBuffer.find(marker) == std::string::npos) {
            const auto chunk = FGdb.Read();
            if (!chunk)
                throw Exception("gdb ended");
            FBuffer += *chunk;
        }
        FBuffer.erase(0, FBuffer.find(marker) + marker.size());
    }

    TChildProcess FGdb;
    std::string FBuffer;
};

void EngineStep(benchmark::State& state) {
    const TBuiltProgram program;
    TEngine engine;
    tavrin::DebugMgr->Breakpoints.Add(program.Source, LoopLine);
    engine.AwaitPause([&] { engine.Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {.ExeName = program.Exe}); });
    for (auto _ : state)
        engine.AwaitPause([&] { engine.Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {}); });
}
BENCHMARK_ALONE(EngineStep)->Unit(benchmark::kMillisecond)->Iterations(50);

void BareGdbStep(benchmark::State& state) {
    const TBuiltProgram program;
    TBareGdb gdb(program.Exe);
    gdb.Command(Format("-break-insert loop.pas:%d", LoopLine), "(gdb)");
    gdb.Command("-exec-run", "*stopped");
    for (auto _ : state)
        gdb.Command("-exec-next", "*stopped");
}
BENCHMARK_ALONE(BareGdbStep)->Unit(benchmark::kMillisecond)->Iterations(50);

/// The two in turn over the same program, a step of the engine and then one of bare gdb, so that a load that comes
/// and goes slows both alike: "vs_bare_gdb" is the engine's median step over gdb's. The two above, run one after the
/// other, gave 0.86 to 1.29 times in three runs of the same build.
///
/// Last measured (release; 15 cores under a load of 27; 100 steps each, four runs): 1.44 to 1.98 ms against bare
/// gdb's 0.97 to 1.30 ms, 1.48 to 1.76 times, where 1.2 times is the figure to keep. Of the difference, gdb spends
/// about 0.15 ms answering the depth that a step asks for before it goes (1.06 ms a bare step, 1.21 ms with the depth
/// asked first, measured by hand); the rest lies in the two threads that each answer crosses, gdb's reader and the
/// main thread, where bare gdb's answer wakes the one that waits for it.
///
/// Since the depth is asked as the stop is told and a step goes without asking (release; 15 cores under a load of 23
/// to 25; six runs each, the builds in turn): 1.13 to 1.33 times bare gdb, at the median 1.17, against 1.39 to 1.53
/// and 1.44 before; the engine's step 1.01 to 1.46 ms against bare gdb's 0.88 to 1.22 ms. Under a load of 35 the two
/// builds were not told apart (1.35 to 1.73 times against 1.44 to 2.90). What is left is the hand-off of each answer
/// from gdb's reader to the main thread: in perf, the engine's and the kernel's own code took under 1 % of the samples,
/// the two gdbs 71 %.
///
/// Now that the kernel reads gdb's lines a run of plain text at a time and each value where it is kept, and copies a
/// stop's results once (a debug build, the one measured this time; 15 cores under a load of 15 to 23; twelve runs of
/// 100 steps each, the kernel of before and after in turn): 1.31 to 1.59 times bare gdb, at the median 1.37, against
/// 1.36 to 1.56 and 1.47 before; the engine's step 0.85 to 1.11 ms against bare gdb's 0.60 to 0.77 ms in the same
/// runs, and 0.97 to 1.08 ms before. Counted by callgrind, which a load does not change, the process does 512,000
/// instructions a step in place of 783,000, of which reading gdb's lines 183,000 in place of 341,000. Timed inside
/// (medians of 100 steps, by hand): from the step asked to its command sent 25 us, gdb from there to the line that
/// tells the stop 750 to 900 us, reading that line 26 us, the hand-off to the main thread 27 us, the stop read until
/// the engine hears of it 47 us more, the engine 45 us (a third of it the thread's name, read from the system), the
/// depth asked for the next step 17 us. So in a debug build the kernel's and the engine's work is about 190 us of the
/// 250 to 300 us over bare gdb; a release build does the same work several times faster, and keeps the hand-off.
///
/// Again (release; 15 cores under a load of 12 to 20; two runs of 100 steps each, the build of before in turn): 1.12
/// and 1.19 times bare gdb, the engine's step 0.76 and 0.83 ms against bare gdb's 0.68 and 0.69 ms; the build before,
/// 1.31 and 1.20 times. Under a load of 34 the build before was 2.13 times: the figure is one of a light load.
///
/// Again (release; 15 cores under a load of 11, 18 and 22; three runs of 100 steps each): 1.15, 1.36 and 1.50 times
/// bare gdb, the engine's step 0.51 to 0.59 ms against bare gdb's 0.39 to 0.44 ms. Sampled over a fourth run (a load
/// of 15, 1.71 times under the sampler): the two gdbs took two thirds of the samples, each about as much as the other;
/// the bench's process 11 % and the kernel's reader of gdb 5 %. What lies over bare gdb is still the hand-off of each
/// answer between two threads, which waits for a core as the load grows.
///
/// Again (release; 15 cores under a load of 50, 34 and 22; three runs of 100 steps each): 1.07, 1.10 and 1.02 times
/// bare gdb, the engine's step 0.69, 0.77 and 0.70 ms against bare gdb's 0.65, 0.70 and 0.69 ms: within the 1.2 times
/// to keep in all three.
///
/// Again (release; 15 cores under a load of 9; three runs of 100 steps each, the kernel of before and after in turn),
/// now that a step which no breakpoint can cut short asks gdb nothing first: 1.14, 1.14 and 1.05 times bare gdb, the
/// engine's step 0.58 to 0.60 ms against bare gdb's 0.50 to 0.57 ms; before, 1.38, 1.17 and 1.06 times. The
/// breakpoint that stopped the program stays here, so both builds still ask how deep each step begins.
void EngineStepAgainstBareGdb(benchmark::State& state) {
    const TBuiltProgram program;
    TEngine engine;
    tavrin::DebugMgr->Breakpoints.Add(program.Source, LoopLine);
    engine.AwaitPause([&] { engine.Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {.ExeName = program.Exe}); });
    TBareGdb gdb(program.Exe);
    gdb.Command(Format("-break-insert loop.pas:%d", LoopLine), "(gdb)");
    gdb.Command("-exec-run", "*stopped");
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        ours.push_back(MillisecondsOf([&] {
            engine.AwaitPause([&] { engine.Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {}); });
        }));
        theirs.push_back(MillisecondsOf([&] { gdb.Command("-exec-next", "*stopped"); }));
        state.SetIterationTime(ours.back() / 1000);
    }
    state.counters["engine_median_ms"] = Median(ours);
    state.counters["bare_gdb_median_ms"] = Median(theirs);
    state.counters["vs_bare_gdb"] = Median(ours) / Median(theirs);
}
BENCHMARK_ALONE(EngineStepAgainstBareGdb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void EngineRunToBreakpoint(benchmark::State& state) {
    const TBuiltProgram program;
    TEngine engine;
    tavrin::DebugMgr->Breakpoints.Add(program.Source, FirstLine);
    for (auto _ : state) {
        engine.AwaitPause([&] { engine.Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {.ExeName = program.Exe}); });
        state.PauseTiming();
        engine.Debugger->ResetAll();
        state.ResumeTiming();
    }
}
BENCHMARK_ALONE(EngineRunToBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BareGdbRunToBreakpoint(benchmark::State& state) {
    const TBuiltProgram program;
    for (auto _ : state) {
        TBareGdb gdb(program.Exe);
        gdb.Command(Format("-break-insert loop.pas:%d", FirstLine), "(gdb)");
        gdb.Command("-exec-run", "*stopped");
        state.PauseTiming();
        gdb.Command("-gdb-exit", "^exit");
        state.ResumeTiming();
    }
}
BENCHMARK_ALONE(BareGdbRunToBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace drossel
