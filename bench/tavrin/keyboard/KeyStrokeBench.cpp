#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/services/IDEServices.h"
#include "tests/tavrin/keyboard/Keyboards.h"

namespace {

using namespace tavrin;

/// The lines of a unit, so that every row that is painted is coloured.
std::string Unit(int lines) {
    std::string text = "unit Counts;\n\ninterface\n\nimplementation\n\n{ The totals. }\n";
    for (int line = 0; line < lines; ++line)
        text += "  if Items[Index].Name = 'first' then Inc(Total, $2A);  // Counts them.\n";
    return text + "end.\n";
}

/// The real keyboard with its default mapping, on a large window in the middle of a coloured unit.
struct TTypedUnit : TKeyboardTest {
    explicit TTypedUnit(int lines) {
        Window->resize(1200, 900);
        Control->resize(Window->size());
        TEditBuffer& buffer = Open(Unit(lines), "Counts.pas");
        if (buffer.GetSyntaxLang() == slNone)
            throw Exception("The unit is not coloured");
        Control->SetEditView(OpenNewView(buffer));
        Control->ShowLineCol(lines / 2, 3);
        QApplication::processEvents();
    }
    void TestBody() override {}
};

void UseTemporaryHome() {
    static const TTempDirectory home;
    SetEnvironmentVariable("XDG_CONFIG_HOME", home / "config");
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
}

/// A key press goes through the key maps to its command, and is timed until its pixels are painted. The keys take
/// turns, the second undoing what the first did.
void KeyToPixel(benchmark::State& state, const char* there, const char* back) {
    UseTemporaryHome();
    TTypedUnit unit(static_cast<int>(state.range()));
    const QKeyCombination keys[] = {QKeySequence(there)[0], QKeySequence(back)[0]};
    int turn = 0;
    for (auto _ : state) {
        const QKeyCombination key = keys[turn ^= 1];
        QTest::keyClick(unit.Control, key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    }
}

BENCHMARK_CAPTURE(KeyToPixel, TypeOrUndo, "X", "Ctrl+Z")->Arg(3'000)->Arg(1'000'000)->Iterations(1000);
BENCHMARK_CAPTURE(KeyToPixel, LineDownOrUp, "Down", "Up")->Arg(3'000)->Iterations(1000);
BENCHMARK_CAPTURE(KeyToPixel, SelectWord, "Ctrl+Shift+Right", "Ctrl+Shift+Left")->Arg(3'000)->Iterations(1000);

/// What opening a comment at the top costs below it: each line coloured from the class that the line above ends in.
void ColourAllLines(benchmark::State& state, const char* language, std::string_view line) {
    UseTemporaryHome();
    InitPersonalityServices();
    InitHighlightMgr();
    const auto manager = Service<THighlightManager>();
    const auto highlighter =
        manager->GetHighlighter(manager->LookupHighlighter(Concat({"Quorvel.Highlighter.", language})));
    std::vector<uint8_t> codes(line.size());
    for (auto _ : state) {
        uint8_t lineClass = 0;
        for (int index = 0; index < state.range(); ++index) {
            highlighter->Tokenize(lineClass, line, codes);
            lineClass = highlighter->TokenizeLineClass(lineClass, line);
        }
        benchmark::DoNotOptimize(codes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range());
    DoneHighlightMgr();
    DonePersonalityServices();
}

BENCHMARK_CAPTURE(ColourAllLines, Pascal, "Pascal", "  if Items[I].Name = 'first' then Inc(Total, $2A); // Counts")
    ->Arg(3'000);
BENCHMARK_CAPTURE(ColourAllLines, Cpp, "Cpp", "    if (items[i].name == \"first\") total += 0x2A; /* counts */")
    ->Arg(3'000);
BENCHMARK_CAPTURE(ColourAllLines, HTML, "HTML", "<td class=\"name\" width=42>first &amp; last</td><!-- counts -->")
    ->Arg(3'000);
BENCHMARK_CAPTURE(ColourAllLines, PHP, "PHP", "  if ($items[$i]->name == 'first') { $total += 42; } // counts")
    ->Arg(3'000);

}  // namespace
