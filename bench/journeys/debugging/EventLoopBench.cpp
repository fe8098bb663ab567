// The window never blocks while a program runs under the debugger: in the real IDE, a timer on the main thread ticks
// every millisecond, and the longest gap between two ticks is what a user would feel as a frozen window. It is taken
// while the IDE is idle, while a busy program runs, and while a program prints as fast as it can into the console.
#include <benchmark/benchmark.h>

#include <QTimer>
#include <algorithm>
#include <chrono>

#include "base/Files.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "bench/journeys/Figures.h"
#include "bench/journeys/debugging/TickGaps.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::TTickGaps;

/// For how long each program runs, in milliseconds.
constexpr int RunMilliseconds = 3000;

constexpr std::string_view BusyBody =
    "  Start := GetTickCount64;\n  while GetTickCount64 - Start < %d do\n    N := N + 1;\n  Writeln(N);";
constexpr std::string_view PrintingBody =
    "  Start := GetTickCount64;\n  while GetTickCount64 - Start < %d do\n  begin\n"
    "    Writeln('line ', N, ' of a program that prints as fast as it can');\n    N := N + 1;\n  end;";

class TLatencyJourney : public PascalProjects {
public:
    void TestBody() override {}

    struct TFigures {
        /// How long the Run command held the main thread until the program ran.
        double StartMs;
        /// Between the ticks, while the program ran: the longest gap and the 99th percentile.
        double LongestGapMs, P99GapMs;
    };

    /// Runs the program under the debugger from the Run menu until it ends. Without a body, the IDE only waits as long
    /// as a program would run.
    TFigures Measure(std::string_view body) {
        const std::string program =
            WriteProgram("latency/Latency.spr",
                         body.empty() ? "  Writeln(0);" : Format(std::string(body), RunMilliseconds), "SysUtils");
        WriteFile(program, std::string(ReadFile(program))
                               .replace(ReadFile(program).find("begin"), 5, "var\n  Start, N: QWord;\nbegin"));
        Run({"-NS", program}, [&] {
            if (!Compile())
                throw Exception(BuildMessages());
            Settle();
            // The Run command itself, until gdb has the program started.
            const auto start = Clock::now();
            if (!body.empty()) {
                Menu("RunRunItem");
                WaitFor([] { return DebugMgr->GetProcessCount() > 0; });
            }
            const double started = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            TTickGaps gaps;
            if (body.empty()) {
                const auto until = Clock::now() + std::chrono::milliseconds(RunMilliseconds);
                WaitFor([&] { return Clock::now() >= until; });
            } else {
                WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
            }
            const auto [longest, percentile] = gaps.Read();
            Write("latency/result",
                  Format("%s %s %s", FloatToStr(started), FloatToStr(longest), FloatToStr(percentile)));
        });
        const auto figures = bench::FiguresIn(Path("latency/result"), 3);
        return {figures[0], figures[1], figures[2]};
    }
};

void Report(benchmark::State& state, std::string_view body) {
    TLatencyJourney journey;
    for (auto _ : state) {
        const TLatencyJourney::TFigures figures = journey.Measure(body);
        state.counters["start_ms"] = figures.StartMs;
        state.counters["longest_gap_ms"] = figures.LongestGapMs;
        state.counters["p99_gap_ms"] = figures.P99GapMs;
    }
}

void EventLoopIdle(benchmark::State& state) {
    Report(state, {});
}
JOURNEY_BENCHMARK(EventLoopIdle)->Unit(benchmark::kMillisecond)->Iterations(1);

void EventLoopWhileABusyProgramRuns(benchmark::State& state) {
    Report(state, BusyBody);
}
JOURNEY_BENCHMARK(EventLoopWhileABusyProgramRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

void EventLoopWhileAProgramPrints(benchmark::State& state) {
    Report(state, PrintingBody);
}
JOURNEY_BENCHMARK(EventLoopWhileAProgramPrints)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
