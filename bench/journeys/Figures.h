// The figures that a journey's run of the IDE leaves in its home, and the registration of the benchmarks that take
// them, so that one run that fails ends its own figure, not the program with every figure after it.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Text.h"
#include "bench/support/FailingAlone.h"

namespace bench {

/// What a run of the IDE left in the file at `path`, read by the process that ran it once the run has ended. A run
/// that failed or was stopped left none: that throws a message that says which result is missing. The file goes once
/// it is read, so that a later run that leaves none is not taken for this one.
inline std::string ResultIn(const std::string& path) {
    if (!FileExists(path))
        throw Exception(Format("The IDE left no result in \"%s\": its run failed or was stopped", path));
    std::string result = ReadFile(path);
    DeleteFile(path);
    return result;
}

/// The number that a piece of the result at `path` holds; one that holds anything else throws a message that shows
/// it.
inline double FigureOf(std::string_view text, const std::string& path) {
    if (const auto figure = TryStrToFloat(Trim(text)))
        return *figure;
    throw Exception(Format("The IDE's result \"%s\" holds \"%s\" where a figure belongs", path, text));
}

/// The figures of the result at `path`, apart by `separator`; there must be at least `count` of them.
inline std::vector<double> FiguresIn(const std::string& path, size_t count, std::string_view separator = " ") {
    const std::string text = ResultIn(path);
    std::vector<double> figures;
    for (const std::string& piece : Split(text, separator))
        if (!Trim(piece).empty())
            figures.push_back(FigureOf(piece, path));
    if (figures.size() < count)
        throw Exception(Format("The IDE's result \"%s\" holds %d figures where %d belong: \"%s\"", path, figures.size(),
                               count, text));
    return figures;
}

}  // namespace bench

/// BENCHMARK and BENCHMARK_CAPTURE for a journey's figure: a run of it that fails is reported as that figure's error.
#define JOURNEY_BENCHMARK(function)                                       \
    BENCHMARK_PRIVATE_DECLARE(function) = ::benchmark::RegisterBenchmark( \
        #function, [](::benchmark::State& state) { ::bench::FailingAlone(state, [&] { function(state); }); })
#define JOURNEY_BENCHMARK_CAPTURE(function, name, ...)                    \
    BENCHMARK_PRIVATE_DECLARE(function) = ::benchmark::RegisterBenchmark( \
        #function "/" #name,                                              \
        [](::benchmark::State& state) { ::bench::FailingAlone(state, [&] { function(state, __VA_ARGS__); }); })
