#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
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

/// The services that the History page reads and writes through, as the IDE starts them and ends them.
struct THistoryServices {
    THistoryServices() {
        SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        NeedApplication();
        InitAppIniFile();
        InitIDEServices();
        InitModuleEvents();
        InitHistoryServices();
        InitLocalFileHistory();
    }
    void Done() {
        FinishWritesAside();
        DoneLocalFileHistory();
        DoneModuleEvents();
        DonePersonalityServices();
    }
};

/// The page no longer says it reads, and the differences are in.
bool Shown(const THistoryFrame& frame) {
    const auto* reading = frame.findChild<QWidget*>("ReadingLabel");
    return (!reading || reading->isHidden()) && !frame.findChild<TDifferenceFrame*>("DifferenceFrame")->Comparing();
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
// Measured again once the comparison takes its lines as views and numbers them in one table, where it made and freed a
// block for each line on a worker that may share the main thread's arena, whose bins the main thread then sorted in a
// turn of the fill (release, offscreen, under a load of 5 to 9, the build before in turn, five runs each): the thread's
// own time at most 9.4, 9.8, 9.1, 9.2 and 13.9 ms, in longest turns of 19.0 to 30.2 ms; the build before 54.9, 36.4,
// 14.0, 18.1 and 9.2 ms, as often as its worker met the main thread's arena, in longest turns of 18.3 to 55.0 ms.
// Under a load of 28 to 39, two runs each: 9.7 and 8.7 ms, in longest turns of 44.7 and 97.3 ms, the rest waiting for a
// processor; the build before 61.1 and 67.4 ms, in 70.1 and 88.7 ms.
void ChooseAVersion(benchmark::State& state) {
    THistoryServices services;
    TTempDirectory folder;
    const std::string unit = folder / "Large.pas";
    WriteUnitAndBackup(unit, static_cast<int>(state.range(0)));
    TLongestTurn turns;
    {
        THistoryFrame frame;
        frame.resize(1000, 700);
        frame.show();
        auto& list = *frame.findChild<QTreeWidget*>("VersionList");
        const auto shown = [&] { return Shown(frame); };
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
    services.Done();
    state.counters["longest_turn_ms"] = turns.Longest;
    state.counters["longest_own_ms"] = turns.LongestOwn;
}
BENCHMARK(ChooseAVersion)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A key pressed and let go in `widget`, as a user types it.
void Press(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&widget, &release);
}

/// A version of a unit of tens of MB shown in the History page's Contents pane, then the page made wider, narrower,
/// taller and shorter, and the pane taken to its end with Ctrl+End, back with Ctrl+Home and down with Page Down, as a
/// user does. "resize_turn_ms" and "scroll_turn_ms" are the longest turns of the main thread meanwhile, each beside
/// the most of the thread's own time that a turn took.
// Last measured (release, offscreen, 15 cores under a load of 39 to 44; the build before in the same minutes, two runs
// each, interleaved), at 30 MB: resizing, the longest turn 20.2 and 19.0 ms, of which the thread's own 5.9 and 3.3
// ms; the build before, which laid out every line of the pane again at each change of its width, 220.5 and 256.8 ms,
// of which its own 200.5 and 203.9 ms. Ctrl+End, Ctrl+Home and Page Down: 1.0 and 0.9 ms; the build before, 0.8 and
// 1.1 ms. Again under a load of 8 to 9, the build before in turn: resizing 19.2 and 3.3 ms (5.8 and 3.0 of its own),
// the build before 21.3 and 25.5 ms (5.9 and 5.8); scrolling 0.8 and 0.8 ms, the build before 1.0 and 0.8 ms.
void ResizeAndScrollAVersion(benchmark::State& state) {
    THistoryServices services;
    TTempDirectory folder;
    const std::string unit = folder / "Large.pas";
    WriteUnitAndBackup(unit, static_cast<int>(state.range(0)));
    TLongestTurn resizing, scrolling;
    {
        THistoryFrame frame;
        frame.resize(1000, 700);
        frame.show();
        auto& list = *frame.findChild<QTreeWidget*>("VersionList");
        auto& contents = *frame.findChild<QPlainTextEdit*>("ContentsPane");
        const auto shown = [&] { return Shown(frame); };
        const auto served = [] { return true; };
        frame.ShowFile(unit);
        do
            QApplication::processEvents();
        while (!shown());
        list.setCurrentItem(list.topLevelItem(1));
        do
            QApplication::processEvents();
        while (!shown());
        for (auto _ : state) {
            for (const QSize size : {QSize(1300, 700), QSize(1000, 700), QSize(1000, 880), QSize(1000, 700)}) {
                resizing([&] { frame.resize(size); });
                resizing.ServeUntil(served);
            }
            scrolling([&] { Press(contents, Qt::Key_End, Qt::ControlModifier); });
            scrolling.ServeUntil(served);
            scrolling([&] { Press(contents, Qt::Key_Home, Qt::ControlModifier); });
            scrolling.ServeUntil(served);
            for (int page = 0; page < 5; ++page) {
                scrolling([&] { Press(contents, Qt::Key_PageDown); });
                scrolling.ServeUntil(served);
            }
        }
    }
    services.Done();
    state.counters["resize_turn_ms"] = resizing.Longest;
    state.counters["resize_own_ms"] = resizing.LongestOwn;
    state.counters["scroll_turn_ms"] = scrolling.Longest;
    state.counters["scroll_own_ms"] = scrolling.LongestOwn;
}
BENCHMARK(ResizeAndScrollAVersion)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tavrin
