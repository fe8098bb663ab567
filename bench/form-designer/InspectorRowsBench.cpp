#include <benchmark/benchmark.h>

#include "base/Format.h"
#include "form-designer/properties/PropEdits.h"
#include "tests/support/DesignRegistries.h"

namespace designer {
namespace {

/// A control of 200 properties of 100 types, and as many property editors registered by design packages as the
/// argument says: for types the control has (one in ten), for a class or a name each, and the rest for types of
/// other packages' classes, as the IDE's packages register them.
struct TRowsBench : fake::TDesignPackageFixture {
    explicit TRowsBench(int editors) {
        TClassDescription control = fake::ControlClass("TWideControl");
        for (int property = 0; property < 200; ++property)
            control.Properties.push_back(fake::Prop(Format("Property%d", property), TPropertyKind::Integer,
                                                    Format("TType%d", property % 100), "0"));
        Classes->Classes = {control};
        Component = Designer->Add("Wide1", control);
        const auto row = [](const TPropertyEditorSite& site) -> Ref<IProperty> {
            return New<TPropertyEditor>(site.Designer, site.Objects, site.Path, site.Description);
        };
        for (int editor = 0; editor < editors; ++editor) {
            const bool ours = editor % 10 == 0;
            RegisterPropertyEditor(Format(ours ? "TType%d" : "TOtherType%d", editor % 100),
                                   editor % 3 == 0 ? "TControl" : "", editor % 7 == 0 ? "Property1" : "", row);
        }
    }

    Ref<fake::TDesigner> Designer = New<fake::TDesigner>();
    Ref<fake::TComponent> Component;
};

/// The rows of the Object Inspector for one selected control, made as a new selection makes them.
///
/// Last measured (release; 15 cores under a load of about 32, five repetitions, CPU time at the median): 534, 556
/// and 569 us with 0, 40 and 400 editors, where asking every registered editor for each row took 534, 631 and
/// 1,450 us.
void RowsWithRegisteredEditors(benchmark::State& state) {
    TRowsBench bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        size_t rows = 0;
        GetComponentProperties(TDesignSelection{bench.Component}, AllPropertyKinds, bench.Designer,
                               [&](const Ref<IProperty>&) { ++rows; });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(RowsWithRegisteredEditors)->Arg(0)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace designer
