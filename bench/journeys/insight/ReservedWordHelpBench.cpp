// F1 on a reserved word in the editor, the first help of the session: how soon the language reference, a page of most
// of a megabyte, shows at the word's section, and the longest time the main thread was kept from its events meanwhile;
// then F1 on another word at once, whose section lies further down than the page is laid out yet.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <algorithm>
#include <chrono>
#include <optional>

#include "base/Format.h"
#include "bench/journeys/Figures.h"
#include "bench/journeys/debugging/TickGaps.h"
#include "tavrin/workbench/help/HelpIndex.h"
#include "tests/journeys/Journey.h"
#include "ui/QtText.h"

namespace {

using Clock = std::chrono::steady_clock;

/// The sections of the reference on units, where F1 on "unit" opens it, and on compound statements, where F1 on "end"
/// does.
constexpr char UnitsSection[] = "sec256";
constexpr char CompoundStatementsSection[] = "sec188";

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class TReservedWordHelpJourney : Journey {
public:
    void TestBody() override {}

    struct TFigures {
        double ShownMs, LongestGapMs;
    };

    /// With `thenAnother`, the figures are those of the second F1, on "end", asked as soon as the page shows.
    TFigures Measure(bool thenAnother) {
        if (tavrin::InstalledHelpFolder().empty())
            throw Exception("fpc's reference (fp-docs) is not installed");
        Run({"-NS", Write("Shapes.pas", "unit Shapes;\n\ninterface\n\nimplementation\n\nend.")}, [&] {
            const auto browser = [] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (ComponentName(window) == "HelpViewer" && window->isVisible())
                        return FindComponent<QTextBrowser>(window, "Browser");
                return static_cast<QTextBrowser*>(nullptr);
            };
            // Shown when the page is scrolled to the section.
            const auto shownAt = [&](const char* section) {
                QTextBrowser* shown = browser();
                return shown && FromQt(shown->source().fileName()) == "ref.html" &&
                       FromQt(shown->source().fragment()) == section && shown->verticalScrollBar()->value() > 0;
            };
            std::optional<bench::TTickGaps> gaps(std::in_place);
            auto pressed = Clock::now();
            Press("F1");
            if (thenAnother) {
                WaitFor([&] { return browser() && FromQt(browser()->source().fileName()) == "ref.html"; });
                MainWindow().activateWindow();
                WaitFor([] { return QApplication::activeWindow() == &MainWindow(); });
                Press("Ctrl+End");
                Press("Home");
                gaps.emplace();
                pressed = Clock::now();
                Press("F1");
            }
            WaitFor([&] { return shownAt(thenAnother ? CompoundStatementsSection : UnitsSection); });
            const double shownMs = MillisecondsSince(pressed);
            const double longest = gaps->Read().first;
            Write("reserved-word-help/result", Format("%s %s", FloatToStr(shownMs), FloatToStr(longest)));
        });
        const auto figures = bench::FiguresIn(Path("reserved-word-help/result"), 2);
        return {figures[0], figures[1]};
    }
};

void HelpOnAReservedWord(benchmark::State& state, bool thenAnother) {
    TReservedWordHelpJourney journey;
    double shown = 0, longest = 0;
    for (auto _ : state) {
        const auto figures = journey.Measure(thenAnother);
        shown += figures.ShownMs;
        longest = std::max(longest, figures.LongestGapMs);
    }
    state.counters["shown_at_section_ms"] = shown / double(state.iterations());
    // The worst of the runs: what a user meets now and then.
    state.counters["longest_main_thread_gap_ms"] = longest;
}
// Last measured (release, load 8 to 10 on 15 processors, five runs each, two rounds):
//   first                    shown at its section 233 to 256 ms, longest gap 15 to 18 ms (one round 28 ms)
//   another_while_laid_out   shown at its section 30 to 36 ms, longest gap 13 to 18 ms
// where the build before, which laid the page out down to the second section at one go, took 31 to 51 ms for it.
JOURNEY_BENCHMARK_CAPTURE(HelpOnAReservedWord, first, false)->Unit(benchmark::kMillisecond)->Iterations(5);
JOURNEY_BENCHMARK_CAPTURE(HelpOnAReservedWord, another_while_laid_out, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
