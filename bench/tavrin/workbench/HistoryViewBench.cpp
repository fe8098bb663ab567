#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/WritesAside.h"
#include "bench/tavrin/workbench/LongestTurn.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/differences/DiffView.h"
#include "tavrin/workbench/history/HistoryView.h"
#include "tavrin/workbench/history/LocalFileHistory.h"
#include "tavrin/workbench/navigation/HistoryServices.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

/// A unit of `megabytes` MB and its one backup, which differs from it in a hundred lines.
void WriteUnitAndBackup(const std::string& unit, int megabytes) {
    std::string now, before;
    for (int line = 0; now.size() < static_cast<size_t>(megabytes) << 20; ++line) {
        const std::string text =
            Format("    Value%d := Compute(Value%d, %d);  // line %d\n", line, line - 1, line, line);
        now += text;
        before += line % 5'000 == 0 ? Format("    Value%d := Other(%d);\n", line, line) : text;
    }
    WriteFile(unit, now);
    ForceDirectories(ExtractFilePath(unit) + "__history");
    WriteFile(ExtractFilePath(unit) + "__history/" + ExtractFileName(unit) + ".~1~", before);
}

/// The History page of a unit of tens of MB, from a click on its backup to that version in the Contents pane and
/// compared with the file, as a user sees it: the page no longer says it reads, and the differences are in.
/// "longest_turn_ms" is the longest that the main thread went without serving its event loop meanwhile.
// Last measured (release, offscreen, 15 cores under a load of 21 to 28; the build before in the same minutes, two runs
// each, interleaved), at 30 MB: the longest turn 40.2 and 35.3 ms, 5.6 and 5.2 s to the differences; the build before,
// which read the version and filled the pane on the main thread, 1,685 and 1,643 ms, 6.5 and 6.6 s. Measured again
// once the bench bounds the C library's large blocks as the IDE does (the whole workbench bench, beside the build
// before in the same minutes, interleaved): 29.6 ms under a load of 42, 115.6 ms under a load of 61; the build before,
// 56.1 and 75.7 ms. Without that bound the long turns were turns of the fill in which a pane's text and its lists of
// lines and pieces grew by a copy of themselves on the heap: 27 to 45 ms of the thread's own time in a turn. With it
// they grow by a remap, no turn of the fill took more than 15 ms of the thread's own time in a run, and what is left
// of a long turn is the time the thread waits for a processor (20 to 39 ms in all for 2 to 15 of its own time).
// "longest_own_ms" is the most of the thread's own time that a turn took: two runs later under a load of 40 to 46 and
// 28 to 41, 8.4 and 10.3 ms, in longest turns of 49.4 and 33.0 ms; the build before, 53.4 and 34.0 ms.
void ChooseAVersion(benchmark::State& state) {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    InitAppIniFile();
    InitIDEServices();
    InitModuleEvents();
    InitHistoryServices();
    InitLocalFileHistory();
    TTempDirectory folder;
    const std::string unit = folder / "Large.pas";
    WriteUnitAndBackup(unit, static_cast<int>(state.range(0)));
    TLongestTurn turns;
    {
        THistoryFrame frame;
        frame.resize(1000, 700);
        frame.show();
        auto& list = *frame.findChild<QTreeWidget*>("VersionList");
        const auto* reading = frame.findChild<QWidget*>("ReadingLabel");
        auto& differences = *frame.findChild<TDifferenceFrame*>("DifferenceFrame");
        const auto shown = [&] { return (!reading || reading->isHidden()) && !differences.Comparing(); };
        for (auto _ : state) {
            state.PauseTiming();
            frame.ShowFile(unit);
            do
                QApplication::processEvents();
            while (!shown());
            state.ResumeTiming();
            turns([&] { list.setCurrentItem(list.topLevelItem(1)); });
            turns.ServeUntil(shown);
        }
    }
    FinishWritesAside();
    DoneLocalFileHistory();
    DoneModuleEvents();
    DonePersonalityServices();
    state.counters["longest_turn_ms"] = turns.Longest;
    state.counters["longest_own_ms"] = turns.LongestOwn;
}
BENCHMARK(ChooseAVersion)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tavrin
