#include <benchmark/benchmark.h>

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/desktop/DesktopFile.h"
#include "tavrin/workbench/history/LocalFileHistory.h"

namespace tavrin {
namespace {

/// Waits, untimed, for what the step handed to the thread that writes aside, and for what that posted back.
void FinishAside(benchmark::State& state) {
    state.PauseTiming();
    FinishWritesAside();
    ProcessPostedCalls();
    state.ResumeTiming();
}

/// What saving a project's desktop of that many open files costs the main thread, when no plug-in is shown it.
/// Measured on a release build, median processor time of five runs, at load 15 to 18: 1,000 files 424 to 943 us and
/// 20,000 files 7.6 to 7.8 ms, whether its bytes were written on the main thread or, since, aside: making the text
/// takes nearly all of it, and the write itself, which a busy disk can hold up, is within the noise here.
void SaveADesktop(benchmark::State& state) {
    InitAppIniFile();
    const TTempDirectory folder;
    TMemIniFile desktop;
    for (int64_t file = 0; file < state.range(0); ++file)
        desktop.WriteString("Modules", Format("Module%d", file), Format("/home/user/project/source/Unit%d.pas", file));
    for (auto _ : state) {
        WriteDesktopFile(folder / "Project1.dsk", desktop);
        FinishAside(state);
    }
}
BENCHMARK(SaveADesktop)->ArgName("files")->Arg(1'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

/// What reverting a label costs the main thread, for a file of that many bytes that is not open: its labelled
/// version is copied back over it. Measured as above, the median time of five runs at load 15 to 18: 16 kB 795 us and
/// 1 MB 851 us while the copy waited for the disk on the main thread, 271 us and 602 us since it waits aside.
void RevertALabel(benchmark::State& state) {
    InitAppIniFile();
    const TTempDirectory folder;
    ForceDirectories(folder / "__history");
    const std::string unit = folder / "Unit1.pas", backup = folder / "__history/Unit1.pas.~1~";
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    const TTimeStamp labelled = Now() - 3'600 * NanosecondsPerSecond;
    TLocalFileHistoryProvider provider;
    WriteFile(unit, text);
    FileSetAge(unit, labelled);
    provider.AddTemporaryLabel("Refactoring", {unit});
    WriteFile(backup, text);
    FileSetAge(backup, labelled);
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(unit, "changed");
        state.ResumeTiming();
        provider.RevertTemporaryLabel("Refactoring");
        FinishAside(state);
    }
}
BENCHMARK(RevertALabel)->ArgName("bytes")->Arg(16 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
// A large file's copy waits for the disk in the paused part of each run: a few runs are enough. Its version of 32 MB,
// median of five runs of five at load 50: 52.0 ms (29.7 ms of processor time) while the main thread read and wrote
// its bytes, 0.16 ms (0.09 ms) since they are read and written aside.
BENCHMARK(RevertALabel)->ArgName("bytes")->Arg(32 << 20)->Iterations(5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin
