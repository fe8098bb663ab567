#include <malloc.h>

#include <chrono>
#include <fstream>

#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Text.h"
#include "pellam/source-model/semantics/UnitModelParse.h"

// Code insight reading a unit of functions, six lines each, as a large unit opened in the editor is read: its time,
// the peak of the process's memory above what it held before (`peak_mb`) and what it holds once read (`kept_mb`),
// the copy of the text that it is handed among them.
// At 1,000,000 lines (release, 15 cores under a load of about 8), before and after the parse was taken apart a batch
// of routines at a time as the model was made: peak 194 -> 137 MB, kept 128 MB, 1.0 s. After the tokens were packed
// in four bytes each: peak 125 MB, kept 111 MB, 1.0-1.1 s. With the routines' headings side by side in one block:
// peak 128 MB, kept 107 MB. With a symbol's and a heading's small fields side by side: peak 125 MB, kept 102 MB. With
// the parse's symbol tables making their index only once they are large: peak 119 MB. With the start of every 64th
// line kept, in place of every line's: peak 118 MB, kept 98 MB.
namespace pellam {
namespace {

std::string FunctionsUnit(int64_t lines) {
    std::string body;
    for (int64_t index = 0; index < lines / 6; ++index)
        body += Format(
            "function F%d(A: Integer): string;\nbegin\n  // step %d\n"
            "  Result := 'value ' + IntToStr(A * %d);\nend;\n\n",
            index, index, index);
    return "\nunit Sample;\ninterface\nimplementation\nuses SysUtils;\n" + body + "end.\n";
}

/// A figure of this process's memory in megabytes, such as "VmHWM:", its peak.
double Megabytes(std::string_view field) {
    const std::string status = ReadFile("/proc/self/status");
    const size_t at = status.find(field);
    return at == std::string::npos ? 0 : std::stod(status.substr(at + field.size())) / 1024;
}

/// Starts counting the peak of the resident size from what it is now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void ReadALargeUnit(benchmark::State& state) {
    const std::string text = FunctionsUnit(state.range(0));
    for (auto _ : state) {
        malloc_trim(0);
        const double before = Megabytes("VmRSS:");
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        auto parsed = semantics::ParseUnitModel(text, "/p/Sample.pas");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["peak_mb"] = Megabytes("VmHWM:") - before;
        state.counters["kept_mb"] = Megabytes("VmRSS:") - before;
        benchmark::DoNotOptimize(parsed.Unit.get());
    }
}

BENCHMARK(ReadALargeUnit)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
