#include <benchmark/benchmark.h>

#include "pellam/source-model/scanner/PascalScanner.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

/// A scan starts from the compiler's predefined symbols with the project's defines on top: the parsers, the
/// structure view and the code explorer each start one on a unit at every save and after each pause in typing.
void StartScanningAUnit(benchmark::State& state) {
    SetProjectDefinesFinder([](std::string_view) { return TProjectDefines{.Defines = {"DEBUG", "TRACE"}}; });
    auto module = New<TTextModule>("unit Small;\n{$IFDEF DEBUG}interface{$ENDIF}\nimplementation\nend.\n");
    for (auto _ : state) {
        TPascalScanner scanner;
        scanner.StartScanner(module);
        benchmark::DoNotOptimize(scanner.Token());
    }
    SetProjectDefinesFinder({});
}
BENCHMARK(StartScanningAUnit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pellam
