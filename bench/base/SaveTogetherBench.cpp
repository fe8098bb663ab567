#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Streams.h"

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

/// A save into a folder that holds that many files, as each of a Save All of a large project is: it costs the same
/// whatever the folder holds.
void SaveIntoALargeFolder(benchmark::State& state) {
    const TTempDirectory folder;
    for (int64_t file = 0; file < state.range(0); ++file)
        TFileStream(folder / Format("Unit%d.pas", file), TFileStream::TMode::Create).Write("unit");
    int64_t saved = 0;
    for (auto _ : state)
        WriteFile(folder / Format("Unit%d.pas", saved++ % state.range(0)), "unit saved");
}
BENCHMARK(SaveIntoALargeFolder)->ArgName("files")->Arg(1'000)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMicrosecond);

/// A unit and its form saved as one in a folder that holds that many files, as a Save All of a large project saves
/// each pair, named before it is written as the IDE names it.
void SavePairIntoALargeFolder(benchmark::State& state) {
    const TTempDirectory folder;
    for (int64_t file = 0; file < state.range(0); ++file)
        TFileStream(folder / Format("Unit%d.pas", file), TFileStream::TMode::Create).Write("unit");
    const std::string unit = folder / "Unit0.pas", form = folder / "Unit0.sfm", bytes(16 << 10, 'x');
    WriteFile(form, bytes);
    for (auto _ : state) {
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        WriteFile(unit, bytes);
        WriteFile(form, bytes);
        pair.Done();
    }
}
BENCHMARK(SavePairIntoALargeFolder)->ArgName("files")->Arg(0)->Arg(16'000)->Unit(benchmark::kMicrosecond);

}  // namespace
