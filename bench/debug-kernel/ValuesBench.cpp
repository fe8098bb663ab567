#include <benchmark/benchmark.h>

#include "base/Format.h"
#include "debug-kernel/PascalValues.h"

namespace vorn {
namespace {

/// An object of 400 fields as gdb prints it: strings that hold what ends an item elsewhere, whole numbers, routines
/// and nested records.
std::string LargeObject() {
    std::string text = "{<TOBJECT> = {_vptr$TOBJECT = 0x4265c0}";
    for (int i = 0; i < 100; ++i)
        text += Format(", S%d = 0x425018 'a;b) c}, d''e\\f\"g', N%d = %d, P%d = {procedure (LONGINT)} 0x7ffff7fef048, "
                       "R%d = {A = 2, S = 0x425070 '(q}'}",
                       i, i, i * 7, i, i);
    return text + "}";
}

// The text that a Watch, a hint or the Inspector shows for the object.
void WriteLargeObjectAsPascal(benchmark::State& state) {
    const std::string text = LargeObject();
    for (auto _ : state)
        benchmark::DoNotOptimize(PascalValue(text));
}

// The walk that finds the fields that gdb prints unlike the program, on the same text.
void ReadLargeObjectsItems(benchmark::State& state) {
    const std::string text = LargeObject();
    for (auto _ : state)
        benchmark::DoNotOptimize(OutermostItems(text));
}

BENCHMARK(WriteLargeObjectAsPascal)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadLargeObjectsItems)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
