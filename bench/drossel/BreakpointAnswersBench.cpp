// What a great many breakpoints cost the main thread: the kernel's answers for them at a start, each shown beside its
// line in the open unit and in the Breakpoint List; a desktop of them loaded; and the program's end. The scripted
// kernel answers at once, so all the time measured is the engine's, the editor's and the list's.
#include <benchmark/benchmark.h>

#include <cstdlib>

// The engine's tests' kernel first: the list's headers bring names that its own would meet.
#include "tests/drossel/engine/Engine.h"

#include "base/IniFile.h"
#include "controls/VirtualTree.h"
#include "tavrin/debugger/views/BPList.h"

namespace drossel::test {
namespace {

/// Benchmarks run without a display.
struct TOffscreen {
    TOffscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

/// A program of as many statements as the figure's argument from line 3 on, open in the editor; the Breakpoint List.
struct TBreakpointsBench : TOffscreen, TEngineTest {
    static constexpr int First = 3;

    explicit TBreakpointsBench(int count) : Count(count) {
        std::string text = "program app;\nbegin\n";
        for (int line = First; line < First + count; ++line)
            text += "  a;\n";
        text += "end.\n";
        Open(text, "app.pas");
    }
    void TestBody() override {}

    void BreakEveryLine() {
        for (int line = First; line < First + Count; ++line)
            Break(line);
    }
    /// Started with its breakpoints posted to the kernel, which holds their answers until AnswerPlacings.
    void StartHoldingAnswers() {
        Kernel.Session->HoldPlacings = true;
        Start();
        for (int line = First + 4; line < First + Count; ++line)
            Proc().Lines.push_back({Source, static_cast<uint32_t>(line), 0x410000 + 16 * uint64_t(line)});
    }
    const char* ListLostRows() const {
        return List.Tree().RootNodeCount() != Count ? "The Breakpoint List lost rows" : nullptr;
    }

    const int Count;
    tavrin::TBPWindow List;
    /// How often the list had listed all its rows when the step began.
    int ListingsBefore = 0;
};

/// Times one step on a bench made afresh for it: `prepare` comes before the step and `check` after it, both untimed;
/// `check` names what went wrong, if anything.
template <class Prepare, class Step, class Check>
void MeasureStep(benchmark::State& state, Prepare prepare, Step step, Check check) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            TBreakpointsBench bench(static_cast<int>(state.range(0)));
            prepare(bench);
            bench.ListingsBefore = bench.List.Rebuilds();
            state.ResumeTiming();
            step(bench);
            state.PauseTiming();
            if (const char* fault = check(bench)) {
                state.SkipWithError(fault);
                break;
            }
        }
        state.ResumeTiming();
    }
}

/// Delete All, as the Breakpoint List's command runs it, and what follows in the event loop.
void DeleteAll(TBreakpointsBench& bench) {
    tavrin::DebugMgr->Breakpoints.Clear();
    bench.Pump();
}

/// What a Delete All left: rows in the Breakpoint List or breakpoints in the engine.
const char* LeftBehind(const TBreakpointsBench& bench) {
    return bench.List.Tree().RootNodeCount() != 0 || !bench.Debugger->Owning().Breakpoints().Items().empty()
               ? "Breakpoints were left"
               : nullptr;
}

// Last measured on a debug build, the machine loaded by about ten builds and test runs (load 40 to 80), the time of
// the answers for all breakpoints, its processor time in brackets:
//   500 breakpoints: 17.0 s (8.6 s) while every answer marked every breakpoint again, 10.5 ms (9.8 ms) since;
//   2,000 breakpoints: 983 s (471 s) before, 48 ms (42 ms) since.
void AnswersForTheBreakpointsOfAStart(benchmark::State& state) {
    MeasureStep(
        state,
        [](TBreakpointsBench& bench) {
            bench.BreakEveryLine();
            bench.StartHoldingAnswers();
        },
        [](TBreakpointsBench& bench) {
            bench.Proc().AnswerPlacings();
            bench.Pump();
        },
        [](const TBreakpointsBench& bench) { return bench.ListLostRows(); });
}
BENCHMARK(AnswersForTheBreakpointsOfAStart)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The breakpoints of a desktop loaded while their unit is open, added one by one as the desktop added them before its
// loading became one batch, and as plug-ins add them: each shows beside its line and in the Breakpoint List. Measured
// as above (load 60), in one run:
//   500 breakpoints: 1,066 ms (844 ms) while each added one marked every line of the unit again, 812 ms (528 ms) since;
//   2,000 breakpoints: 25.4 s (12.6 s) before, 12.1 s (6.8 s) since; still with the square, as the Breakpoint List
//   built all its rows anew for each breakpoint added. Since it adds each one's row alone, in one run at load 12 to 18:
//   500 breakpoints 532 ms (532 ms) before, 12.5 ms (12.5 ms) since; 2,000 breakpoints 6,780 ms (6,776 ms) before,
//   87.6 ms (79.5 ms) since.
void ADesktopLoadedIntoAnOpenUnit(benchmark::State& state) {
    MeasureStep(
        state, [](TBreakpointsBench&) {},
        [](TBreakpointsBench& bench) {
            bench.BreakEveryLine();
            bench.Pump();
        },
        [](const TBreakpointsBench& bench) { return bench.ListLostRows(); });
}
BENCHMARK(ADesktopLoadedIntoAnOpenUnit)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same breakpoints read from a desktop, as opening a project reads them: the Breakpoint List lists its rows once,
// at the end of the desktop's batch. Before the batch a desktop's loading cost what the figure above took before.
// Measured as above, at load 26: 500 breakpoints 17.9 ms (17.3 ms), 2,000 breakpoints 121 ms (100 ms), while the
// engine looked through all its breakpoints for another at the line of each one added. Since it looks among the
// line's own, in one run at load 22 to 24: 500 breakpoints 19.7 ms (18.4 ms) before, 17.4 ms (17.4 ms) since; 2,000
// breakpoints 112 ms (102 ms) before, 67.9 ms (67.9 ms) since.
void ADesktopFileLoadedIntoAnOpenUnit(benchmark::State& state) {
    TMemIniFile desktop;
    MeasureStep(
        state,
        [&desktop](TBreakpointsBench& bench) {
            desktop.WriteInteger("Breakpoints", "Count", bench.Count);
            for (int index = 0; index < bench.Count; ++index)
                desktop.WriteString("Breakpoints", Format("Breakpoint%d", index),
                                    Format("%s,%d,'',0,1,'',1,0,0,'',1,'','','',0,''", QuotedStr(bench.Source),
                                           TBreakpointsBench::First + index));
        },
        [&desktop](TBreakpointsBench& bench) {
            tavrin::LoadBreakpoints(desktop);
            bench.Pump();
        },
        [](const TBreakpointsBench& bench) {
            return bench.List.Rebuilds() == bench.ListingsBefore + 1
                       ? bench.ListLostRows()
                       : "The Breakpoint List listed its rows more than once";
        });
}
BENCHMARK(ADesktopFileLoadedIntoAnOpenUnit)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// All breakpoints of an open unit deleted at once, as Delete All and a desktop loaded over them do: each goes from
// beside its line, from the Breakpoint List and from the engine. Measured as above, in one run at load 24 to 26:
//   500 breakpoints: 29.9 ms (29.6 ms) while the manager and the engine looked through all their breakpoints for each
//   one deleted, 17.5 ms (17.4 ms) since; 2,000 breakpoints: 434 ms (413 ms) before, 248 ms (214 ms) since. That grew
//   with the square still, as the marks beside the lines looked through all of theirs for each one untracked. Since
//   they take each out at once, in one run at load 22 to 24: 500 breakpoints 17.9 ms (17.9 ms) before, 11.3 ms
//   (11.3 ms) since; 2,000 breakpoints 225 ms (216 ms) before, 104 ms (104 ms) since.
void DeletingAllBreakpointsOfAnOpenUnit(benchmark::State& state) {
    MeasureStep(
        state,
        [](TBreakpointsBench& bench) {
            bench.BreakEveryLine();
            bench.Pump();
        },
        DeleteAll, LeftBehind);
}
BENCHMARK(DeletingAllBreakpointsOfAnOpenUnit)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// All breakpoints of a unit that is not open deleted at once, as Delete All does: the manager's and the engine's go,
// and the Breakpoint List lists its rows once, at the end of the batch. Measured on a release build, three runs at load
// 13 to 14: 2,000 breakpoints 2.3 ms while the manager deleted each from the front of its list, moving all those after
// it, 1.6 to 2.1 ms since it lets go of them in one sweep; 20,000 breakpoints 141 to 146 ms before, 92 to 96 ms since.
// That grew with the square still, as the engine took each out of the front of its list too. Since it keeps them where
// the front goes at once, and finds each by its place in the order of adding, four runs at load 17 to 18: 2,000
// breakpoints 1.3 to 1.6 ms, 20,000 breakpoints 18.2 to 20.1 ms.
void DeletingAllBreakpointsOfAClosedUnit(benchmark::State& state) {
    MeasureStep(
        state,
        [](TBreakpointsBench& bench) {
            for (int line = 1; line <= bench.Count; ++line)
                tavrin::DebugMgr->Breakpoints.Add("/elsewhere/closed.pas", line);
            bench.Pump();
        },
        DeleteAll, LeftBehind);
}
BENCHMARK(DeletingAllBreakpointsOfAClosedUnit)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The engine's own breakpoints let go of all at once, as the close of a project group and the debugger's end do; the
// manager's stay. Measured as above, in one run at load 22 to 24: 500 breakpoints 4.3 ms (4.3 ms) while the engine
// deleted them from the front of its list, each moving all those after it, 0.59 ms (0.59 ms) since it lets go of them
// in one sweep; 2,000 breakpoints 45.8 ms (45.4 ms) before, 2.35 ms (2.35 ms) since.
void TheEnginesBreakpointsAtAGroupsClose(benchmark::State& state) {
    MeasureStep(
        state,
        [](TBreakpointsBench& bench) {
            bench.BreakEveryLine();
            bench.Pump();
        },
        [](TBreakpointsBench& bench) { bench.Debugger->NotifyProjectGroupClosed(); },
        [](const TBreakpointsBench& bench) {
            return bench.Debugger->Owning().Breakpoints().Items().empty() ? nullptr : "Breakpoints were left";
        });
}
BENCHMARK(TheEnginesBreakpointsAtAGroupsClose)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The end of a program that holds a great many breakpoints, each placed at its line: the engine takes each out of the
// process, and the editor and the Breakpoint List show them as not placed. Measured as above (load 60): 500
// breakpoints 39 ms (38 ms), 2,000 breakpoints 576 ms (533 ms): it grew with the square still, as each one taken out
// of the process looked through the whole list of the debugger's addresses for its locations and closed its place in
// it. Since the list files the locations by their kernel breakpoint and closes the places once, in one run at load 17
// to 22: 500 breakpoints 38.4 ms (38.4 ms) before, 8.1 ms (7.9 ms) since; 2,000 breakpoints 544 ms (542 ms) before,
// 34.1 ms (34.1 ms) since. A fifth of the time before was the scripted kernel's own, which looked through all its
// breakpoints for each one deleted.
void TheEndOfAProgramWithItsBreakpoints(benchmark::State& state) {
    MeasureStep(
        state,
        [](TBreakpointsBench& bench) {
            bench.BreakEveryLine();
            bench.StartHoldingAnswers();
            bench.Proc().AnswerPlacings();
            bench.Pump();
        },
        [](TBreakpointsBench& bench) {
            bench.Kernel.Session->Queue.push_back([&bench] { bench.Proc().Exit(0); });
            bench.Pump();
        },
        [](const TBreakpointsBench& bench) {
            return bench.Debugger->ProcessList().Current() ? "The program did not end" : nullptr;
        });
}
BENCHMARK(TheEndOfAProgramWithItsBreakpoints)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drossel::test
