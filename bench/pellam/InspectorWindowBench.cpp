// The Object Inspector window filling for the designer's new selection: the designer's selection rebuilt, handed to
// the window through the property-inspector services, the rows made with the user's place restored, and painted.

#include <benchmark/benchmark.h>

#include "bench/pellam/ButtonForm.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "pellam/packages/designer/DesignerPropSelection.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/inspector/PropInspServices.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

/// A form of 300 buttons in the design library of Tessel's own components, and the Object Inspector beside it.
struct TWindowBench : bench::TButtonFormBench {
    TWindowBench() {
        tavrin::InitAppIniFile();
        tavrin::InitPropInspServices();
        Window = std::make_unique<tavrin::TPropertyInspector>(tavrin::PropInspServices());
        Window->resize(300, 700);
        Window->show();
    }

    std::unique_ptr<tavrin::TPropertyInspector> Window;
};

void WindowFilling(benchmark::State& state) {
    // The window goes with the measurement, while the application still has its devices: one left to the end of
    // the program would be hidden after them.
    TWindowBench bench;
    const auto selection = New<TDesignerPropSelection>();
    const TDesignSelection buttons = bench.Buttons(static_cast<size_t>(state.range(0)));
    const TDesignSelection other = {bench.Designer->GetComponents().back()};
    for (auto _ : state) {
        selection->SelectionChanged(bench.Designer, buttons);
        bench.Window->repaint();
        state.PauseTiming();
        selection->SelectionChanged(bench.Designer, other);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(bench.Window->PropList().RootNodeCount());
}
BENCHMARK(WindowFilling)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
