// A step over a line in the real window: from the F8 key to the window's first paint and to its last one, once the
// program has stopped again and every debugger window has caught up. The IDE runs offscreen; each paint that any of
// its windows receives counts.
//
// Last measured (release; 15 cores under a load of about 44; 30 steps): the first paint 1.9 ms after the key, settled
// after 5.1 ms at the median and 13.2 ms at the longest, where 10 ms is the limit.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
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

    /// The medians and the longest of key to first paint and key to settled, in milliseconds.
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
            std::vector<double> first, settled;
            for (int step = 0; step < Steps && debugger.GetProcessState() == TOTAProcessState::Stopped; ++step) {
                int stops = 0;
                const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
                    stops += process && drossel::IsPausedState(process->GetProcessState());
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
            }
            Write("step/result", Format("%s %s %s %s", FloatToStr(Median(first)), FloatToStr(Median(settled)),
                                        FloatToStr(settled.empty() ? 0 : std::ranges::max(settled)),
                                        FloatToStr(static_cast<double>(settled.size()))));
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
    }
}
BENCHMARK(StepOverALineInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
