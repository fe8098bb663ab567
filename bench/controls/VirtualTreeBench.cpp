/*
 * Times a shown tree of generated row texts in two ways: filling it row by row while following the
 * last one, and paging through a filled one.
 */
#include <benchmark/benchmark.h>

#include <QScrollBar>

#include "base/Environment.h"
#include "controls/VirtualTree.h"
#include "tests/support/Gui.h"

namespace {

std::unique_ptr<TVirtualTree> ShownTree() {
    // Qt picks its platform as the application is constructed, so this comes before
    // NeedApplication.
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    auto tree = std::make_unique<TVirtualTree>();
    tree->OnGetText = [](TVirtualNode& node, int) { return "Row " + std::to_string(node.Index()); };
    tree->resize(800, 600);
    tree->show();
    return tree;
}

/// As a build adds its messages: one at a time, following the last.
void AppendRows(benchmark::State& state) {
    const auto tree = ShownTree();
    for (auto _ : state) {
        for (int row = 0; row < state.range(); ++row)
            tree->ScrollIntoView(tree->AddChild(nullptr));
        QApplication::processEvents();
        tree->repaint();
        // Timed with the rest; it empties the tree so that the next round's rows don't pile onto
        // this one's.
        tree->Clear();
    }
}
BENCHMARK(AppendRows)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void ScrollAPage(benchmark::State& state) {
    const auto tree = ShownTree();
    tree->SetRootNodeCount(static_cast<int>(state.range()));
    QApplication::processEvents();
    QScrollBar& bar = *tree->verticalScrollBar();
    for (auto _ : state) {
        // Wraps near the end: at 990 of 1000 with a page of 20 it goes to 10. The maximum must not
        // be 0, so the rows must overflow the view.
        bar.setValue((bar.value() + bar.pageStep()) % bar.maximum());
        QApplication::processEvents();
    }
}
BENCHMARK(ScrollAPage)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
