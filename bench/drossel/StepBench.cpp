// What the engine itself adds to a step and to a run to the first breakpoint: the kernel here answers at once, so
// all the time measured is the engine's (stop logic, state events, event log, breakpoint hits).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/EnvironmentVariables.h"
#include "tests/drossel/engine/Engine.h"

namespace drossel::test {
namespace {

/// Benchmarks run without a display.
/// Whatever an earlier benchmark of this process left there: a journey's screen file is gone with its home folder.
struct TOffscreen {
    TOffscreen() { SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen"); }
};

struct TBenchEngine : TOffscreen, TEngineTest {
    void TestBody() override {}
};

void StepOverALine(benchmark::State& state) {
    TBenchEngine engine;
    engine.Break(6);
    engine.Start(TOTARunMode::StmtStepOver);
    engine.Reach(TEngineTest::Line3);
    for (auto _ : state) {
        engine.Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        engine.Pump();
        if (engine.Debugger->GetCurrentSourceLocation().Line == 6)
            engine.Proc().Threads.at(1)->Pc = TEngineTest::Line3;  // Round again.
    }
}
BENCHMARK(StepOverALine)->Unit(benchmark::kMicrosecond);

void RunToTheFirstBreakpoint(benchmark::State& state) {
    TBenchEngine engine;
    engine.Break(5);
    for (auto _ : state) {
        engine.Start(TOTARunMode::Run);
        engine.Reach(TEngineTest::Line5);
        state.PauseTiming();
        engine.Debugger->Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(RunToTheFirstBreakpoint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace drossel::test
