#include <benchmark/benchmark.h>

#include <QApplication>

#include "base/Environment.h"
#include "controls/VirtualTree.h"
#include "form-designer/sprigs/SprigStructure.h"
#include "pellam/packages/designer/ObjectTreeView.h"
#include "pellam/packages/designer/ObjectTreeViewPrint.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace {

/// A form of 300 controls: 30 panels of 9 buttons each. Its root lives as long as the program, as a unit's would.
Ref<fake::TDesigner> PanelForm() {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    auto designer = New<fake::TDesigner>("Form1", "TForm");
    static std::vector<Ref<fake::TRoot>> roots;
    roots.push_back(New<fake::TRoot>(designer));
    for (int panel = 0; panel < 30; ++panel) {
        auto holder = designer->Add("Panel" + std::to_string(panel + 1), "TPanel");
        for (int button = 0; button < 9; ++button)
            designer->Add("Button" + std::to_string(panel * 9 + button + 1), "TButton", true, holder);
    }
    return designer;
}

/// The Object TreeView following a click on the form: the designer's selection of one control becomes the tree's.
void TreeFollowsTheDesignersSelection(benchmark::State& state) {
    auto designer = PanelForm();
    pellam::TObjectTreeView window;
    window.show();
    window.SelectionChanged(designer, {});
    int index = 0;
    for (auto _ : state) {
        const Ref<IDesignComponent> picked = designer->Components[1 + index++ % 300];
        window.SelectionChanged(designer, {picked});
        QApplication::processEvents();
    }
}
BENCHMARK(TreeFollowsTheDesignersSelection)->Unit(benchmark::kMillisecond);

/// A new component on the form: the tree is rebuilt and keeps the selection.
void TreeRebuildsAfterAChange(benchmark::State& state) {
    auto designer = PanelForm();
    pellam::TObjectTreeView window;
    window.show();
    window.SelectionChanged(designer, {designer->Components[5]});
    for (auto _ : state) {
        window.ItemsModified(designer);
        QApplication::processEvents();
    }
}
BENCHMARK(TreeRebuildsAfterAChange)->Unit(benchmark::kMillisecond);

/// The Structure window's rows of the form, made anew after a change.
void StructureOfTheForm(benchmark::State& state) {
    auto designer = PanelForm();
    auto context = New<TSprigStructureContext>(designer);
    for (auto _ : state) {
        context->ItemsModified(designer);
        benchmark::DoNotOptimize(context->RootItemNode()->GetChildCount());
    }
    context->DesignerClosed(designer, false);
}
BENCHMARK(StructureOfTheForm)->Unit(benchmark::kMillisecond);

/// The picture that printing the whole tree draws.
void RenderTheTreeForPrinting(benchmark::State& state) {
    auto designer = PanelForm();
    pellam::TObjectTreeView window;
    window.show();
    window.SelectionChanged(designer, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(pellam::RenderTree(window.TreeView(), {}, window).Size);
}
BENCHMARK(RenderTheTreeForPrinting)->Unit(benchmark::kMillisecond);

}  // namespace
