// How fast a build's source set reads what its sources refer to: every source of the build is read so.
#include <benchmark/benchmark.h>

#include "base/Text.h"
#include "bench/compiler/GeneratedProgram.h"
#include "compiler/SourceOutline.h"
#include "pellam/source-model/project/SourceOutlineReader.h"

namespace pellam {
namespace {

/// The main source and the units of the generated program of 200 units.
void ReadOutlinesOfAProgram(benchmark::State& state) {
    std::vector<std::string> sources{generated::ProgramSource()};
    for (int unit = 1; unit <= generated::UnitCount; ++unit)
        sources.push_back(generated::UnitSource(unit, 0));
    size_t bytes = 0;
    for (auto _ : state)
        for (const auto& source : sources) {
            ormic::TSourceOutline outline;
            ReadSourceOutline(source, outline);
            benchmark::DoNotOptimize(outline.Units.data());
            bytes += source.size();
        }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(ReadOutlinesOfAProgram)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
