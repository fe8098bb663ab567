/*
 * Times a selection change in the form designer through to reading the value of every resulting
 * property row, for one button and for fifty selected together.
 */
#include <benchmark/benchmark.h>

#include "bench/pellam/ButtonForm.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "pellam/packages/designer/DesignerPropSelection.h"
#include "plugin-api/DesignIntf.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

using TBench = bench::TButtonFormBench;

// Built on the first call and kept until the program exits, so both sizes share one form and its
// setup stays outside the timed loop.
TBench& Bench() {
    static TBench bench;
    return bench;
}

/// From the designer's new selection to the inspector's rows, with their values read as the list shows them.
void FillingTheInspector(benchmark::State& state) {
    auto& bench = Bench();
    const auto selection = New<TDesignerPropSelection>();
    const TDesignSelection one = bench.Buttons(static_cast<size_t>(state.range(0)));
    const TDesignSelection other = {bench.Designer->GetComponents().back()};
    for (auto _ : state) {
        selection->SelectionChanged(bench.Designer, one);
        for (int row = 0; row < selection->GetCount(); ++row)
            benchmark::DoNotOptimize(selection->GetItem(row)->GetValue());
        // Selects the designer's last component untimed; otherwise each pass after the first would
        // hand over the selection already set.
        state.PauseTiming();
        selection->SelectionChanged(bench.Designer, other);
        state.ResumeTiming();
    }
}
BENCHMARK(FillingTheInspector)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
