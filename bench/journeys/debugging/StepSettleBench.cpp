// A step over a line in the real window: from the F8 key to the window's first paint and to its last one, once the
// program has stopped again and every debugger window has caught up. The IDE runs offscreen; each paint that any of
// its windows receives counts. "stopped_ms" is when the windows hear of the stop, so the rest of the settle is theirs.
//
// Last measured (release; 15 cores under a load of about 44; 30 steps): the first paint 1.9 ms after the key, settled
// after 5.1 ms at the median and 13.2 ms at the longest, where 10 ms is the limit.
//
// Again (15 cores under a load of 17 to 27; ten runs of 30 steps): the first paint 2.1 to 4.8 ms after the key,
// settled after 7.1 to 12.9 ms at the median, three runs of ten above 10 ms, and 16 to 99 ms at the longest. The
// windows hear of the stop 3.5 to 4.9 ms after the key; the rest is theirs: the editor paints three times, the main
// window once, and the call stack twice, greyed until its frames come and then whole. Reading the stack with the
// stop, where it was asked for at the stop before, left one paint of the call stack but told the stop 4 to 6 ms
// later (a stop told 9.3 and 11.1 ms after the key, against 4.4 and 5.8), and the settle no sooner: 7.6 to 10.3 ms
// against 8.0 to 12.9 ms, the builds in turn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "base/Format.h"
#include "base/StringList.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/inspector/Hovering.h"
#include "ui/Components.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Steps = 30;
/// A program with a record, an array and a routine, stepped through in its loop.
constexpr std::string_view Program =
    "program Steps;\n\ntype\n  TEntry = record\n    Name: string;\n    Amount: Double;\n  end;\n\n"
    "var\n  Entries: array[1..8] of TEntry;\n  Total: Double;\n  I: Integer;\n\n"
    "procedure Add(var Entry: TEntry; Amount: Double);\nbegin\n  Entry.Amount := Entry.Amount + Amount;\nend;\n\n"
    "begin\n  Total := 0;\n  for I := 1 to 100000 do\n  begin\n    Total := Total + I;\n"
    "    Add(Entries[I mod 8 + 1], I);\n  end;\n  Writeln(Total);\nend.\n";

/// How long the window stays without a paint before the step counts as settled.
constexpr std::chrono::milliseconds Quiet(250);

/// The first and the last paint since it was armed.
class TPaintClock : public QObject {
public:
    TPaintClock() { qApp->installEventFilter(this); }
    ~TPaintClock() override { qApp->removeEventFilter(this); }

    void Arm() {
        FFirst.reset();
        FLast = Clock::now();
    }
    std::optional<Clock::time_point> First() const { return FFirst; }
    Clock::time_point Last() const { return FLast; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            FLast = Clock::now();
            if (!FFirst)
                FFirst = FLast;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::optional<Clock::time_point> FFirst;
    Clock::time_point FLast;
};

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

class TStepJourney : public Hovering {
public:
    void TestBody() override {}

    /// The medians of key to first paint and key to settled, the longest settle, the steps and the median of key to the
    /// stop that the windows hear of, in milliseconds.
    std::vector<double> Measure() {
        const std::string program = Write("steps/Steps.spr", Program);
        const std::string source(Program);
        Run({"-NS", program}, [&] {
            if (!Compile())
                throw Exception(BuildMessages());
            tavrin::DebugMgr->ToggleBreakpoint(program, PlaceOf(source, "Total := Total + I").first);
            drossel::TDebugger& debugger = *drossel::EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger());
            debugger.Run();
            WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
            tavrin::DebugMgr->ToggleBreakpoint(program, PlaceOf(source, "Total := Total + I").first);
            // A blinking caret would paint on its own.
            QApplication::setCursorFlashTime(0);
            Settle();
            TPaintClock paints;
            std::vector<double> first, settled, stopped;
            for (int step = 0; step < Steps && debugger.GetProcessState() == TOTAProcessState::Stopped; ++step) {
                int stops = 0;
                std::optional<Clock::time_point> stop;
                const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
                    stops += process && drossel::IsPausedState(process->GetProcessState());
                    if (stops > 0 && !stop)
                        stop = Clock::now();
                });
                paints.Arm();
                const auto key = Clock::now();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
                WaitFor([&] { return stops > 0 && Clock::now() - paints.Last() > Quiet; });
                debugger.EvProcessStateChanged.Remove(handler);
                const auto since = [&](Clock::time_point at) {
                    return std::chrono::duration<double, std::milli>(at - key).count();
                };
                first.push_back(paints.First() ? since(*paints.First()) : -1);
                settled.push_back(since(paints.Last()));
                stopped.push_back(since(stop.value_or(key)));
            }
            Write("step/result", Format("%s %s %s %s %s", FloatToStr(Median(first)), FloatToStr(Median(settled)),
                                        FloatToStr(settled.empty() ? 0 : std::ranges::max(settled)),
                                        FloatToStr(static_cast<double>(settled.size())), FloatToStr(Median(stopped))));
            tavrin::DebugMgr->Reset();
            WaitFor([&] { return debugger.Processes().empty(); });
        });
        std::vector<double> figures;
        for (const auto& figure : Split(Read("step/result"), " "))
            figures.push_back(TryStrToFloat(figure).value_or(-1));
        return figures;
    }
};

void StepOverALineInTheWindow(benchmark::State& state) {
    TStepJourney journey;
    for (auto _ : state) {
        const std::vector<double> figures = journey.Measure();
        state.counters["first_paint_ms"] = figures.at(0);
        state.counters["settled_ms"] = figures.at(1);
        state.counters["longest_settle_ms"] = figures.at(2);
        state.counters["steps"] = figures.at(3);
        state.counters["stopped_ms"] = figures.at(4);
    }
}
BENCHMARK(StepOverALineInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
