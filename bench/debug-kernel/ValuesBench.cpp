#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/Files.h"
#include "base/Format.h"
#include "debug-kernel/PascalNames.h"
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

/// A program of 93 units and some 137,000 lines in one folder, each unit a form's class of 40 fields and 80 handlers
/// whose statements use the fields in the program's own ways; the folder goes when the bench ends.
struct TLargeProgram {
    std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / Format("bench-spellings-%d", static_cast<int>(::getpid()));
    std::vector<std::string> Files;
    TLargeProgram() {
        std::filesystem::create_directories(Folder);
        for (int unit = 0; unit < 93; ++unit) {
            std::string text = Format(
                "unit Unit%d;\n\ninterface\n\nuses Classes, Forms, StdCtrls;\n\ntype\n"
                "  TForm%d = class(TForm)\n",
                unit, unit);
            for (int field = 0; field < 20; ++field)
                text += Format("    Button%d, Edit%d: TButton;\n", field, field);
            for (int handler = 0; handler < 80; ++handler)
                text += Format("    procedure Button%dClick(Sender: TObject);\n", handler);
            text += "  end;\n\nimplementation\n\n";
            for (int handler = 0; handler < 80; ++handler) {
                text += Format(
                    "procedure TForm%d.Button%dClick(Sender: TObject);\nvar\n  i, Count: Integer;\n"
                    "begin\n",
                    unit, handler);
                for (int line = 0; line < 11; ++line)
                    text += Format("  with Form%d do button%d.Caption := IntToStr(i + Count * %d); { a note }\n", unit,
                                   line, line);
                text += "end;\n\n";
            }
            text += "end.\n";
            Files.push_back((Folder / Format("unit%d.pas", unit)).string());
            WriteFile(Files.back(), text);
        }
    }
    TLargeProgram(const TLargeProgram&) = delete;
    TLargeProgram& operator=(const TLargeProgram&) = delete;
    ~TLargeProgram() {
        std::error_code failed;
        std::filesystem::remove_all(Folder, failed);
    }
};

const std::vector<std::string>& LargeProgramBeside() {
    static const TLargeProgram program;
    return program.Files;
}

/// What the first spelling after a stop reads of the units beside the stopped file, on the main thread: each one's
/// text and its words.
/// Last measured (release, 15 cores under a load of 33 to 35, four runs, the indexer of before and after in turn):
/// 24.9 to 32.8 ms (CPU 24.3 to 24.6) against 44.4 to 84.0 ms (CPU 43.2 to 43.8) when each word was copied into
/// strings of its own twice or three times to be put in upper case.
void ReadTheWordsOfALargeProgram(benchmark::State& state) {
    const std::vector<std::string>& files = LargeProgramBeside();
    size_t lines = 0;
    for (const auto& file : files)
        lines += static_cast<size_t>(std::ranges::count(ReadFile(file), '\n'));
    for (auto _ : state)
        for (const auto& file : files)
            benchmark::DoNotOptimize(IndexSourceWords(ReadFile(file)));
    state.counters["units"] = static_cast<double>(files.size());
    state.counters["lines"] = static_cast<double>(lines);
}

BENCHMARK(WriteLargeObjectAsPascal)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadLargeObjectsItems)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadTheWordsOfALargeProgram)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vorn
