// What the kernel's answers for the breakpoints of a start cost the main thread when a program has a great many: each
// answer shows beside its line in the open unit and in the Breakpoint List. The kernel here answers them all in one
// go, so all the time measured is the engine's, the editor's and the list's.
#include <benchmark/benchmark.h>

#include <cstdlib>

// The engine's tests' kernel first: the list's headers bring names that its own would meet.
#include "tests/drossel/engine/Engine.h"
#include "controls/VirtualTree.h"
#include "tavrin/debugger/views/BPList.h"

namespace drossel::test {
namespace {

/// Benchmarks run without a display.
struct TOffscreen {
    TOffscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

struct TBenchEngine : TOffscreen, TEngineTest {
    void TestBody() override {}
};

// Last measured on a debug build, the machine loaded by about ten builds and test runs (load 40 to 80), the time of
// the answers for all breakpoints, its processor time in brackets:
//   500 breakpoints: 17.0 s (8.6 s) while every answer marked every breakpoint again, 10.5 ms (9.8 ms) since;
//   2,000 breakpoints: 983 s (471 s) before, 48 ms (42 ms) since.
void AnswersForTheBreakpointsOfAStart(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr int First = 3;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TBenchEngine engine;
            std::string text = "program app;\nbegin\n";
            for (int line = First; line < First + count; ++line)
                text += "  a;\n";
            text += "end.\n";
            engine.Open(text, "app.pas");
            for (int line = First; line < First + count; ++line)
                engine.Break(line);
            tavrin::TBPWindow list;
            engine.Kernel.Session->HoldPlacings = true;
            engine.Start();
            TScriptedProc& proc = engine.Proc();
            for (int line = First + 4; line < First + count; ++line)
                proc.Lines.push_back({engine.Source, static_cast<uint32_t>(line), 0x410000 + 16 * uint64_t(line)});
            state.ResumeTiming();
            proc.AnswerPlacings();
            engine.Pump();
            state.PauseTiming();
            if (list.Tree().RootNodeCount() != count)
                state.SkipWithError("The Breakpoint List lost rows");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(AnswersForTheBreakpointsOfAStart)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The breakpoints of a desktop loaded while their unit is open, added one by one as the desktop adds them: each shows
// beside its line and in the Breakpoint List. Measured as above (load 60), in one run:
//   500 breakpoints: 1,066 ms (844 ms) while each added one marked every line of the unit again, 812 ms (528 ms) since;
//   2,000 breakpoints: 25.4 s (12.6 s) before, 12.1 s (6.8 s) since; still with the square, as the Breakpoint List
//   built all its rows anew for each breakpoint added. Since it adds each one's row alone, in one run at load 12 to 18:
//   500 breakpoints 532 ms (532 ms) before, 12.5 ms (12.5 ms) since; 2,000 breakpoints 6,780 ms (6,776 ms) before,
//   87.6 ms (79.5 ms) since.
void ADesktopLoadedIntoAnOpenUnit(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr int First = 3;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TBenchEngine engine;
            std::string text = "program app;\nbegin\n";
            for (int line = First; line < First + count; ++line)
                text += "  a;\n";
            text += "end.\n";
            engine.Open(text, "app.pas");
            tavrin::TBPWindow list;
            state.ResumeTiming();
            for (int line = First; line < First + count; ++line)
                engine.Break(line);
            engine.Pump();
            state.PauseTiming();
            if (list.Tree().RootNodeCount() != count)
                state.SkipWithError("The Breakpoint List lost rows");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(ADesktopLoadedIntoAnOpenUnit)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The end of a program that holds a great many breakpoints, each placed at its line: the engine takes each out of the
// process, and the editor and the Breakpoint List show them as not placed. Measured as above (load 60): 500
// breakpoints 39 ms (38 ms), 2,000 breakpoints 576 ms (533 ms): it grew with the square still, as each one taken out
// of the process looked through the whole list of the debugger's addresses for its locations and closed its place in
// it. Since the list files the locations by their kernel breakpoint and closes the places once, in one run at load 17
// to 22: 500 breakpoints 38.4 ms (38.4 ms) before, 8.1 ms (7.9 ms) since; 2,000 breakpoints 544 ms (542 ms) before,
// 34.1 ms (34.1 ms) since. A fifth of the time before was the scripted kernel's own, which looked through all its
// breakpoints for each one deleted.
void TheEndOfAProgramWithItsBreakpoints(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr int First = 3;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TBenchEngine engine;
            std::string text = "program app;\nbegin\n";
            for (int line = First; line < First + count; ++line)
                text += "  a;\n";
            text += "end.\n";
            engine.Open(text, "app.pas");
            for (int line = First; line < First + count; ++line)
                engine.Break(line);
            tavrin::TBPWindow list;
            engine.Kernel.Session->HoldPlacings = true;
            engine.Start();
            TScriptedProc& proc = engine.Proc();
            for (int line = First + 4; line < First + count; ++line)
                proc.Lines.push_back({engine.Source, static_cast<uint32_t>(line), 0x410000 + 16 * uint64_t(line)});
            proc.AnswerPlacings();
            engine.Pump();
            state.ResumeTiming();
            engine.Kernel.Session->Queue.push_back([&proc] { proc.Exit(0); });
            engine.Pump();
            state.PauseTiming();
            if (engine.Debugger->CurrentProcess())
                state.SkipWithError("The program did not end");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(TheEndOfAProgramWithItsBreakpoints)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drossel::test
