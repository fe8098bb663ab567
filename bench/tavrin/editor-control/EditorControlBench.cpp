#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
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

void UseOffscreenDisplay() {
    static const TTempDirectory home;
    SetEnvironmentVariable("XDG_CONFIG_HOME", home / "config");
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
}

/// Each step is timed until its pixels are painted.
void Measure(benchmark::State& state, void (*step)(tavrin::TEditControl&, int sign)) {
    UseOffscreenDisplay();
    TShownText shown(static_cast<int>(state.range()));
    int sign = 1;
    for (auto _ : state) {
        step(*shown.Control, sign = -sign);
        QApplication::processEvents();
    }
}

/// The same steps at the end of a line of so many bytes; they should cost as much as on a short line. A highlighter
/// reads the whole line after each change of it, which plain text is spared.
void MeasureAtLineEnd(benchmark::State& state, void (*step)(tavrin::TEditControl&, int sign), std::string_view name) {
    UseOffscreenDisplay();
    TLongLine shown(static_cast<int>(state.range()), name);
    int sign = 1;
    for (auto _ : state) {
        step(*shown.Control, sign = -sign);
        QApplication::processEvents();
    }
}

void TypeOrUndo(tavrin::TEditControl& control, int sign) {
    sign < 0 ? QTest::keyClick(&control, 'x') : control.TextCommands().Undo();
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

BENCHMARK_CAPTURE(Measure, TypeOrUndo, TypeOrUndo)->Arg(3'000)->Arg(1'000'000)->Iterations(1000);
BENCHMARK_CAPTURE(Measure, ScrollALine, ScrollALine)->Arg(3'000)->Iterations(300);
BENCHMARK_CAPTURE(Measure, ScrollAPage, ScrollAPage)->Arg(3'000)->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, TypeOrUndo, TypeOrUndo, "Unit1.pas")->Arg(80)->Arg(10'000'000)->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, TypeOrUndoInText, TypeOrUndo, "Notes.txt")->Arg(80)->Arg(10'000'000)->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, EndOrHome, EndOrHome, "Unit1.pas")->Arg(80)->Arg(10'000'000)->Iterations(100);
BENCHMARK_CAPTURE(MeasureAtLineEnd, LeftOrRight, LeftOrRight, "Unit1.pas")->Arg(80)->Arg(10'000'000)->Iterations(100);

}  // namespace
