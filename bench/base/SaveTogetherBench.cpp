#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/SaveTogether.h"

namespace {

/// What saving a unit and its form as one costs beside saving them one after the other.
void SavePair(benchmark::State& state) {
    const TTempDirectory folder;
    const std::string unit = folder / "Unit1.pas", form = folder / "Unit1.sfm", bytes(16 << 10, 'x');
    WriteFile(unit, bytes);
    WriteFile(form, bytes);
    const bool together = state.range(0) != 0;
    for (auto _ : state) {
        if (!together) {
            WriteFile(unit, bytes);
            WriteFile(form, bytes);
            continue;
        }
        TSaveTogether pair(folder.Path());
        WriteFile(unit, bytes);
        WriteFile(form, bytes);
        pair.Done();
    }
}
BENCHMARK(SavePair)->ArgName("together")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
