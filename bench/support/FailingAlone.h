// A figure that fails ends with its message, and the program goes on to its other figures: what a benchmark throws
// would otherwise end the whole program, and every figure after it with it.
#pragma once

#include <benchmark/benchmark.h>

#include <exception>
#include <functional>

namespace bench {

/// Runs one benchmark's figure; what it throws skips that figure with the message.
inline void FailingAlone(benchmark::State& state, const std::function<void()>& figure) {
    try {
        figure();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    } catch (...) {
        state.SkipWithError("The figure's run failed with an unknown error");
    }
}

}  // namespace bench

/// BENCHMARK for a figure that runs a program of its own or waits for a window: a run of it that fails is reported as
/// that figure's error.
#define BENCHMARK_ALONE(function)                                         \
    BENCHMARK_PRIVATE_DECLARE(function) = ::benchmark::RegisterBenchmark( \
        #function, [](::benchmark::State& state) { ::bench::FailingAlone(state, [&] { function(state); }); })
