#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>

#include "base/Environment.h"
#include "base/Format.h"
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

/// From two texts to a new viewer with both panes filled, aligned, marked and shown; "longest_turn_ms" is the
/// longest that the main thread went without serving its event loop meanwhile.
void ShowDifference(benchmark::State& state) {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    InitAppIniFile();
    const auto [before, after] = Versions(static_cast<int>(state.range(0)), 100);
    size_t changes = 0;
    double longest = 0;
    const auto timed = [&](const auto& turn) {
        const auto start = std::chrono::steady_clock::now();
        turn();
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };
    for (auto _ : state) {
        TDifferenceFrame frame;
        frame.resize(1000, 700);
        frame.show();
        QApplication::processEvents();
        timed([&] { frame.SetTexts("before", before, "after", after); });
        do
            timed([] { QApplication::processEvents(); });
        while (frame.Comparing());
        timed([] { QApplication::processEvents(); });
        changes = frame.Rows().Changes().size();
    }
    state.SetComplexityN(state.range(0));
    state.counters["changes"] = static_cast<double>(changes);
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(ShowDifference)->Arg(2'500)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace tavrin
