/*
 * Times how long the structure form takes to replace its whole tree with an equal one and repaint
 * it. One context is shown, opened and given a selection before the loop, and the state left after
 * the last swap is checked once at the end.
 */
#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "tests/tavrin/structure/TestStructure.h"

namespace tavrin {
namespace {

/// A unit of 20 classes with 100 members each, every class open and one member selected, rebuilt as a pause in
/// typing rebuilds it: with new nodes of the same captions.
void RebuildAnOpenUnit(benchmark::State& state) {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    // 2,000 gives 100 members a class; the division drops any remainder.
    const int classes = 20, members = static_cast<int>(state.range()) / classes;
    const auto unit = [&] {
        auto context = New<TTestContext>();
        auto folder = context->AddRoot()->Add("Classes");
        for (int c = 0; c < classes; ++c) {
            auto type = folder->Add(Format("TClass%d", c));
            for (int m = 0; m < members; ++m)
                type->Add(Format("Member%d", m));
        }
        return context;
    };
    auto service = New<TTestStructureService>();
    auto* form = new TTestStructureForm(*service);
    service->Form = form;
    form->resize(300, 800);
    form->show();
    service->SetStructureContext(unit());
    TVirtualTree& tree = form->Tree();
    tree.FullExpand();
    // Member50 exists only from 51 members a class, so the argument must be at least 1,020.
    tree.SelectOnly(tree.Find([&](TVirtualNode& row) { return tree.OnGetText(row, 0) == "Member50"; }));
    QApplication::processEvents();

    for (auto _ : state) {
        state.PauseTiming();
        // Built with the clock stopped, so that only the swap and the repaint count.
        auto next = unit();
        state.ResumeTiming();
        service->SetStructureContext(next);
        tree.repaint();
    }
    // The count is tested first, so the selected row is dereferenced only when there is one.
    const TVirtualNode* selected = tree.FirstSelected();
    if (tree.SelectedCount() != 1 || tree.OnGetText(*const_cast<TVirtualNode*>(selected), 0) != "Member50" ||
        !tree.Child(tree.Child(nullptr, 0), classes - 1)->Expanded())
        state.SkipWithError("the rebuild lost the expansion or the selection");
    // The service holds a pointer to the form, so it lets go of the context while the form still
    // exists.
    service->SetStructureContext(nullptr);
    delete form;
}
BENCHMARK(RebuildAnOpenUnit)->Arg(2'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
