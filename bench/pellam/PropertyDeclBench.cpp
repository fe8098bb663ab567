// How fast the debugger finds how a property is read: the declaration of the last class of a large unit, which a
// property of an object of that class reads each time it is evaluated.
#include <benchmark/benchmark.h>

#include "bench/pellam/SampleUnit.h"
#include "pellam/source-model/project/PropertyDeclReader.h"

namespace pellam {
namespace {

/// Units of 10,000 lines, each differing from the others in its last line.
std::vector<std::string> LargeUnits(size_t count) {
    std::vector<std::string> units;
    for (size_t unit = 0; unit < count; ++unit)
        units.push_back(UnitOf(10'000) + Format("{ unit %d }\n", unit));
    return units;
}

void ReadLastClasssProperty(benchmark::State& state, const std::vector<std::string>& units) {
    int classes = 0;
    for (size_t at = units[0].find(" = class("); at != std::string::npos; at = units[0].find(" = class(", at + 1))
        ++classes;
    const std::string last = Format("TItem%d", classes - 1);
    size_t next = 0;
    for (auto _ : state) {
        const auto decl = ReadPropertyDecl(units[next++ % units.size()], last, "Name");
        if (!decl || decl->Reader != "FName")
            state.SkipWithError("the property is not found");
        benchmark::DoNotOptimize(decl);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * units[0].size()));
}

/// A unit not read before: more units in turn than the reader keeps the parses of.
void ReadPropertyDeclOfALargeUnit(benchmark::State& state) {
    static const auto units = LargeUnits(9);
    ReadLastClasssProperty(state, units);
}
BENCHMARK(ReadPropertyDeclOfALargeUnit)->Unit(benchmark::kMillisecond);

/// The same unit again, as a watch reads its property at each stop.
void ReadPropertyDeclOfALargeUnitAgain(benchmark::State& state) {
    static const auto units = LargeUnits(1);
    ReadLastClasssProperty(state, units);
}
BENCHMARK(ReadPropertyDeclOfALargeUnitAgain)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
