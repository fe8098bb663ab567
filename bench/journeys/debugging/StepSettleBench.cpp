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
//
// "editor_paints" and "call_stack_paints" count, at the median of the steps, the paints of the editor's text and of
// the call stack's rows. Now that the call stack keeps its rows until the new stack comes, unless the program runs or
// the stack is read for longer than a step takes, and a step no longer asks gdb for the depth first (15 cores under a
// load of 28 to 31; three runs of 30 steps, the builds in turn): the call stack paints once a step, where it painted
// twice, and the editor once (in one run twice); settled after 8.3 to 9.5 ms at the median, against 10.8 to 12.7 ms;
// the first paint 2.8 to 4.1 ms after the key, against 5.0 to 5.3 ms; the stop told after 3.3 to 4.1 ms, against 4.3
// to 5.2 ms; the longest settle 21 to 40 ms, against 25 to 65 ms. Under a load of 23 to 24 the settle was the same in
// both (6.1 to 7.4 ms against 6.1 to 7.3 ms), the call stack painting once against twice, the editor twice in both:
// the last paint is the call stack's rows once gdb has listed the frames, which it is asked for as the stop is told,
// and the editor's first paint is its execution point, which goes as soon as the program runs on.
//
// "editor_paints_mean" and "call_stack_paints_mean" are the means of the same counts, which a median of 1 or 2 hides.
// Now that the execution point stays until the program has run on for longer than a step takes (15 cores under a
// load of 31 to 32; three runs of 30 steps each, the editor package of before and after in turn): the editor paints
// once on every step, a mean of 1.0 in each run, against 1.67, 1.53 and 1.33; the call stack 1.0 to 1.03 in both. The
// settle is no sooner at this load: 4.8 to 10.4 ms at the median against 6.1 to 7.5 ms.
//
// Again, now that the kernel does a third less work a step (a debug build, the one measured this time; 15 cores under
// a load of 15 to 23; eight runs of 30 steps): settled after 4.8 to 8.1 ms at the median, none above 10 ms; the first
// paint 1.7 to 4.4 ms after the key; the stop told after 2.3 to 3.2 ms; the editor and the call stack painting once a
// step (means of 1.0 to 1.03); the longest settle 6.6 to 188 ms, a step that the load held up. Timed by hand in one
// run, the engine and the windows take 0.23 ms at the median to hear that the program runs and 1.3 ms to hear that it
// stopped; the kernel's own part of a step is under 0.2 ms (the step benchmark's note).
//
// Again (release; 15 cores under a load of 11 to 15; two runs of 30 steps, the build of before in turn): settled after
// 3.4 and 2.6 ms at the median, the first paint 1.0 and 0.9 ms after the key, the stop told after 1.8 and 1.5 ms;
// the build before 2.8 ms in both. The longest settle, 82 and 175 ms against 9 and 196 ms, is a step that the load
// held up in either build.
//
// It was not the load: in each run one step, the fourth or the first, settled after 88 to 243 ms (a debug build; 15
// cores under a load of 17 to 28; three runs), where the watch and the call stack painted again, a call posted from
// the thread that reads how the run-time library declares its names. That reading, from the kept copy, ends a second
// or so after the program starts, and every debugger window then read the stop again, though none had asked for a
// name meanwhile: the program's own names are spelled by its sources. Now the windows read it again only where a name
// went unanswered (a load of 11 to 17; three runs): the longest settle 5.9, 10.7 and 15.8 ms, the median 4.1 to 4.3
// ms (the third run traced every post: 11.7 ms), the first paint 1.4 ms after the key.
//
// Again (release; 15 cores; one run of 30 steps each): under a load of 22 to 27, the first paint 1.2 ms after the
// key, settled after 4.3 ms at the median and 9.5 ms at the longest; under a load of 56 to 66, 0.9, 3.8 and 10.3 ms.
//
// Again (release; 15 cores under a load of 11, 18 and 23; three runs of 30 steps): the first paint 0.86 to 0.93 ms
// after the key, settled after 2.4 to 2.8 ms at the median and 2.7 to 6.1 ms at the longest, the stop told after 1.4
// to 1.6 ms; the editor and the call stack painted once a step. The main thread's longest time without serving an
// event was 9.5 to 18.5 ms, each in a wait of the bench's own.
//
// Again, now that what gdb tells of types and values is kept for the stop and gdb's language is changed only where a
// command needs it (release; 15 cores under a load of 6 to 8; three runs of 30 steps each, the debug kernel of before
// and after in turn): the first paint 0.81 to 0.87 ms after the key, settled after 2.6 to 2.9 ms at the median and
// 3.3 to 4.5 ms at the longest, the stop told after 1.5 to 1.6 ms; before, 0.79 to 0.94, 2.4 to 3.0, 4.8 to 9.9 and
// 1.5 to 1.6 ms.
//
// Again on 2027-01-03 (release; 15 cores shared with other builds and tests under a load of 37 to 45; three runs of
// 30 steps among the other figures of a round): the first paint 0.87 to 0.93 ms after the key, settled after 3.2 to
// 3.9 ms at the median and 5.9, 8.2 and 17.1 ms at the longest, the stop told after 1.7 to 2.2 ms; the editor and
// the call stack painted once a step.
//
// Again, now that the call stack's rows show an open array as still coming and have gdb read it without waiting
// (release; 15 cores under a load of 24 to 25; two runs of 30 steps each, the window of before and after in turn): the
// first paint 0.81 and 0.92 ms after the key, settled after 2.9 and 3.4 ms at the median and 6.9 and 8.6 ms at the
// longest, the stop told after 1.6 and 1.8 ms; before, 0.95 and 0.99, 3.7 and 4.7, 8.4 and 19.7, 1.9 and 2.2 ms.
//
// Again, now that the frames' arguments go to gdb with the last batch of their routine names, where they waited for
// those names' answers (release; 15 cores under a load of 15 to 17; three runs of 30 steps each, the debug kernel of
// before and after in turn): settled after 3.1 to 3.4 ms at the median against 3.5 to 3.6 ms, the first paint 0.95 to
// 0.97 ms after the key against 0.90 to 1.14 ms. Beside the build from before the Call Stack read open arrays without
// waiting, in turn (a load of 14 to 17): settled after 2.7 to 2.9 ms at the median against 2.8 to 3.5 ms, the longest
// 3.3 to 6.8 ms against 7.2 to 14.1 ms.
//
// Again, now that Show Execution Point and a breakpoint's logged frames read without waiting (release; 15 cores under
// a load of 14 to 15; three runs of 30 steps each, the build of before and after in turn): the first paint 0.85 to
// 0.87 ms after the key, settled after 3.0 to 3.2 ms at the median and 6.6 to 8.9 ms at the longest, the stop told
// after 1.6 to 1.7 ms; before, 0.90 to 1.42, 3.3 to 3.8, 4.8 to 37.5 and 1.7 to 2.3 ms. A step asks nothing new.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <numeric>
#include <optional>
#include <vector>

#include "base/EnvironmentVariables.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "bench/journeys/Figures.h"
#include "bench/support/Medians.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/CallStac.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/inspector/Hovering.h"
#include "ui/Components.h"
// Last, as X's own header defines names that others use.
#include "bench/support/Screen.h"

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

/// A routine with an open array, stepped through in its loop: each stop's call stack has an open array to read.
constexpr std::string_view OpenArrayProgram =
    "program Steps;\n\nvar\n  Total: Integer;\n\n"
    "procedure Walk(const Values: array of Integer);\nvar\n  I: Integer;\nbegin\n"
    "  for I := 1 to 100000 do\n  begin\n    Total := Total + Values[I mod 4];\n  end;\nend;\n\n"
    "begin\n  Total := 0;\n  Walk([1, 2, 3, 4]);\n  Writeln(Total);\nend.\n";

/// How long the window stays without a paint before the step counts as settled.
constexpr std::chrono::milliseconds Quiet(250);

/// The first and the last paint since it was armed, and how often the editor's text and the call stack's rows were
/// painted meanwhile.
class TPaintClock : public QObject {
public:
    TPaintClock() { qApp->installEventFilter(this); }
    ~TPaintClock() override { qApp->removeEventFilter(this); }

    void Arm() {
        FFirst.reset();
        FLast = Clock::now();
        FEditorPaints = FCallStackPaints = FPaints = 0;
    }
    std::optional<Clock::time_point> First() const { return FFirst; }
    Clock::time_point Last() const { return FLast; }
    int EditorPaints() const { return FEditorPaints; }
    int CallStackPaints() const { return FCallStackPaints; }
    /// Every widget's, a window's children each counting.
    int Paints() const { return FPaints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            FLast = Clock::now();
            if (!FFirst)
                FFirst = FLast;
            ++FPaints;
            Count(watched);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    /// Both paint their viewports.
    void Count(QObject* watched) {
        auto* widget = dynamic_cast<QWidget*>(watched);
        auto* area = widget ? dynamic_cast<QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
        if (!area || area->viewport() != widget)
            return;
        if (dynamic_cast<tavrin::TCustomEditControl*>(area))
            ++FEditorPaints;
        else if (area->objectName() == "CallStackTree")
            ++FCallStackPaints;
    }

    std::optional<Clock::time_point> FFirst;
    Clock::time_point FLast;
    int FEditorPaints = 0, FCallStackPaints = 0, FPaints = 0;
};

double Mean(const std::vector<double>& values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

class TStepJourney : public Hovering {
public:
    void TestBody() override {}

    /// The medians of key to first paint and key to settled, the longest settle, the steps and the median of key to the
    /// stop that the windows hear of, in milliseconds; then the medians of the editor's and the call stack's paints,
    /// their means, and the median of every widget's paints.
    /// Where the Call Stack is asked for, it is opened at the first stop, and closed again where it is to be hidden.
    enum class TCallStack { AsItIs, Shown, Hidden };

    std::vector<double> Measure(std::string_view text = Program, std::string_view line = "Total := Total + I",
                                TCallStack callStack = TCallStack::AsItIs) {
        if (!Display.empty())
            UseDisplay(Display);
        const std::string program = Write("steps/Steps.spr", text);
        const std::string source(text);
        Run({"-NS", program}, [&] {
            if (!Compile())
                throw Exception(BuildMessages());
            tavrin::DebugMgr->ToggleBreakpoint(program, PlaceOf(source, line).first);
            drossel::TDebugger& debugger = *drossel::EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger());
            debugger.Run();
            WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
            tavrin::DebugMgr->ToggleBreakpoint(program, PlaceOf(source, line).first);
            if (callStack != TCallStack::AsItIs) {
                Menu("DebugCallStackCommand");
                auto& window = Get<tavrin::TCallStackWindow>("CallStackWindow");
                WaitFor([&] { return window.isVisible() && !window.Waiting(); });
                if (callStack == TCallStack::Hidden)
                    window.close();
                WaitFor([&] { return window.isVisible() == (callStack == TCallStack::Shown); });
            }
            QWidget* keys = Windows != TWindows::Editor ? ShowTheDebugWindows() : nullptr;
            // A blinking caret would paint on its own.
            QApplication::setCursorFlashTime(0);
            Settle();
            TPaintClock paints;
            std::vector<double> first, settled, stopped, editorPaints, callStackPaints, allPaints;
            for (int step = 0; step < Steps && debugger.GetProcessState() == TOTAProcessState::Stopped; ++step) {
                int stops = 0;
                std::optional<Clock::time_point> stop;
                const auto handler = debugger.EvProcessStateChanged.Add(nullptr, [&](drossel::TProcess* process) {
                    stops += process && drossel::IsPausedState(process->GetProcessState());
                    if (stops > 0 && !stop)
                        stop = Clock::now();
                });
                // The debugger may still tell what the windows asked at the stop before.
                WaitFor([] {
                    Get<TAction>("RunStepOverItem").Update();
                    return Get<TAction>("RunStepOverItem").isEnabled();
                });
                paints.Arm();
                const auto key = Clock::now();
                QTest::keyClick(keys ? keys : QApplication::focusWidget(), Qt::Key_F8);
                WaitFor([&] { return stops > 0 && Clock::now() - paints.Last() > Quiet; });
                debugger.EvProcessStateChanged.Remove(handler);
                const auto since = [&](Clock::time_point at) {
                    return std::chrono::duration<double, std::milli>(at - key).count();
                };
                first.push_back(paints.First() ? since(*paints.First()) : -1);
                settled.push_back(since(paints.Last()));
                stopped.push_back(since(stop.value_or(key)));
                editorPaints.push_back(paints.EditorPaints());
                callStackPaints.push_back(paints.CallStackPaints());
                allPaints.push_back(paints.Paints());
            }
            Write("step/result", Format("%s %s %s %s %s %s %s %s %s %s", FloatToStr(bench::Median(first)),
                                        FloatToStr(bench::Median(settled)),
                                        FloatToStr(settled.empty() ? 0 : std::ranges::max(settled)),
                                        FloatToStr(static_cast<double>(settled.size())),
                                        FloatToStr(bench::Median(stopped)), FloatToStr(bench::Median(editorPaints)),
                                        FloatToStr(bench::Median(callStackPaints)), FloatToStr(Mean(editorPaints)),
                                        FloatToStr(Mean(callStackPaints)), FloatToStr(bench::Median(allPaints))));
            tavrin::DebugMgr->Reset();
            WaitFor([&] { return debugger.ProcessList().Items().empty(); });
        });
        return bench::FiguresIn(Path("step/result"), 10);
    }

    /// The X server that the IDE's window shows on; offscreen where empty.
    std::string Display;
    /// Which windows show beside the editor: none, the Call Stack and the Watches with a watch on each of the
    /// program's variables, or those and the whole CPU view, which takes the editor's place.
    enum class TWindows { Editor, CallStackAndWatches, AndCpu };
    TWindows Windows = TWindows::Editor;

private:
    /// Answers the editor, where the keys go; the whole CPU view takes its place on the screen.
    QWidget* ShowTheDebugWindows() const {
        QWidget* editor = QApplication::focusWidget();
        Menu("DebugCallStackCommand");
        auto& callStack = Get<tavrin::TCallStackWindow>("CallStackWindow");
        Menu("DebugWatchesCommand");
        auto& watches = Get<tavrin::TWatchWindow>("WatchWindow");
        for (const char* expr : {"Total", "I", "Entries[1]", "Entries"})
            watches.AddWatch(expr);
        if (Windows == TWindows::AndCpu) {
            WaitFor([] {
                Get<TAction>("ViewCPUItem").Update();
                return Get<TAction>("ViewCPUItem").isEnabled();
            });
            Menu("ViewCPUItem");
        }
        WaitFor([&] {
            return callStack.isVisible() && !callStack.Waiting() && watches.isVisible() &&
                   watches.GetWatchItemCount() == 4 && !watches.GetWatchValue(3).empty();
        });
        editor->window()->raise();
        editor->activateWindow();
        editor->setFocus();
        return editor;
    }
};

/// The X server of this process where it was given one, else a private one with a window manager.
std::string RealDisplay() {
    if (const auto given = FindEnvironmentVariable("DISPLAY"); given && !given->empty())
        return *given;
    static bench::TScreen screen;
    for (const std::string& entry : screen.Environment({}))
        if (entry.starts_with("DISPLAY="))
            return entry.substr(std::string_view("DISPLAY=").size());
    throw Exception("The X server has no name");
}

void Count(benchmark::State& state, const std::vector<double>& figures) {
    state.counters["first_paint_ms"] = figures.at(0);
    state.counters["settled_ms"] = figures.at(1);
    state.counters["longest_settle_ms"] = figures.at(2);
    state.counters["steps"] = figures.at(3);
    state.counters["stopped_ms"] = figures.at(4);
    state.counters["editor_paints"] = figures.at(5);
    state.counters["call_stack_paints"] = figures.at(6);
    state.counters["editor_paints_mean"] = figures.at(7);
    state.counters["call_stack_paints_mean"] = figures.at(8);
    state.counters["paints"] = figures.at(9);
}

void StepOverALineInTheWindow(benchmark::State& state) {
    TStepJourney journey;
    for (auto _ : state)
        Count(state, journey.Measure());
}
JOURNEY_BENCHMARK(StepOverALineInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same step with the IDE's window on an X server, as on a user's desktop, where each paint goes to the screen;
// "paints" counts every widget's paints at the median of the steps.
//
// Last measured (release; 15 cores under a load of 7 to 11; one run of 30 steps each, beside the offscreen window in
// the same run): the first paint 0.85 to 1.28 ms after the key, settled after 3.0 to 4.6 ms at the median, 15 paints a
// step; offscreen 3.0 ms.
//
// Last measured (release; 15 cores under a load of 8 to 11; four runs of 30 steps, the build of before and after in
// turn), now that the stop's editor window is activated without a round trip to the X server, and not at all when it
// is active already: the first paint 2.08 to 2.34 ms after the key, settled after 2.86 to 3.18 ms at the median, the
// longest step 3.8 to 5.6 ms; before, when each stop's activation ended in the toolkit's wait for the server, 2.27 to
// 2.56 ms, 2.88 to 3.47 ms and 4.1 to 9.9 ms.
void StepOverALineInARealWindow(benchmark::State& state) {
    TStepJourney journey;
    journey.Display = RealDisplay();
    for (auto _ : state)
        Count(state, journey.Measure());
}
JOURNEY_BENCHMARK(StepOverALineInARealWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same step with the Call Stack and the Watches shown beside the editor (0), and the whole CPU view as well (1);
// the same in the real window (2, 3).
//
// Last measured (release; 15 cores under a load of 7 to 11; one run of 30 steps each, the build of before, with the
// Watches' cut and with both cuts in turn): now that a step no longer greys the Watches for each value asked and
// shows them whole again, the Watches and the Call Stack paint 29 to 30 widgets a step where they painted 112 and 113;
// with the CPU view too 273 and 276 where 313 and 335, and now that the CPU view's status line keeps its place while
// the program runs, 164 and 173. The first paint stays 0.8 to 1.1 ms after the key (the CPU view 1.2 to 4.2 ms). The
// settle does not follow: 16.5 to 23.9 ms at the median with the Watches, against 18.7 to 30.2 ms, and 52 to 54 ms
// with the CPU view in each build, where 10 ms is the limit. What holds it is the step's own buttons: the actions are
// updated 25 ms after the key, while the watches' values are still being read one after the other, and while a call
// of the debugger waits for its answer the step commands are refused, so the toolbar paints them disabled then and
// enabled at the next update, 25 ms later. The watches read four values, each asked and then walked in turn, each a
// round trip through gdb and a turn of the main thread: 30 to 35 ms a step with the CPU view, whose panes are read as
// well.
//
// Again, now that the step commands stay offered at a stop while the watches are read (release; 15 cores under a load
// of 67 to 80; one run of 30 steps each, the build of before, after, and after again in turn): the toolbar no longer
// paints them disabled and enabled again, 30 to 32 widgets painted a step against 42, and settled after 47.9 and 49.2
// ms at the median with the Watches (the real window 62.5 and 49.3 ms) against 78.5 ms (80.8 ms); the first paint 0.9
// to 2.0 ms after the key in both; the editor alone 4.5 and 5.8 ms against 5.2 ms in the same runs. What holds the
// settle now is the watches' values themselves, each read in turn through gdb.
//
// Again, now that what stays the same while the program stays in one routine is kept from stop to stop (a watch's
// type and bounds, a global's address, the symbol at an address, which the Call Stack shares, whether the routine is
// nested) and the watches take the innermost frame from the stop, where they read the stack a second time (release;
// 15 cores under a load of 8 to 9; two runs of 30 steps each, the debug kernel of before and after in turn, beside
// the editor alone in the same runs): a step sends gdb 7 commands where it sent 53 (the step, the stack, the call
// stack's arguments and the four values); settled after 6.7 and 9.5 ms at the median with the Watches against 16.0
// and 15.7 ms, and in the real window (2) after 10.3 and 12.3 ms against 18.7 and 17.9 ms; the longest settle in the
// real window 17.8 and 22.1 ms against 25.4 and 21.5 ms; the first paint 0.8 to 1.4 ms after the key in both. The
// editor alone settled after 2.3 ms in both runs against 3.0 and 2.8 ms, in the real window 2.6 and 3.1 ms against
// 3.0 and 3.1 ms. The real window is still above the limit: the Watches ask each watch's value and then its walk, one
// after the other, each answered on the main thread before the next is asked, eight turns a step for four watches.
//
// Again, now that the Watches paint their rows together once every value has come, and walk a value that had no
// members at the stop before only after that (release; 15 cores under a load of 15 to 28; three runs of 30 steps each,
// the build of before and after in turn, beside the editor alone in the same runs): settled after 6.4 to 8.7 ms at
// the median with the Watches against 8.0 to 11.0 ms, and in the real window (2) after 9.4, 9.8 and 11.3 ms against
// 12.1, 11.5 and 15.9 ms; the longest settle in the real window 16.4 to 19.0 ms against 21.6 to 58.1 ms; 23 and 24
// widgets painted a step against 29 and 30; the first paint 0.8 to 2.5 ms after the key in both. The editor alone
// settled after 2.6 to 3.2 ms in both, in the real window 3.1 to 4.2 ms. Each value is still asked once the one before
// it is in, through a turn of the main thread: five turns before the rows show for four watches, the array's walk
// among them, and the three other walks after.
//
// Again, now that a step keeps the Watches' rows of the stop before until their new values come, and keeps the
// watches' inspectors from stop to stop, where every row was painted with its value coming and the program not
// accessible before the values came (release; 15 cores under a load of 9 to 24; three runs of 30 steps each, the build
// of after, before and after in turn, beside the editor alone in the same runs): settled after 5.4 and 5.8 ms at the
// median with the Watches against 6.5 ms, and in the real window (2) after 6.9 and 6.9 ms against 8.2 ms, under the
// 10 ms limit; the longest settle in the real window 8.8 and 14.9 ms against 16.4 ms; 20 widgets painted a step
// against 22; the first paint 1.9 to 2.7 ms after the key in both. The editor alone settled after 2.4 to 2.8 ms in
// the same runs, in the real window 2.7 to 3.0 ms.
void StepOverALineWithTheDebugWindows(benchmark::State& state) {
    TStepJourney journey;
    if (state.range(0) >= 2)
        journey.Display = RealDisplay();
    journey.Windows = state.range(0) % 2 ? TStepJourney::TWindows::AndCpu : TStepJourney::TWindows::CallStackAndWatches;
    for (auto _ : state)
        Count(state, journey.Measure());
}
JOURNEY_BENCHMARK(StepOverALineWithTheDebugWindows)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same step in a routine with an open array, the Call Stack shown (0) and closed at the first stop (1); its peer,
// the step of the program without one, the Call Stack closed likewise (2).
//
// Last measured (release; 15 cores under a load of 25 to 29; two runs of 30 steps each, interleaved): with the Call
// Stack closed, where every frame's open arrays are still read after each stop, settled after 2.63 and 2.89 ms at the
// median and the stop told after 1.82 and 2.05 ms, against 2.51 and 2.59 ms and 1.74 and 1.82 ms for the program
// without one: the reading costs a hidden window's step nothing beyond the noise, and is kept. Shown, the Call Stack
// paints three times a step, its rows once the arrays have come, and the step settles after 6.23 and 8.68 ms.
//
// Again, now that a step keeps the Call Stack's rows of the stop before until the new rows in view have their
// elements, and the rows read in one turn are fetched and painted together (release; 15 cores; two runs of 30 steps
// each, the window of before and then after): shown, the Call Stack paints once a step, where it painted three times,
// and the step settles after 6.40 and 5.27 ms at the median under a load of 20, against 10.02 and 8.50 ms under a load
// of 33; the longest settle 13.1 and 9.2 ms against 29.5 and 31.3 ms. The peer, the program without one and the Call
// Stack closed, settled after 2.54 ms beside the former and 2.90 and 2.81 ms beside the latter.
void StepOverALineWithAnOpenArrayInTheWindow(benchmark::State& state) {
    TStepJourney journey;
    const auto callStack = state.range(0) ? TStepJourney::TCallStack::Hidden : TStepJourney::TCallStack::Shown;
    const bool openArray = state.range(0) < 2;
    for (auto _ : state) {
        const std::vector<double> figures =
            openArray ? journey.Measure(OpenArrayProgram, "Total := Total + Values[I mod 4]", callStack)
                      : journey.Measure(Program, "Total := Total + I", callStack);
        state.counters["first_paint_ms"] = figures.at(0);
        state.counters["settled_ms"] = figures.at(1);
        state.counters["longest_settle_ms"] = figures.at(2);
        state.counters["stopped_ms"] = figures.at(4);
        state.counters["call_stack_paints"] = figures.at(6);
    }
}
JOURNEY_BENCHMARK(StepOverALineWithAnOpenArrayInTheWindow)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
