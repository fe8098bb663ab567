// File > New > Application in an IDE just started: the main thread's CPU time from the command until its form shows on
// the Design tab with the palette and the Object Inspector, and until what the command posted for later has run too
// (the palette's entries written to the package cache); then the same again in that IDE, with the designer up. Each
// run is a fresh IDE with a fresh home, so the palette's icons are met for the first time, as on a user's first form.
//
// Last measured (release; 15 cores under a load of 24 to 38, 7 runs, medians): the first 81 to 100 ms, again 14.1 to
// 14.8 ms; the figures move with the load by more than the palette's icons cost. Under perf, the package cache's
// entries took the main thread about 11 ms of the first command while their icons were read and encoded on it, and
// take it no sample now that they are made aside.
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "base/Format.h"
#include "base/Threads.h"
#include "bench/journeys/Figures.h"
#include "bench/support/Medians.h"
#include "tests/journeys/Journey.h"

namespace {

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class TNewApplicationJourney : Journey {
public:
    void TestBody() override {}

    /// The command's CPU time and that with what it posted, in milliseconds, the first time and the second.
    std::vector<double> Measure() {
        Run({"-NS"}, [&] {
            // What start-up left for later is done before the command, so that none of it is counted.
            Settle();
            const double start = ThreadCpuMs();
            Menu("File|New|Application");
            const double command = ThreadCpuMs() - start;
            // What the command posted goes on in batches, each of which may post the next.
            for (int turn = 0; turn < 100; ++turn)
                ProcessPostedCalls();
            const double all = ThreadCpuMs() - start;
            // And again, with the designer, its library and the palette up.
            const double again = ThreadCpuMs();
            Menu("File|New|Application");
            const double second = ThreadCpuMs() - again;
            for (int turn = 0; turn < 100; ++turn)
                ProcessPostedCalls();
            const double secondAll = ThreadCpuMs() - again;
            Write("new-application/result", Format("%s %s %s %s", FloatToStr(command), FloatToStr(all),
                                                   FloatToStr(second), FloatToStr(secondAll)));
        });
        return bench::FiguresIn(Path("new-application/result"), 4);
    }
};

void NewApplicationOnTheMainThread(benchmark::State& state) {
    std::vector<std::vector<double>> figures(4);
    for (auto _ : state) {
        TNewApplicationJourney journey;
        const auto measured = journey.Measure();
        for (size_t i = 0; i < figures.size(); ++i)
            figures[i].push_back(measured[i]);
    }
    state.counters["first_cpu_ms"] = bench::Median(figures[0]);
    state.counters["first_with_posted_cpu_ms"] = bench::Median(figures[1]);
    state.counters["again_cpu_ms"] = bench::Median(figures[2]);
    state.counters["again_with_posted_cpu_ms"] = bench::Median(figures[3]);
}
JOURNEY_BENCHMARK(NewApplicationOnTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
