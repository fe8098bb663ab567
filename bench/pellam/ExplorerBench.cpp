#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <tuple>

#include "base/Text.h"
#include "base/Threads.h"
#include "bench/pellam/SampleUnit.h"
#include "pellam/personality/explorer/PasExplorer.h"
#include "tavrin/projects/parser/ParserThread.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

/// The time that this thread ran: on a busy machine a turn's wall time also holds the time it waited for a core.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

/// Every node, as a view that shows the whole tree expanded asks for it.
int ShowAll(IOTAStructureNode& node) {
    int count = 1;
    for (int i = 0; i < node.GetChildCount(); ++i)
        count += ShowAll(*node.GetChild(i));
    return count;
}

/// A pause after typing a field into a unit: the parser thread's part (reading the unit) and the main thread's part
/// (rebinding the tree to what it found, in slices). The main thread waits for one slice at a time.
void StructureAfterTyping(benchmark::State& state) {
    auto module = New<TTextModule>(UnitOf(state.range(0)));
    auto model = New<TPasExplorerModel>();
    model->SetSource(module);
    const auto pause = [&] {
        model->Modified();
        const auto start = TClock::now();
        {
            const TParseLock lock;
            model->Parse();
        }
        const double parsed = MillisecondsSince(start);
        // The apply comes in slices, one to a turn of the event loop: the main thread is held for the longest turn.
        const auto applying = TClock::now();
        double longestTurn = 0, longestRun = 0;
        do {
            const auto turn = TClock::now();
            const double ran = ThreadMilliseconds();
            ProcessPostedCalls();
            longestTurn = std::max(longestTurn, MillisecondsSince(turn));
            longestRun = std::max(longestRun, ThreadMilliseconds() - ran);
        } while (model->Applying());
        return std::tuple(parsed, MillisecondsSince(applying), longestTurn, longestRun);
    };
    pause();
    const int nodes = ShowAll(*model->GetRootNode(0));

    double worstTotal = 0, worstMain = 0, sumMain = 0, sumApplied = 0, worstRun = 0;
    int typed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string field = Format("    FTyped%d: Integer;\n", typed++);
        module->Text = ReplaceStr(module->Text, "    FName, FPath: string;\n", "    FName, FPath: string;\n" + field);
        state.ResumeTiming();
        const auto [parsed, applied, longestTurn, longestRun] = pause();
        worstRun = std::max(worstRun, longestRun);
        worstTotal = std::max(worstTotal, parsed + applied);
        worstMain = std::max(worstMain, longestTurn);
        sumMain += longestTurn;
        sumApplied += applied;
    }
    state.counters["mean_main_thread_ms"] = sumMain / std::max(typed, 1);
    state.counters["mean_apply_ms"] = sumApplied / std::max(typed, 1);
    state.counters["nodes"] = nodes;
    state.counters["worst_total_ms"] = worstTotal;
    state.counters["worst_main_thread_ms"] = worstMain;
    state.counters["worst_main_thread_cpu_ms"] = worstRun;
}

BENCHMARK(StructureAfterTyping)->ArgName("lines")->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
