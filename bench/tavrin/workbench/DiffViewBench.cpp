#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include "base/Environment.h"
#include "base/Format.h"
#include "bench/tavrin/workbench/LongestTurn.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/differences/DiffView.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

/// Two versions of a file of `lines` lines that differ in `changes` lines spread evenly.
std::pair<std::string, std::string> Versions(int lines, int changes) {
    std::string before, after;
    for (int line = 0; line < lines; ++line) {
        const std::string text =
            Format("    Value%d := Compute(Value%d, %d);  // line %d\n", line, line - 1, line, line);
        before += text;
        after += line % (lines / changes) == 0 ? Format("    Value%d := Other(%d);\n", line, line) : text;
    }
    return {before, after};
}

/// The viewers read the editor's font and colours when they are made.
void NeedOffscreenOptions() {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    InitAppIniFile();
}

/// From two texts to a new viewer with both panes filled, aligned, marked and shown; "longest_turn_ms" is the
/// longest that the main thread went without serving its event loop meanwhile.
// Last measured (release, offscreen, 15 cores under a load of 21 to 28; the build before in the same minutes, two runs
// each, interleaved): at 100,000 lines the longest turn 15.0 and 22.3 ms, the build before 20.2 and 20.6 ms. Again
// with the marks painted from their rows, under a load of 42 and 61: 21.8 and 33.0 ms, the build before 14.3 and
// 20.0 ms. Once the bench copies the texts before the turn that hands them over, under a load of 8 to 9: 10.2 and 7.6
// ms (9.8 and 7.1 of the thread's own), the build before, whose bench copied them in that turn, 9.6 and 9.2 ms.
void ShowDifference(benchmark::State& state) {
    NeedOffscreenOptions();
    const auto [before, after] = Versions(static_cast<int>(state.range(0)), 100);
    size_t changes = 0;
    TLongestTurn timed;
    for (auto _ : state) {
        TDifferenceFrame frame;
        frame.resize(1000, 700);
        frame.show();
        QApplication::processEvents();
        // The viewer takes its texts as its callers hand them over, moved: copies of them are no part of a turn.
        std::string left = before, right = after;
        timed([&] { frame.SetTexts("before", std::move(left), "after", std::move(right)); });
        do
            timed([] { QApplication::processEvents(); });
        while (frame.Comparing());
        timed([] { QApplication::processEvents(); });
        changes = frame.Rows().Changes().size();
    }
    state.SetComplexityN(state.range(0));
    state.counters["changes"] = static_cast<double>(changes);
    state.counters["longest_turn_ms"] = timed.Longest;
    state.counters["longest_own_ms"] = timed.LongestOwn;
}
BENCHMARK(ShowDifference)->Arg(2'500)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();

/// A viewer that shows two texts of `lines` lines is given two others as large: "longest_turn_ms" is the longest that
/// the main thread went without serving its event loop from then until the new ones are shown and the old let go of.
// Last measured (release, offscreen, 15 cores under a load of 10 to 11; the build before in the same minutes, two runs
// each, interleaved): the longest turn 24.7 and 23.4 ms, the build before, which freed the old lines in one turn,
// 26.6 and 24.1 ms (under a load of 21 to 28: 30.8 and 25.0 ms against 25.7 and 31.7). The old lines and marks now go
// at no cost to the main thread; what is left is the turn that sets the 300 new marks of a side, as Qt lays out every
// line down to each mark to place it. With the marks painted from their rows, which lays out no line to set them,
// under a load of 42 and 61 (the whole workbench bench, the build before interleaved): 22.6 and 23.0 ms, the build
// before 32.6 and 30.9 ms; two runs later under a load of 40 to 46 and 28 to 41, 13.2 and 17.7 ms, of which the
// thread's own 8.4 and 10.8 ms, the build before 35.2 and 23.1 ms. With the texts copied before the turn, under a load
// of 8 to 9: 11.6 and 11.0 ms (11.4 and 10.5 of its own), the build before 11.3 and 13.4 ms.
void SwitchDifference(benchmark::State& state) {
    NeedOffscreenOptions();
    const int lines = static_cast<int>(state.range(0));
    const auto [first, firstChanged] = Versions(lines, 100);
    const auto [second, secondChanged] = Versions(lines, 300);
    TLongestTurn turns;
    for (auto _ : state) {
        state.PauseTiming();
        TDifferenceFrame frame;
        frame.resize(1000, 700);
        frame.show();
        frame.SetTexts("before", first, "after", firstChanged);
        while (frame.Comparing())
            QApplication::processEvents();
        std::string left = second, right = secondChanged;
        state.ResumeTiming();
        turns([&] { frame.SetTexts("before", std::move(left), "after", std::move(right)); });
        turns.ServeUntil([&] { return !frame.Comparing(); });
    }
    state.counters["longest_turn_ms"] = turns.Longest;
    state.counters["longest_own_ms"] = turns.LongestOwn;
}
BENCHMARK(SwitchDifference)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// From three texts of `lines` lines, mine and theirs each changed in places of their own, to a merge view with its
/// panes and its result filled and marked; "longest_turn_ms" is the longest that the main thread went without serving
/// its event loop meanwhile.
// Last measured (release, offscreen, 15 cores under a load of 21 to 28; the build before in the same minutes, two runs
// each, interleaved): the longest turn 26.0 and 24.4 ms, 2.7 and 2.9 s in all; the build before, which merged and
// filled on the main thread, 1,153 and 1,175 ms, in a merge of 1.3 s in all. Again, under a load of 42 and 61 (the
// whole workbench bench, the build before interleaved): 18.1 and 31.6 ms, the build before 24.9 and 18.9 ms. With the
// texts copied before the turn that hands them over, under a load of 8 to 9: 9.5 and 13.1 ms, the build before, whose
// bench copied them in that turn, 12.5 and 13.3 ms; at 600,000 lines a side that copy was the longest turn, 81 to 84
// ms, and without it 9.4 and 9.2 ms.
void ShowMerge(benchmark::State& state) {
    NeedOffscreenOptions();
    const int lines = static_cast<int>(state.range(0));
    const auto [base, mine] = Versions(lines, 100);
    const auto [sameBase, theirs] = Versions(lines, 70);
    int conflicts = 0;
    TLongestTurn turns;
    for (auto _ : state) {
        TMergeFrame frame;
        frame.resize(1000, 700);
        frame.show();
        QApplication::processEvents();
        std::string myText = mine, baseText = base, theirText = theirs;
        turns([&] {
            frame.SetTexts("mine", std::move(myText), "base", std::move(baseText), "theirs", std::move(theirText));
        });
        // The result can be edited once it is all there.
        const auto* result = frame.findChild<QPlainTextEdit*>("ResultPane");
        turns.ServeUntil([&] { return !result->isReadOnly(); });
        conflicts = frame.ConflictCount();
    }
    state.SetComplexityN(state.range(0));
    state.counters["conflicts"] = conflicts;
    state.counters["longest_turn_ms"] = turns.Longest;
    state.counters["longest_own_ms"] = turns.LongestOwn;
}
BENCHMARK(ShowMerge)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
