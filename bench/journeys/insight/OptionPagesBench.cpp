// The first opening of the IDE search, which reads every page of Tools > Options and of the project options once: how
// long the reading takes, how many items it yields, and how soon the window shows from the key.
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/Format.h"
#include "bench/journeys/Figures.h"
#include "tavrin/workbench/options/OptionPageScanner.h"
#include "tests/journeys/Journey.h"
#include "tests/support/InsightService.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Counts what a source adds, and keeps nothing.
class TCountingService : public TInsightServiceStub {
public:
    void AddItem(const Ref<INTAIDEInsightItem>&, std::string_view) override { ++Count; }

    int Count = 0;
};

class TOptionPagesJourney : Journey {
public:
    void TestBody() override {}

    struct TFigures {
        double ScanMs, Items, FirstOpenMs;
    };

    TFigures Measure() {
        Run({"-NS"}, [&] {
            TCountingService counted;
            const auto scanStart = Clock::now();
            AddOptionPages(counted);
            const double scan = MillisecondsSince(scanStart);

            double firstOpen = -1;
            Clock::time_point pressed;
            ExpectDialog("VID Odudova", [&](QWidget&) {
                firstOpen = MillisecondsSince(pressed);
                Press("Escape");
            });
            pressed = Clock::now();
            Press("Ctrl+.");
            WaitForDialogs();
            Write("option-pages/result", Format("%s %d %s", FloatToStr(scan), counted.Count, FloatToStr(firstOpen)));
        });
        const auto figures = bench::FiguresIn(Path("option-pages/result"), 3);
        return {figures[0], figures[1], figures[2]};
    }
};

void FirstSearchReadsEveryOptionPage(benchmark::State& state) {
    TOptionPagesJourney journey;
    for (auto _ : state) {
        const auto figures = journey.Measure();
        state.counters["scan_all_pages_ms"] = figures.ScanMs;
        state.counters["items"] = figures.Items;
        state.counters["first_open_ms"] = figures.FirstOpenMs;
    }
}
JOURNEY_BENCHMARK(FirstSearchReadsEveryOptionPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
