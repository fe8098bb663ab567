// F1 on a reserved word in the editor, the first help of the session: how soon the language reference, a page of most
// of a megabyte, shows at the word's section, and the longest time the main thread was kept from its events meanwhile;
// then F1 on another word at once, whose section lies further down than the page is laid out yet; and the window made
// narrower once the page shows at its section.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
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
        /// Whether a resize kept the section at the top.
        bool Kept = true;
    };

    enum class TThen { Nothing, Another, Resized };

    /// With `Another`, the figures are those of the second F1, on "end", asked as soon as the page shows; with
    /// `Resized`, those of a narrower window, once the page has shown at its section, until it shows that section at
    /// its top again and is laid out whole.
    TFigures Measure(TThen then) {
        const bool thenAnother = then == TThen::Another;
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
            bool kept = true;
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
            if (then == TThen::Resized) {
                QTextBrowser& shown = *browser();
                const auto atTop = [&] { return shown.cursorForPosition(QPoint(1, 1)).block().text(); };
                const auto laidOutWhole = [&] { return shown.document()->lastBlock().layout()->lineCount() > 0; };
                WaitFor(laidOutWhole);
                const QString section = atTop();
                const int width = shown.viewport()->width();
                gaps.emplace();
                pressed = Clock::now();
                // From the event loop, as a window manager's resize comes, so that the gaps take in what it holds.
                QTimer::singleShot(0, shown.window(), [window = shown.window()] {
                    window->resize(window->width() - 250, window->height());
                });
                WaitFor([&] { return shown.viewport()->width() != width && laidOutWhole(); });
                kept = atTop() == section;
                // The tick after the last slice, which ends the gap that it made.
                const size_t ticks = gaps->Ticks();
                WaitFor([&] { return gaps->Ticks() > ticks; });
            }
            const double shownMs = MillisecondsSince(pressed);
            const double longest = gaps->Read().first;
            Write("reserved-word-help/result",
                  Format("%s %s %d", FloatToStr(shownMs), FloatToStr(longest), static_cast<int>(kept)));
        });
        const auto figures = bench::FiguresIn(Path("reserved-word-help/result"), 3);
        return {figures[0], figures[1], figures[2] > 0};
    }
};

void HelpOnAReservedWord(benchmark::State& state, TReservedWordHelpJourney::TThen then) {
    TReservedWordHelpJourney journey;
    double shown = 0, longest = 0, kept = 0;
    for (auto _ : state) {
        const auto figures = journey.Measure(then);
        shown += figures.ShownMs;
        longest = std::max(longest, figures.LongestGapMs);
        kept += figures.Kept;
    }
    state.counters["shown_at_section_ms"] = shown / double(state.iterations());
    if (then == TReservedWordHelpJourney::TThen::Resized)
        state.counters["section_kept_in"] = kept / double(state.iterations());
    // The worst of the runs: what a user meets now and then.
    state.counters["longest_main_thread_gap_ms"] = longest;
}
// Last measured (release, load 8 to 10 on 15 processors, five runs each, two rounds):
//   first                    shown at its section 233 to 256 ms, longest gap 15 to 18 ms (one round 28 ms)
//   another_while_laid_out   shown at its section 30 to 36 ms, longest gap 13 to 18 ms
// where the build before, which laid the page out down to the second section at one go, took 31 to 51 ms for it.
// And a window made 250 pixels narrower once the page shows at the units' section (load 48 to 51, five runs each, two
// rounds), before and after the viewer laid the page out anew in slices from its top and then showed the section at
// the top again, where the browser laid it out down to the place shown at one go and then showed another:
//   resized                  longest gap 92.9, 87.6 -> 16.1, 29.4 ms; the section kept in 0 -> 5 of 5 runs, the page
//                            laid out whole 88, 85 -> 92, 112 ms after the resize
JOURNEY_BENCHMARK_CAPTURE(HelpOnAReservedWord, first, TReservedWordHelpJourney::TThen::Nothing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
JOURNEY_BENCHMARK_CAPTURE(HelpOnAReservedWord, another_while_laid_out, TReservedWordHelpJourney::TThen::Another)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
JOURNEY_BENCHMARK_CAPTURE(HelpOnAReservedWord, resized, TReservedWordHelpJourney::TThen::Resized)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
