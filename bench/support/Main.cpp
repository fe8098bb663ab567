#include <benchmark/benchmark.h>

#include "base/Memory.h"

/// The benches' main: the C library's memory options are the IDE's, for the IDEs that the journeys' benches fork from
/// here as well.
int main(int argc, char** argv) {
    UseTheIDEsMemoryOptions();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
