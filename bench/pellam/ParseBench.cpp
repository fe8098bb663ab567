#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/pellam/SampleUnit.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

void ParseRepeatedly(benchmark::State& state, TPascalClassManager& manager) {
    for (auto _ : state) {
        manager.Modified();
        manager.CheckParsed();
    }
    if (manager.HasError())
        state.SkipWithError(manager.ErrorMessage().c_str());
}

void ParseUnit(benchmark::State& state) {
    auto module = New<TTextModule>(UnitOf(state.range(0)));
    ParseRepeatedly(state, *New<TUnitManager>(module));
}

void ParseClasses(benchmark::State& state) {
    auto module = New<TTextModule>(UnitOf(state.range(0)));
    ParseRepeatedly(state, *New<TPascalClassManager>(module, TModuleTarget::Unit));
}

/// A parse of ten times the lines, against ten parses of the smaller unit: "ratio" is 10 for a parse in linear time.
void ParseTenTimesTheLines(benchmark::State& state) {
    using TClock = std::chrono::steady_clock;
    auto small = New<TUnitManager>(New<TTextModule>(UnitOf(state.range(0))));
    auto large = New<TUnitManager>(New<TTextModule>(UnitOf(10 * state.range(0))));
    auto timeParse = [](TUnitManager& manager) {
        const auto start = TClock::now();
        manager.Modified();
        manager.CheckParsed();
        return std::chrono::duration<double>(TClock::now() - start).count();
    };
    double smallTime = 0, largeTime = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            smallTime += timeParse(*small) / 10;
        largeTime += timeParse(*large);
    }
    state.counters["ratio"] = largeTime / smallTime;
}

/// The parse that error insight runs on the parser thread after a pause in typing, statements and expressions checked.
/// Last measured (release, 15 cores under a load of 26 to 29, three runs in turn with the tree before the check of
/// expressions): CPU 1.31 to 1.34 ms at 3,000 lines (before 1.29 to 1.34), 4.23 to 4.56 ms at 10,000 (3.99 to 4.33).
BENCHMARK(ParseUnit)->ArgName("lines")->Arg(3'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseTenTimesTheLines)->ArgName("lines")->Arg(10'000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ParseClasses)->ArgName("lines")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
