#include <benchmark/benchmark.h>

#include "base/Streams.h"
#include "tavrin/services/resources/ResUtils.h"

using namespace tavrin;

namespace {

/// Reading a resource file of that many entries, each named by its number. Ten times the entries may take about ten
/// times as long.
void ReadResourceFile(benchmark::State& state) {
    TMemoryStream bytes;
    TResFile().SaveToStream(bytes);
    for (int64_t index = 0; index < state.range(); ++index)
        TResEntry(TResId(10), TResId("ENTRY" + std::to_string(index)), "data").SaveToStream(bytes);

    for (auto _ : state) {
        TMemoryStream stream(bytes.Bytes());
        TResFile file;
        file.LoadFromStream(stream);
        benchmark::DoNotOptimize(file.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range());
}

BENCHMARK(ReadResourceFile)->Arg(8'000)->Arg(80'000)->Unit(benchmark::kMillisecond);

}  // namespace
