#include <benchmark/benchmark.h>

#include "base/Environment.h"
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

/// Each step is timed until its pixels are painted.
void Measure(benchmark::State& state, void (*step)(tavrin::TEditControl&, int sign)) {
    static const TTempDirectory home;
    SetEnvironmentVariable("XDG_CONFIG_HOME", home / "config");
    SetEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    TShownText shown(static_cast<int>(state.range()));
    int sign = 1;
    for (auto _ : state) {
        step(*shown.Control, sign = -sign);
        QApplication::processEvents();
    }
}

void TypeOrUndo(tavrin::TEditControl& control, int sign) {
    sign < 0 ? QTest::keyClick(&control, 'x') : control.DoUndo();
}

void ScrollALine(tavrin::TEditControl& control, int sign) {
    control.ScrollLines(sign);
}

void ScrollAPage(tavrin::TEditControl& control, int sign) {
    control.ScrollPages(sign);
}

BENCHMARK_CAPTURE(Measure, TypeOrUndo, TypeOrUndo)->Arg(3'000)->Arg(1'000'000)->Iterations(1000);
BENCHMARK_CAPTURE(Measure, ScrollALine, ScrollALine)->Arg(3'000)->Iterations(300);
BENCHMARK_CAPTURE(Measure, ScrollAPage, ScrollAPage)->Arg(3'000)->Iterations(100);

}  // namespace
