#include <benchmark/benchmark.h>

#include <chrono>

#include <QScrollBar>

#include "base/Environment.h"
#include "base/Format.h"
#include "tavrin/editor-core/messages/SearchLines.h"
#include "tavrin/workbench/messages/MessageTree.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

constexpr int LinesPerFile = 50;

std::unique_ptr<TMessageTree> ShownTree() {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    auto tree = std::make_unique<TMessageTree>(New<TLineBuffer>("Bench"));
    tree->Group()->SetAutoScroll(true);
    tree->resize(1000, 400);
    tree->show();
    return tree;
}

TMessagePlace PlaceOf(int index) {
    return {Format("/src/Unit%d.pas", index / LinesPerFile), index % LinesPerFile + 1};
}

/// Counts how many lines are drawn, to show that scrolling draws only what comes into view.
struct TCountedLine : TCompilerMsgLine {
    using TCompilerMsgLine::TCompilerMsgLine;
    void Draw(QPainter& painter, const QRect& rect, bool wrap) const override {
        ++Drawn;
        TCompilerMsgLine::Draw(painter, rect, wrap);
    }
    static inline int64_t Drawn = 0;
};

void AddWarnings(IMessageGroup& group, int64_t count) {
    for (int index = 0; index < count; ++index)
        group.Add<TCountedLine>(TMsgKind::Warn, PlaceOf(index), "Variable might not have been initialized", "Ormic");
}

void AddResults(IMessageGroup& group, int64_t count) {
    TLine* title = nullptr;
    for (int index = 0; index < count; ++index) {
        const TMessagePlace place = PlaceOf(index);
        if (place.Line == 1)
            title = &group.Add<TFindTitleLine>(place.FileName, place.FileName);
        title->AddChild<TFileFindLine>(place, "  Result := Foo(Bar);", 12, 3);
    }
}

/// Adds the lines one at a time, shows the last of them, and clears them.
void AddLines(benchmark::State& state, void (*add)(IMessageGroup&, int64_t)) {
    const auto tree = ShownTree();
    for (auto _ : state) {
        add(*tree->Group(), state.range());
        QApplication::processEvents();
        tree->repaint();
        tree->Group()->Clear();
    }
}
BENCHMARK_CAPTURE(AddLines, Warnings, AddWarnings)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AddLines, Results, AddResults)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

/// The main thread's time in a clear of shown lines, and beside it the time of freeing the lines, which later turns
/// spend a slice at a time and which a clear used to spend at once.
//
// Last measured (15 cores under a load of 10 to 14; the build before in the same minutes): a clear of 1,000,000
// results in 20,000 files 0.8 ms in release and 3.9 ms in debug, against 96.8 ms and 219 ms before, when the tree
// had a node for each result and freed them all at once; now a file's results get nodes once it is opened, and the
// nodes leave the tree at once and are freed in later turns as the lines are. A clear of 1,000,000 warnings, a node
// each, 24 to 29 ms in release and 138 to 145 ms in debug, against 104 ms and 361 ms. Adding 1,000,000 results
// 607 to 627 ms in release (10,000: 6.5 ms, 100,000: 56 ms), against 1,315 ms (11.7 ms, 139 ms) before.
void ClearLines(benchmark::State& state, void (*add)(IMessageGroup&, int64_t)) {
    const auto tree = ShownTree();
    std::chrono::steady_clock::duration freeing{};
    for (auto _ : state) {
        state.PauseTiming();
        add(*tree->Group(), state.range());
        QApplication::processEvents();
        state.ResumeTiming();
        tree->Group()->Clear();
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        TLineBuffer::FreeClearedLines();
        freeing += std::chrono::steady_clock::now() - start;
        state.ResumeTiming();
    }
    state.counters["freeing_ms"] = benchmark::Counter(
        std::chrono::duration<double, std::milli>(freeing).count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(ClearLines, Results, AddResults)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ClearLines, Warnings, AddWarnings)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);

void ScrollAPage(benchmark::State& state) {
    const auto tree = ShownTree();
    AddWarnings(*tree->Group(), state.range());
    QApplication::processEvents();
    QScrollBar& bar = *tree->verticalScrollBar();
    TCountedLine::Drawn = 0;
    for (auto _ : state) {
        bar.setValue((bar.value() + bar.pageStep()) % bar.maximum());
        QApplication::processEvents();
    }
    state.counters["drawn"] = benchmark::Counter(static_cast<double>(TCountedLine::Drawn),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(ScrollAPage)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
