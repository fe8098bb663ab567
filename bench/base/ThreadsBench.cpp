#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "base/Threads.h"

namespace {

using TClock = std::chrono::steady_clock;

/// How long the main thread waits, at the worst, for a serving mutex that a worker takes back the moment it lets go,
/// holding it for the given microseconds each time: a parser thread that runs back to back. A wait that the worker
/// kept out for a whole second counts as a second.
void MainThreadWaitsForABusyWorker(benchmark::State& state) {
    const auto held = std::chrono::microseconds(state.range(0));
    TServingMutex mutex;
    TSignal looping;
    TWorkerThread worker("Worker", [&](TWorkerThread& self) {
        while (!self.Terminated()) {
            const std::lock_guard lock(mutex);
            for (const auto start = TClock::now(); TClock::now() - start < held;)
                ;
            looping.Set();
        }
    });
    looping.Wait();

    std::vector<double> waits;
    int64_t keptOut = 0;
    for (auto _ : state) {
        const auto start = TClock::now();
        if (mutex.try_lock_for(TMilliseconds(1000)))
            mutex.unlock();
        else
            ++keptOut;
        waits.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::ranges::sort(waits);
    state.counters["worst ms"] = waits.back();
    state.counters["999th of 1000 ms"] = waits[waits.size() * 999 / 1000];
    state.counters["kept out 1 s"] = static_cast<double>(keptOut);
    worker.Terminate();
}

BENCHMARK(MainThreadWaitsForABusyWorker)
    ->ArgName("held us")
    ->Arg(200)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

}  // namespace
