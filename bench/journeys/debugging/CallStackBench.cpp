// The Call Stack window on a stack of 1,000 calls, beside the same stack whose calls take no open array: from the
// window's command to its first rows, to the rows in view showing every argument, and a step over from there to the
// new stop's first row. The open arrays' elements are read after the rows show, those in view first, then the others
// while the user looks; a step cuts that reading short.
//
// Last measured on 2027-01-03 (release; 15 cores shared with other builds and tests under a load of 28 to 30; two
// rounds of five runs each, medians, this tree and the tree before it in turn, where the window read each open array
// in view from gdb while the main thread waited, before the rows showed): with open arrays the first rows after 337 and
// 395 ms, against 448 and 434 ms before; the rows in view whole after 394 and 436 ms, against 449 and 434 ms; a step to
// the new stop's first row 312 and 320 ms, against 355 and 395 ms. Beside them the stack without open arrays: the
// first rows after 311 to 387 ms, a step 262 to 308 ms, in both trees.
//
// The stall meter's figure of the same runs: the main thread served no event for 215.8 ms at most (a load of 37), in
// the write of the 1,000 frames' symbol questions to gdb, whose input had filled. Now that they go 64 at a time, each
// batch once the one before has been answered (a load of 33): 19.3 and 25.2 ms at most, most of it waiting for a
// processor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/Format.h"
#include "bench/journeys/Figures.h"
#include "controls/VirtualTree.h"
#include "debug-interface/Kernel.h"
#include "drossel/engine/Debugger.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tests/journeys/inspector/Hovering.h"
#include "ui/Components.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Depth = 1000;

/// A routine that calls itself `Depth` times and stops at the innermost call; its arguments with or without an open
/// array.
std::string DeepProgram(bool openArrays) {
    const std::string parameters = openArrays ? "const Items: array of Integer" : "Total: Integer";
    const std::string first = openArrays ? "[3, 5, 8]" : "16";
    return Format(
        "program Deep;\n\nprocedure Sum(%s; Depth: Integer);\nbegin\n  if Depth > 0 then\n"
        "    Sum(%s, Depth - 1)\n  else\n    Writeln(Depth);\nend;\n\nbegin\n  Sum(%s, %d);\nend.\n",
        parameters, openArrays ? "Items" : "Total", first, Depth - 1);
}

class TCallStackJourney : public Hovering {
public:
    void TestBody() override {}

    /// In milliseconds: the command to the first rows, to the rows in view whole, and the step's key to the new
    /// stop's first row.
    std::vector<double> Measure(bool openArrays) {
        const std::string source = DeepProgram(openArrays);
        const std::string program = Write("deep/Deep.spr", source);
        Run({"-NS", program}, [&] {
            if (!Compile())
                throw Exception(BuildMessages());
            tavrin::DebugMgr->ToggleBreakpoint(program, PlaceOf(source, "Writeln(Depth)").first);
            drossel::TDebugger& debugger = *drossel::EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger());
            debugger.Run();
            WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
            Settle();
            const auto row = [](int index) {
                auto& tree = Get<TVirtualTree>("CallStackTree");
                TVirtualNode* node = tree.Child(nullptr, index);
                return node ? tree.OnGetText(*node, 0) : std::string();
            };
            const auto since = [](Clock::time_point at) {
                return std::chrono::duration<double, std::milli>(Clock::now() - at).count();
            };
            const auto start = Clock::now();
            Menu("DebugCallStackCommand");
            auto& window = Get<tavrin::TCallStackWindow>("CallStackWindow");
            auto& tree = Get<TVirtualTree>("CallStackTree");
            WaitFor([&] { return tree.RootNodeCount() >= Depth && row(0).ends_with(", line 8") && !window.Waiting(); });
            const double first = since(start);
            const int inView = std::min(
                tree.RootNodeCount(), tree.viewport()->height() / std::max(tree.CellRect(tree.TopNode()).height(), 1));
            WaitFor([&] {
                for (int index = 0; index < inView; ++index)
                    if (const std::string text = row(index);
                        text.empty() || text.find(vorn::CallValueComing) != std::string::npos)
                        return false;
                return true;
            });
            const double whole = since(start);
            const auto key = Clock::now();
            Menu("RunStepOverItem");
            WaitFor([&] { return row(0).ends_with(", line 9") && !window.Waiting(); });
            const double step = since(key);
            Write("deep/result", Format("%s %s %s %d", FloatToStr(first), FloatToStr(whole), FloatToStr(step), inView));
            tavrin::DebugMgr->Reset();
            WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        });
        return bench::FiguresIn(Path("deep/result"), 4);
    }
};

void CallStackOf1000Calls(benchmark::State& state, bool openArrays) {
    TCallStackJourney journey;
    for (auto _ : state) {
        const std::vector<double> figures = journey.Measure(openArrays);
        state.counters["first_rows_ms"] = figures.at(0);
        state.counters["rows_in_view_whole_ms"] = figures.at(1);
        state.counters["step_ms"] = figures.at(2);
        state.counters["rows_in_view"] = figures.at(3);
    }
}
JOURNEY_BENCHMARK_CAPTURE(CallStackOf1000Calls, with_open_arrays, true)->Unit(benchmark::kMillisecond)->Iterations(1);
JOURNEY_BENCHMARK_CAPTURE(CallStackOf1000Calls, without_open_arrays, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
