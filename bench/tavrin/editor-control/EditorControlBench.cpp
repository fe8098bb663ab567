#include <benchmark/benchmark.h>

#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "base/Environment.h"
#include "bench/support/StillestGap.h"
#include "edit-engine/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/control/EditorTextCommands.h"
#include "tavrin/editor/control/search/EditorSearch.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "tavrin/editor/search/VClient.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tests/tavrin/editor-control/Controls.h"

namespace {

/// A large window on the middle of a text.
struct TShownText : tavrin::TControlTest {
    explicit TShownText(int lines) {
        std::string text;
        for (int line = 0; line < lines; ++line)
            text += "  if Items[Index].Name = 'first' then Inc(Total, 42);  // Counts them.\n";
        Control->resize(1200, 900);
        Show(text);
        Control->ShowLineCol(lines / 2, 3);
        QApplication::processEvents();
    }
    void TestBody() override {}
};

/// One line of code with tabs and accented letters, long enough to fill `bytes`, with the caret at its end.
struct TLongLine : tavrin::TControlTest {
    TLongLine(int bytes, std::string_view name) {
        std::string text;
        while (std::ssize(text) < bytes)
            text += "if Items[Index].Name = 'Grüße' then\tInc(Total, 42); ";
        Control->resize(1200, 900);
        Show(text + "\nend.\n", name);
        Control->ShowLineCol(1, 1);
        tavrin::CursorRightOfLine(View(), true);
        Control->Refresh();
        QApplication::processEvents();
    }
    void TestBody() override {}
};

/// The control under a status bar in a window of its own, which notes when each of its frames has been painted.
struct TWindowedText : tavrin::TControlTest, tavrin::IStatusWindow {
    /// The window: its frames are painted when it handles its update request.
    struct TWindow : QWidget {
        bool event(QEvent* event) override {
            const bool handled = QWidget::event(event);
            if (event->type() == QEvent::UpdateRequest)
                Painted = std::chrono::steady_clock::now();
            return handled;
        }
        std::chrono::steady_clock::time_point Painted;
    };

    /// So many lines of code, or with `lineBytes` one line of so many bytes in their middle, the caret at its end.
    explicit TWindowedText(int lines, int lineBytes = 0) {
        auto* column = new QVBoxLayout(&Window);
        column->setContentsMargins({});
        column->addWidget(Control.get());
        column->addWidget(&Bar);
        // As a page of code asks for them: the caret's place is the second.
        Bar.Configure({{.Width = 60}, {.Width = 85, .Centered = true}, {.Width = 75}, {.Width = 75}});
        Control->SetStatus(&Status);
        // The long line comes after the routines of the first half, where the caret is put.
        const int middle = lines / 12 * 6 + 4;
        std::string text, longLine;
        for (int line = 0; line < lines / 6; ++line) {
            if (line == lines / 12 && lineBytes > 0) {
                while (std::ssize(longLine) < lineBytes)
                    longLine += "  S := S + 'Grüße' + IntToStr(A * 7);\t";
                text += longLine + "\n";
            }
            text +=
                "function F(A: Integer): string;\nbegin\n  // step\n  Result := 'value ' + IntToStr(A * 7);\nend;\n\n";
        }
        Window.resize(1200, 900);
        Window.show();
        Show("unit Sample;\ninterface\nimplementation\n" + text + "end.\n");
        Control->setFocus();
        Control->ShowLineCol(lineBytes > 0 ? middle : lines / 2, 3);
        if (lineBytes > 0) {
            tavrin::CursorRightOfLine(View(), true);
            Control->Refresh();
        }
        QApplication::processEvents();
    }
    ~TWindowedText() override {
        Control->SetStatus(nullptr);
        Control->setParent(nullptr);
    }
    void TestBody() override {}

    bool ShowsCodeView() override { return true; }
    void SetPanelText(int panel, std::string_view text) override { Bar.SetPanelText(panel, text); }
    void SetSimpleText(std::string_view text) override { Bar.SetSimpleText(text); }
    bool FitsStatusBar(std::string_view text) override { return Bar.Fits(text); }
    void ShowViewBar(bool) override {}
    void ShowRecordToolBar(bool) override {}
    void UpdateIncrSearchText() override {}
    void SetSearchWrapIndicator(bool) override {}

    TWindow Window;
    tavrin::TEditorStatusBar Bar;
    tavrin::TStatus Status{*this};
};

void UseOffscreenDisplay() {
    static const TTempDirectory home;
    SetEnvironmentVariable("XDG_CONFIG_HOME", home / "config");
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
}

/// Each step in turn, the sign going from one to the other, timed until its pixels are painted.
void TakeSteps(benchmark::State& state, tavrin::TEditControl& control, void (*step)(tavrin::TEditControl&, int sign)) {
    int sign = 1;
    for (auto _ : state) {
        step(control, sign = -sign);
        QApplication::processEvents();
    }
}

/// Each step is timed until its pixels are painted.
void Measure(benchmark::State& state, void (*step)(tavrin::TEditControl&, int sign)) {
    UseOffscreenDisplay();
    TShownText shown(static_cast<int>(state.range()));
    TakeSteps(state, *shown.Control, step);
}

/// The same steps at the end of a line of so many bytes; they should cost as much as on a short line. After a change
/// of the line a highlighter goes on from a point of its last scan before the change until it meets that scan again.
// Last measured (release, offscreen, 15 cores under a load of 21 to 32), a key or its undo at the end of a Pascal line
// of 10 MB, before and after the highlighter went on from near the change in place of scanning the line whole twice:
// 60.1 ms -> 117 us; at 80 bytes 36 -> 38 us, plain text 44 -> 62 us at 10 MB. At the line's start (load 43): 469 us,
// against 44 us at 80 bytes, most of it moving the line's bytes and their codes along by one. In JavaScript (load 56),
// before and after its highlighter went on from inside a line too: 112.7 ms -> 119 to 559 us, the CPU 90.3 ms -> 102
// to 179 us; in a web page (load 46) 55.7 ms -> 96 us. C, C++, C#, IDL, SQL, PHP and style sheets go on likewise.
void MeasureAtLineEnd(benchmark::State& state, void (*step)(tavrin::TEditControl&, int sign), std::string_view name) {
    UseOffscreenDisplay();
    TLongLine shown(static_cast<int>(state.range()), name);
    TakeSteps(state, *shown.Control, step);
}

void TypeOrUndo(tavrin::TEditControl& control, int sign) {
    sign < 0 ? QTest::keyClick(&control, 'x') : control.TextCommands().Undo();
}

/// The same at the line's start, the whole line behind the key.
void TypeOrUndoAtStart(tavrin::TEditControl& control, int sign) {
    if (sign < 0)
        tavrin::CursorLeftOfLine(*control.EkView(), true);
    TypeOrUndo(control, sign);
}

void ScrollALine(tavrin::TEditControl& control, int sign) {
    control.ScrollBars().ScrollLines(sign);
}

void ScrollAPage(tavrin::TEditControl& control, int sign) {
    control.ScrollBars().ScrollPages(sign);
}

/// End, then Home: both must go to and fro as fast on a long line as on a short one.
void EndOrHome(tavrin::TEditControl& control, int sign) {
    sign < 0 ? tavrin::CursorRightOfLine(*control.EkView(), true) : tavrin::CursorLeftOfLine(*control.EkView(), true);
    control.Refresh();
}

void LeftOrRight(tavrin::TEditControl& control, int sign) {
    sign < 0 ? tavrin::CursorChLeft(*control.EkView(), true) : tavrin::CursorChRight(*control.EkView(), true);
    control.Refresh();
}

/// A typed key until the frame that shows it has been painted, with what else the key changes on the screen (the
/// status bar); what follows that frame, as the page's reports, is not timed. Each key is undone before the next.
// Last measured (release, offscreen, 15 cores under a load of 26 to 28, the medians of 3 runs of 1,000 keys, the build
// before in the same minutes, interleaved), before and after the status bar's caret place waited for the key's frame
// and a key stopped looking code insight up among the IDE's services: at 3,000 lines 45.5, 47.9, 31.9 -> 31.4, 26.7,
// 27.6 us; at 1,000,000 lines 40.3, 43.6, 51.4 -> 25.6, 26.7, 27.4 us. The key, its frame and what follows it cost the
// thread as much as before (55 to 60 us of CPU each): the label is now painted in a frame of its own after it. In the
// whole IDE at 1,000,000 lines (release, under the profiler, instructions of the main thread over six keys each): from
// the key's event to its frame sent 330,000-410,000 -> 140,000-170,000; the frame itself 236,000-276,000 -> 86,000-
// 95,000, of which the status bar's label was 68,000-115,000, laid out and painted with the edited line; the key's
// handler 88,000-124,000 -> 43,000-66,000, of which the label's text was laid out in 33,000 and code insight was
// looked up in some 11,000.
// With a line of 10 MB in a unit of 3,000 lines and the caret at its end, the same build before and after the
// highlighter went on from near the change (load 21 to 32): 59,660 -> 70 us; the thread's CPU 117,891 -> 143 us.
void TypeUntilPainted(benchmark::State& state) {
    UseOffscreenDisplay();
    TWindowedText shown(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        const auto pressed = std::chrono::steady_clock::now();
        QTest::keyClick(shown.Control.get(), 'x');
        while (shown.Window.Painted < pressed)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(std::chrono::duration<double>(shown.Window.Painted - pressed).count());
        QApplication::processEvents();
        shown.Control->TextCommands().Undo();
        QApplication::processEvents();
    }
}

/// A step until the frame that shows it has been painted.
template <typename Step>
std::chrono::duration<double> UntilPainted(TWindowedText& shown, Step step) {
    const auto pressed = std::chrono::steady_clock::now();
    step();
    while (shown.Window.Painted < pressed)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return shown.Window.Painted - pressed;
}

/// Four keys, untimed, then their undo until its frame: keys typed in a row are undone as one. An undo should cost
/// what the keys did, whatever the unit's length.
// Last measured (release, offscreen, 15 cores under a load of 25), two runs: at 3,000 lines 17.1, 17.6 us; at
// 1,000,000 lines 19.1, 18.2 us, as a key costs (22 to 25 us). In the debug build 76 and 87 us.
void UndoUntilPainted(benchmark::State& state) {
    UseOffscreenDisplay();
    TWindowedText shown(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        for (int key = 0; key < 4; ++key) {
            QTest::keyClick(shown.Control.get(), 'x');
            QApplication::processEvents();
        }
        state.SetIterationTime(UntilPainted(shown, [&] { shown.Control->TextCommands().Undo(); }).count());
        QApplication::processEvents();
        for (int rest = 0; rest < 3; ++rest)
            shown.Control->TextCommands().Undo();
        QApplication::processEvents();
    }
}

/// The caret to the unit's end, then back to its start, each until its frame; neither should lay out every line.
// Last measured (release, offscreen, 15 cores under a load of 25), the longer of the two, two runs: at 3,000 lines
// 12.6, 15.5 us; at 1,000,000 lines 15.5, 16.7 us. In the debug build 25 and 28 us.
void EndOfUnitOrStartUntilPainted(benchmark::State& state) {
    UseOffscreenDisplay();
    TWindowedText shown(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        const auto there = UntilPainted(shown, [&] {
            tavrin::EndCursor(*shown.Control->EkView());
            shown.Control->Refresh();
        });
        QApplication::processEvents();
        const auto back = UntilPainted(shown, [&] {
            tavrin::HomeCursor(*shown.Control->EkView());
            shown.Control->Refresh();
        });
        state.SetIterationTime(std::max(there, back).count());
        QApplication::processEvents();
    }
}

/// The caret to the end of a unit of ordinary code of some 20 MB, as just opened: nothing of it has been coloured yet.
/// The frame at the end should cost what its lines do; the colours of the lines above are worked out after it, in
/// slices, and the state counter "settled" is the time until the colours at the end are right.
// Last measured (release, offscreen, 15 cores under a load of 4 to 5), 1,300,000 lines of 20.6 MB, the build before and
// after the lines far below the last one classed were painted from a guess: 46.4 ms -> 0.47 to 0.57 ms, with the
// colours right 42 to 44 ms after the key, in slices of 3 ms. The case above at 1,000,000 lines starts half way down;
// its first two rounds now wait behind a slice of that work, 3 to 6 ms, where the frame at the end had classed the half
// below.
void EndOfAnOpenedUnitUntilPainted(benchmark::State& state) {
    UseOffscreenDisplay();
    TWindowedText shown(static_cast<int>(state.range(0)), 0);
    double settled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tavrin::HomeCursor(*shown.Control->EkView());
        shown.Control->Refresh();
        QApplication::processEvents();
        shown.View().Editor->Classes().Invalidate();
        state.ResumeTiming();
        // The control is painted at once: the window's next frame may come before the control's part of it.
        const auto start = std::chrono::steady_clock::now();
        tavrin::EndCursor(*shown.Control->EkView());
        shown.Control->Refresh();
        shown.Control->viewport()->repaint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        while (shown.View().Editor->Classes().Guessing())
            QApplication::processEvents();
        settled += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["settled"] = benchmark::Counter(settled / static_cast<double>(state.iterations()));
}

/// A key, and the folds that a parse of the unit gives after it, the same as before; then its undo, and the folds
/// again. Only the key's row needs painting each time.
// Last measured (release, offscreen, 15 cores under a load of 30 to 41), the build before and after the picture of the
// fold marks followed each edit, where the folds of the parse after an edit repainted every row, gutter and text: at
// 3,000 lines 2,148 -> 110 to 202 us a round, the thread's CPU 2,086 -> 81 to 84 us.
void TypeThenFoldsAgain(benchmark::State& state) {
    UseOffscreenDisplay();
    const int lines = static_cast<int>(state.range());
    TShownText shown(lines);
    tavrin::TElisionArray blocks;
    for (int line = 1; line + 3 <= lines; line += 6)
        blocks.push_back({{{1, line}, {-1, line + 3}}, {}, false});
    const auto parsed = [&] {
        tavrin::ReplaceAllElisions(shown.View(), blocks);
        shown.Control->EdRefresh();
        QApplication::processEvents();
    };
    parsed();
    for (auto _ : state) {
        QTest::keyClick(shown.Control.get(), 'x');
        QApplication::processEvents();
        parsed();
        shown.Control->TextCommands().Undo();
        QApplication::processEvents();
        parsed();
    }
}

/// Each key of an incremental search in a unit of so many lines (72 bytes each, one match on every line), timed for
/// what the key holds the window for; the marks of the other matches and their count may follow. Its counter is the
/// time from the key until the count is known, the window served meanwhile.
// Last measured (release, offscreen, 15 cores under a load of 60 to 70), at 290,000 lines (20 MB), before and after the
// other matches were marked in slices after the lines in view, where each key scanned the whole text for them first:
// 92.9 -> 12.2 ms a key, the count known after 92.9 -> 75.0 ms.
void IncrementalSearchKey(benchmark::State& state) {
    UseOffscreenDisplay();
    TShownText shown(static_cast<int>(state.range()));
    tavrin::TEdSearchRec search{
        .SearchFlags = tavrin::TEdSearchFlags{tavrin::sfGoForward, tavrin::sfWholeFile, tavrin::sfFromCursor}};
    constexpr std::string_view typed = "Total";
    double counted = 0;
    for (size_t keys = 0; auto _ : state) {
        search.SearchText = typed.substr(0, keys++ % typed.size() + 1);
        const auto start = std::chrono::steady_clock::now();
        tavrin::ExecuteSearch(shown.View(), search);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        while (!tavrin::GetMatchCount(shown.View()))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        counted += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["counted_ms"] = benchmark::Counter(counted / static_cast<double>(state.iterations()));
}

/// The other passes of Find and Replace over the whole of such a unit on the main thread: a Find in the entire scope
/// of a text that the unit lacks, and a Replace All of the word that every line holds, with its undo after it.
// Last measured (release, offscreen, 15 cores under a load of 60 to 70), at 290,000 lines (20 MB): the Find 23.8 ms,
// the Replace All of 290,000 words 348 ms, all of it in one step that holds the window. Again on 2027-01-04 (load 18)
// beside ReplaceAllBetweenTurns: the Find 12.2 ms, this Replace All 275 ms.
void FindAbsentInEntireScope(benchmark::State& state) {
    UseOffscreenDisplay();
    TShownText shown(static_cast<int>(state.range()));
    for (auto _ : state)
        tavrin::DoInternalSearch(
            shown.View(),
            {.SearchFlags = tavrin::TEdSearchFlags{tavrin::sfGoForward, tavrin::sfWholeFile}, .SearchText = "Absent"});
}

void ReplaceAllInEveryLine(benchmark::State& state) {
    UseOffscreenDisplay();
    TShownText shown(static_cast<int>(state.range()));
    for (auto _ : state) {
        tavrin::TEdSearchRec search{.SearchText = "Total",
                                    .ReplaceFlags = tavrin::TEdSearchFlags{tavrin::sfGoForward, tavrin::sfWholeFile},
                                    .ReplaceText = "Sum",
                                    .ReplaceAll = true};
        tavrin::DoInternalReplace(shown.View(), {}, search);
        state.PauseTiming();
        shown.Control->TextCommands().Undo();
        state.ResumeTiming();
    }
}

/// The same Replace All as the user starts it on the control, which goes on in slices between the window's turns:
/// the longest that the window goes unserved, from the command to the last slice, the command's own turn, and the time
/// to the end; then the same of its Undo and its Redo.
// Last measured on 2027-01-04 (release, offscreen, 15 cores under a load of 18), at 290,000 lines (20 MB), beside
// ReplaceAllInEveryLine's 275 ms: 332 ms to the end, the longest turn 30.5 ms (as a timer of 5 ms sees it), the first
// 11.6 ms. Again (load 31): 367 ms to the end, the longest turn 33.1 ms, the first 11.5 ms; its Undo 130 ms in one
// turn of 141 ms, its Redo 148 ms in one of 158 ms. With undo in parts between the turns (load 13): the Undo 126 ms
// with its longest turn 21.8 ms, the Redo 148 ms with 21.3 ms.
void ReplaceAllBetweenTurns(benchmark::State& state) {
    UseOffscreenDisplay();
    TShownText shown(static_cast<int>(state.range()));
    tavrin::TEditorSearch& searcher = shown.Control->Searcher();
    bench::TStillestGap still;
    double longest = 0, first = 0, total = 0, undoTurn = 0, undoTotal = 0, redoTurn = 0, redoTotal = 0;
    for (auto _ : state) {
        tavrin::TEdSearchRec search{.SearchText = "Total",
                                    .ReplaceFlags = tavrin::TEdSearchFlags{tavrin::sfGoForward, tavrin::sfWholeFile},
                                    .ReplaceText = "Sum",
                                    .ReplaceAll = true};
        const auto start = still.Start();
        searcher.Replace(search);
        first = std::max(first,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        while (searcher.Replacing())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto end = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(still.Stop()).count());
        total += std::chrono::duration<double, std::milli>(end - start).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.PauseTiming();
        if (shown.Control->EkView()->Editor->Text().Line(static_cast<int>(state.range())).find("Total") !=
            std::string_view::npos)
            state.SkipWithError("The Replace All left matches");
        // Its undo and redo, each one command of the user's: the longest turn, and the time until the window has
        // served all that they left.
        for (const auto& [step, turn, spent] :
             {std::tuple{&tavrin::TEditorTextCommands::Undo, &undoTurn, &undoTotal},
              std::tuple{&tavrin::TEditorTextCommands::Redo, &redoTurn, &redoTotal},
              std::tuple{&tavrin::TEditorTextCommands::Undo, static_cast<double*>(nullptr),
                         static_cast<double*>(nullptr)}}) {
            const auto from = still.Start();
            (shown.Control->TextCommands().*step)();
            while (shown.Control->EkView()->Editor->Reversing())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QApplication::processEvents();
            const double gap = std::chrono::duration<double, std::milli>(still.Stop()).count();
            if (turn) {
                *turn = std::max(*turn, gap);
                *spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
            }
        }
        state.ResumeTiming();
    }
    const auto perRun = [&](double sum) { return benchmark::Counter(sum / static_cast<double>(state.iterations())); };
    state.counters["longest_turn_ms"] = longest;
    state.counters["first_turn_ms"] = first;
    state.counters["total_ms"] = perRun(total);
    state.counters["undo_turn_ms"] = undoTurn;
    state.counters["undo_total_ms"] = perRun(undoTotal);
    state.counters["redo_turn_ms"] = redoTurn;
    state.counters["redo_total_ms"] = perRun(redoTotal);
}

BENCHMARK(TypeUntilPainted)
    ->Args({3'000, 0})
    ->Args({1'000'000, 0})
    ->Args({3'000, 10'000'000})
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(UndoUntilPainted)->Arg(3'000)->Arg(1'000'000)->Iterations(50)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(EndOfUnitOrStartUntilPainted)
    ->Arg(3'000)
    ->Arg(1'000'000)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(EndOfAnOpenedUnitUntilPainted)->Arg(1'300'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IncrementalSearchKey)->Arg(290'000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FindAbsentInEntireScope)->Arg(290'000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplaceAllInEveryLine)->Arg(290'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplaceAllBetweenTurns)->Arg(290'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TypeThenFoldsAgain)->Arg(3'000)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Measure, TypeOrUndo, TypeOrUndo)->Arg(3'000)->Arg(1'000'000)->Iterations(1000);
BENCHMARK_CAPTURE(Measure, ScrollALine, ScrollALine)->Arg(3'000)->Iterations(300);
BENCHMARK_CAPTURE(Measure, ScrollAPage, ScrollAPage)->Arg(3'000)->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, TypeOrUndo, TypeOrUndo, "Unit1.pas")->Arg(80)->Arg(10'000'000)->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, TypeOrUndoAtStart, TypeOrUndoAtStart, "Unit1.pas")
    ->Arg(80)
    ->Arg(10'000'000)
    ->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, TypeOrUndoInScript, TypeOrUndo, "Page.js")
    ->Arg(80)
    ->Arg(10'000'000)
    ->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, TypeOrUndoInPage, TypeOrUndo, "Page.html")
    ->Arg(80)
    ->Arg(10'000'000)
    ->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, TypeOrUndoInText, TypeOrUndo, "Notes.txt")
    ->Arg(80)
    ->Arg(10'000'000)
    ->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, EndOrHome, EndOrHome, "Unit1.pas")->Arg(80)->Arg(10'000'000)->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, LeftOrRight, LeftOrRight, "Unit1.pas")->Arg(80)->Arg(10'000'000)->Iterations(100);

}  // namespace
