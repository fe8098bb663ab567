#include <benchmark/benchmark.h>

#include "base/Format.h"
#include "base/forms/FormStreams.h"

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

}  // namespace
