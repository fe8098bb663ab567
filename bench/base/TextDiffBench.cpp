#include <benchmark/benchmark.h>

#include "base/TextDiff.h"

namespace {

/// The lines of a text whose every line changed, as a Replace All over a whole unit leaves it: one run of changes as
/// long as the text, whose comparison must grow with the text and not with the square of the run.
///
/// Last measured on 2027-01-04, release build, 15 processors under a load of 18: 492 ms for 50,000 lines, 1,958 ms
/// for 200,000 (four times the lines, four times the time).
void DiffAWhollyChangedText(benchmark::State& state) {
    const auto lines = static_cast<size_t>(state.range(0));
    const TStrings before(lines, "  x := x + 1; { beta }"), after(lines, "  x := x + 1; { delta }");
    for (auto _ : state)
        benchmark::DoNotOptimize(DiffLines(before, after));
}
BENCHMARK(DiffAWhollyChangedText)->ArgName("lines")->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
