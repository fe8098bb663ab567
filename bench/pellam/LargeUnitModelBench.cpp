#include <malloc.h>

#include <chrono>

#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Text.h"
#include "bench/support/OwnMemory.h"
#include "pellam/source-model/semantics/SourceTokens.h"
#include "pellam/source-model/semantics/UnitModelParse.h"

// Code insight reading a unit of functions, six lines each, as a large unit opened in the editor is read: its time,
// the peak of the process's memory above what it held before (`peak_mb`) and what it holds once read (`kept_mb`),
// the copy of the text that it is handed among them, and what the model of the unit alone holds once the parse's
// own hold on the tokens is let go (`model_mb`): the tokens and their text go with it unless the model reads its
// routines' parameters from them.
// At 1,000,000 lines (release, 15 cores under a load of about 8), before and after the parse was taken apart a batch
// of routines at a time as the model was made: peak 194 -> 137 MB, kept 128 MB, 1.0 s. After the tokens were packed
// in four bytes each: peak 125 MB, kept 111 MB, 1.0-1.1 s. With the routines' headings side by side in one block:
// peak 128 MB, kept 107 MB. With a symbol's and a heading's small fields side by side: peak 125 MB, kept 102 MB. With
// the parse's symbol tables making their index only once they are large: peak 119 MB. With the start of every 64th
// line kept, in place of every line's: peak 118 MB, kept 98 MB.
// Side by side, interleaved (release, under a load of about 30), before and after the tokens of plain code were kept
// as their spans and cut again when read, and the model of each routine was made as soon as the parse had read it:
// peak 120 -> 92 MB, kept 98.6 -> 82.6 MB, 1.17-1.20 / 1.21-1.28 s; the tokens alone (`CutALargeUnitIntoTokens`)
// 210-244 / 385-661 ms and kept 22.6 -> 6.7 MB beside the text; an edit inside a body near the end 69-75 / 35-46 ms,
// near the start 73-76 / 31-36 ms.
// In one run (release, 15 cores under a load of about 10), before and after code insight's declarations held a type
// written in place, a routine's locals and a type's definition behind one pointer each: the model alone 60.1 ->
// 52.7 MB, kept 80.7 -> 73.3 MB. Then, with the parameters of the routines read from the text where they are asked
// rather than kept (the model now holds the tokens and their text, 25 MB, for that): kept 73.3 -> 63.9 MB, peak 82.0
// -> 71.2 MB, 1.0 -> 1.2 s, since each parameter list is read again once to be sure that it reads as the parse read
// it; an edit inside a body 45 / 35 ms.
// Side by side (release, under a load of about 35), before and after a declaration held a short name in place, its
// small fields as bits, its file as a number and what most leave out behind one pointer (a routine's record 112 -> 72
// bytes, a symbol's 136 -> 96), and the model was made with every 64th line's start: kept 68.8 -> 51.7 MB, peak
// 76.7 -> 55.3 MB, 1.2-1.9 / 1.3-1.8 s; an edit inside a body near the end 44 / 41 ms, near the start 30 / 29 ms.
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

void ReadALargeUnit(benchmark::State& state) {
    const std::string text = FunctionsUnit(state.range(0));
    for (auto _ : state) {
        malloc_trim(0);
        const double before = bench::OwnMegabytes("VmRSS:");
        bench::ResetOwnPeak();
        const auto start = std::chrono::steady_clock::now();
        auto parsed = semantics::ParseUnitModel(text, "/p/Sample.pas");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["peak_mb"] = bench::OwnMegabytes("VmHWM:") - before;
        state.counters["kept_mb"] = bench::OwnMegabytes("VmRSS:") - before;
        // The model alone: what the heap still holds once the tokens, with the text they hold, are let go.
        parsed.Tokens.reset();
        malloc_trim(0);
        state.counters["model_mb"] = bench::OwnMegabytes("VmRSS:") - before;
        benchmark::DoNotOptimize(parsed.Unit.get());
    }
}

/// Cutting the text alone into tokens, and what the tokens keep once it is cut (`kept_mb`, beside the text).
void CutALargeUnitIntoTokens(benchmark::State& state) {
    const std::string text = FunctionsUnit(state.range(0));
    for (auto _ : state) {
        std::string copy = text;
        malloc_trim(0);
        const double before = bench::OwnMegabytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        const semantics::TSourceTokens tokens(std::move(copy));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["kept_mb"] = bench::OwnMegabytes("VmRSS:") - before;
        benchmark::DoNotOptimize(tokens.Tokens().size());
    }
}

/// An edit inside one body of a large unit, near its end or near its start (`at_start`), read again as completion
/// reads it after typing: only that body is cut again, and the model is kept.
void EditALargeUnit(benchmark::State& state) {
    const std::string text = FunctionsUnit(state.range(0));
    auto parsed = semantics::ParseUnitModel(text, "/p/Sample.pas");
    const size_t at = state.range(1) ? text.find("IntToStr(A") : text.rfind("IntToStr(A");
    bool odd = false;
    for (auto _ : state) {
        std::string edited = text;
        edited.insert(at, odd ? "A + " : "1 + ");
        odd = !odd;
        const auto start = std::chrono::steady_clock::now();
        auto after = semantics::ParseUnitModelAfterEdit(parsed, std::move(edited), "/p/Sample.pas");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(after.Unit.get());
        parsed = std::move(after);
    }
}

BENCHMARK(ReadALargeUnit)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CutALargeUnitIntoTokens)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EditALargeUnit)
    ->ArgNames({"lines", "at_start"})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
