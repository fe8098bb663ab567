#include <benchmark/benchmark.h>

#include "base/Format.h"
#include "base/forms/FormStreams.h"
#include "bench/support/Allocations.h"

namespace {

/// A form of 500 controls, each with a few properties and a caption with non-ASCII letters, as text.
std::string LargeForm() {
    std::string text = "object Form1: TForm1\r\n  Caption = 'Gr\u00f6\u00dfe'\r\n";
    for (int control = 1; control <= 500; ++control)
        text += Format(
            "  object Button%d: TButton\r\n    Left = %d\r\n    Top = %d\r\n    Width = 75\r\n"
            "    Height = 25\r\n    Caption = 'Schlie\u00dfen %d'\r\n    TabOrder = %d\r\n"
            "    Anchors = [akLeft, akTop]\r\n    OnClick = Button%dClick\r\n  end\r\n",
            control, control * 3, control * 2, control, control, control);
    return text + "end\r\n";
}

void TextToBinary(benchmark::State& state) {
    const std::string text = LargeForm();
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectTextToBinary(text));
}
BENCHMARK(TextToBinary)->Unit(benchmark::kMillisecond);

void BinaryToText(benchmark::State& state) {
    const std::string binary = ObjectTextToBinary(LargeForm());
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectBinaryToText(binary));
}
BENCHMARK(BinaryToText)->Unit(benchmark::kMillisecond);

/// A form whose one memo holds a string of that many megabytes, in lines as a user pastes them, as text written by
/// the converter.
std::string FormWithLargeString(int64_t megabytes) {
    std::string text = "object Form1: TForm1\r\n  object Memo1: TMemo\r\n    Text = ";
    text.reserve((size_t(megabytes) << 20) + 100);
    for (int line = 0; text.size() < size_t(megabytes) << 20; ++line)
        text += Format("'Line %d of a long note, with a quote '' and a letter \u00e9.'#13#10", line);
    text += "\r\n  end\r\nend\r\n";
    return ObjectBinaryToText(ObjectTextToBinary(text));
}

/// Time and memory grow with the string, no faster: "peak_x_size" stays put from one size to the next.
//
// Last measured (release, 15 cores under a load of 47): text to binary 9.4, 38 and 260 ms of CPU at 4, 16 and 64 MB,
// binary to text 13, 53 and 262 ms. The step past 16 MB is the system's and not the converter's: blocks above 32 MB
// come fresh from the system at each run, a page fault a page; with the allocator told to keep them, 64 MB takes
// 151 and 204 ms, four times 16 MB.
void LargeStringTextToBinary(benchmark::State& state) {
    const std::string text = FormWithLargeString(state.range());
    bench::ResetAllocationPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectTextToBinary(text));
    state.counters["peak_mb"] = double(bench::AllocationPeak()) / (1 << 20);
    state.counters["peak_x_size"] = double(bench::AllocationPeak()) / double(text.size());
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(LargeStringTextToBinary)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void LargeStringBinaryToText(benchmark::State& state) {
    const std::string binary = ObjectTextToBinary(FormWithLargeString(state.range()));
    bench::ResetAllocationPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(ObjectBinaryToText(binary));
    state.counters["peak_mb"] = double(bench::AllocationPeak()) / (1 << 20);
    state.counters["peak_x_size"] = double(bench::AllocationPeak()) / double(binary.size());
    state.SetBytesProcessed(state.iterations() * int64_t(binary.size()));
}
BENCHMARK(LargeStringBinaryToText)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
