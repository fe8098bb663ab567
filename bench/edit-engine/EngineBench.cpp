#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/Streams.h"
#include "edit-engine/Engine.h"

namespace qvreditu {
namespace {

constexpr int Million = 1'000'000;

/// Every tenth line has the word "Total" once.
std::string Source(int lines) {
    const std::string_view pattern[] = {"procedure TAccount.Add(Value: Integer);",
                                        "var",
                                        "  Index: Integer;",
                                        "begin",
                                        "  for Index := 0 to Count - 1 do",
                                        "    Total := Items[Index] + Value;",
                                        "  { Tell the listeners. }",
                                        "  Changed(Self);",
                                        "end;",
                                        ""};
    std::string text;
    for (int line = 0; line < lines; ++line)
        text.append(pattern[line % std::size(pattern)]).append("\r\n");
    return text;
}

struct TSourceFile {
    explicit TSourceFile(int lines) { std::ofstream(Path, std::ios::binary) << Source(lines); }
    ~TSourceFile() { std::filesystem::remove(Path); }

    std::string Path = std::filesystem::temp_directory_path() / ("orvo-bench-" + std::to_string(getpid()) + ".pas");
};

struct TEditor {
    explicit TEditor(const TSourceFile& file) {
        Engine.EkNew(View);
        View.WinLength = 50;
        View.WinWidth = 120;
        View.Editor->EdModes.Set(TEdMode::GroupUndo);
        TFileStream stream(file.Path);
        TEkReadProc read = [&](char* buffer, size_t size) { return stream.Read(buffer, size); };
        Run({TReadBufferArgs{&read}});
    }

    void Run(TEdCmdList commands) { Engine.EkEval(View, commands); }

    void ReplaceAll() {
        TSearchState state;
        bool found = false;
        Run({TSearchArgs{{sfWholeFile, sfGoForward}, "total", &state, &found}});
        while (found)
            Run({TReplaceArgs{&state, "GrandSum"}, TSearchAgainArgs{&state, &found}});
        Run({TEdOp::EndMac});
    }
    /// As Replace All does once nothing is asked: the rest in one call.
    void ReplaceAllAtOnce() {
        TSearchState state;
        bool found = false;
        int replaced = 0;
        Run({TSearchArgs{{sfWholeFile, sfGoForward}, "total", &state, &found}});
        if (found)
            Run({TReplaceArgs{&state, "GrandSum", &replaced}});
        Run({TEdOp::EndMac});
    }

    TEkInstance Engine;
    TEkView View;
};

size_t HeapInUse() {
    struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

/// The yardstick for Load.
void ReadAndCountLines(benchmark::State& state) {
    TSourceFile file(Million);
    for (auto _ : state)
        benchmark::DoNotOptimize(std::ranges::count(TFileStream(file.Path).ReadToEnd(), '\n'));
}
BENCHMARK(ReadAndCountLines)->Unit(benchmark::kMillisecond);

/// Last measured (release; 15 cores under a load of about 8), three runs each, beside the yardstick in the same run:
/// 15.8 to 18.9 ms against 9.2 to 13.0 ms while the line ends were found one memchr a line, 7.4 to 11.0 ms against
/// 9.8 to 12.1 ms since they are found sixteen bytes at a time. Opening fpc's 9,197 sources in the editor core went
/// from 18 % to 14 % of its samples in that scan.
void Load(benchmark::State& state) {
    TSourceFile file(Million);
    for (auto _ : state) {
        size_t before = HeapInUse();
        TEditor editor(file);
        state.counters["memory/file"] = double(HeapInUse() - before) / double(editor.View.Editor->Text().Size());
    }
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

/// The same file read anew while its lines are frozen, as when it changed on the disk while a program built from it
/// runs: each time two lines more or fewer at its top and one line in its middle differ from the text before, whose
/// lines are matched with the new ones. Its peer is Load.
///
/// Last measured (debug; 15 cores under a load of about 37), medians of three, beside Load in the same run: 102 and
/// 121 ms against 113 and 162 ms while a reload forgot the frozen numbers; 1.53 and 1.70 s against 122 and 127 ms
/// since it matches the lines, most of it in listing the lines of both texts and numbering those between their
/// common ends.
void ReloadFrozen(benchmark::State& state) {
    TSourceFile file(Million);
    TEditor editor(file);
    editor.Run({TEdOp::FreezeLineNumbers});
    const std::string texts[] = {Source(Million), [] {
                                     std::string text = Source(Million);
                                     text.insert(text.size() / 2 + 1, "x");
                                     return "{ Changed elsewhere. }\r\n\r\n" + text;
                                 }()};
    for (int round = 0; auto _ : state) {
        std::string_view rest = texts[++round % 2];
        TEkReadProc read = [&](char* buffer, size_t size) {
            const size_t count = rest.copy(buffer, size);
            rest.remove_prefix(count);
            return count;
        };
        editor.Run({TReadBufferArgs{&read}});
    }
    state.counters["frozen"] = editor.View.Editor->LinesAreFrozen();
}
BENCHMARK(ReloadFrozen)->Unit(benchmark::kMillisecond);

/// Types a character and takes it back, so that the line keeps its length.
void TypeAndErase(benchmark::State& state) {
    auto lines = static_cast<int>(state.range(0)), percent = static_cast<int>(state.range(1));
    TEditor editor{TSourceFile(lines)};
    editor.Run({TGotoEdPosArgs{{5, (lines - 10) / 100 * percent / 10 * 10 + 6}}, TEdOp::FixScreenPos});
    for (auto _ : state) {
        editor.Run({TEdOp::InvalidateMatch, TLiteralCharArgs{"x"}, TEdOp::FixScreenPos, TEdOp::EndMac});
        editor.Run({TEdOp::InvalidateMatch, TEdOp::BackspaceDelete, TEdOp::FixScreenPos, TEdOp::EndMac});
    }
}
BENCHMARK(TypeAndErase)->ArgNames({"lines", "percent"})->ArgsProduct({{1000, Million}, {0, 50, 100}});

void Replace100000(benchmark::State& state) {
    TEditor editor{TSourceFile(Million)};
    for (auto _ : state) {
        editor.ReplaceAll();
        state.PauseTiming();
        editor.Run({TEdOp::Undo});
        state.ResumeTiming();
    }
}
BENCHMARK(Replace100000)->Unit(benchmark::kMillisecond);

void Undo100000(benchmark::State& state) {
    TEditor editor{TSourceFile(Million)};
    editor.ReplaceAll();
    for (auto _ : state) {
        editor.Run({TEdOp::Undo});
        state.PauseTiming();
        editor.Run({TEdOp::Redo});
        state.ResumeTiming();
    }
}
BENCHMARK(Undo100000)->Unit(benchmark::kMillisecond);

/// A unit of one line of 100,000 words, each of which a replacement takes.
void WriteOneLineOfWords(const TSourceFile& file) {
    std::string line;
    for (int word = 0; word < 100'000; ++word)
        line += "Total ";
    std::ofstream(file.Path, std::ios::binary) << line << "\r\n";
}

/// The same on one long line, where each step's place is measured along the line. Release, under a load of 9 on 8
/// cores: 3,361 ms while each replacement's caret and each undone edit's caret measured the line to its end; 2,104 ms
/// once the caret measured only as far as its place; 557 ms once an undo's caret waited at the text's start.
void ReplaceAndUndoOnOneLine(benchmark::State& state) {
    TSourceFile file(0);
    WriteOneLineOfWords(file);
    TEditor editor{file};
    for (auto _ : state) {
        editor.ReplaceAll();
        editor.Run({TEdOp::Undo});
    }
}
BENCHMARK(ReplaceAndUndoOnOneLine)->Unit(benchmark::kMillisecond);

/// The same as Replace All does it, the line's matches in one edit. Release, under a load of 30 on 15 processors:
/// 5.1 ms, where one by one, as above, they took 568 ms in the same run.
void ReplaceAllAtOnceAndUndoOnOneLine(benchmark::State& state) {
    TSourceFile file(0);
    WriteOneLineOfWords(file);
    TEditor editor{file};
    for (auto _ : state) {
        editor.ReplaceAllAtOnce();
        editor.Run({TEdOp::Undo});
    }
}
BENCHMARK(ReplaceAllAtOnceAndUndoOnOneLine)->Unit(benchmark::kMillisecond);

/// A unit of 3,000 one-line routines inside one section, as the parser's regions give them: the section first, then
/// each routine in the order of its start.
std::vector<TElision> RoutineBlocks(TSourceFile& file, int routines) {
    std::ofstream out(file.Path, std::ios::binary);
    out << "implementation\r\n";
    std::vector<TElision> blocks{{{{0, 1}, {3, routines + 2}}}};
    for (int routine = 0; routine < routines; ++routine) {
        const std::string line = "procedure P" + std::to_string(routine) + "; begin end;";
        out << line << "\r\n";
        blocks.push_back({{{0, routine + 2}, {int(line.size()), routine + 2}}});
    }
    out << "end.\r\n";
    return blocks;
}

/// The parser's regions applied as after each parse: all blocks replaced, then the rows in sight painted, which asks
/// where blocks end. Its peer is reading the same unit anew.
///
/// Last measured (release; 15 processors under a load of 17 to 19), medians of five beside the peer in the same run:
/// 149 to 150 us against the peer's 35.6 to 36.4 us while the index of blocks by their end was sorted after each
/// application, 1.72 million instructions of which the sort 0.64 (callgrind, one application); 71.6 to 71.9 us against
/// 36.1 to 36.6 us since the index is made in one pass and a block that comes after the last is added without a
/// search, 0.85 million instructions of which the index 0.23.
void ApplyFoldsOf3000Routines(benchmark::State& state) {
    TSourceFile file(0);
    const std::vector<TElision> blocks = RoutineBlocks(file, 3000);
    TEditor editor{file};
    std::vector<TEdCmd> commands{TElisionBlockArgs{TElisionOp::ClearAll}};
    for (const TElision& block : blocks)
        commands.emplace_back(TElisionBlockArgs{TElisionOp::Add, &block});
    commands.emplace_back(TElisionBlockArgs{TElisionOp::ReconcileViewState});
    for (auto _ : state) {
        editor.Run(commands);
        benchmark::DoNotOptimize(editor.View.Editor->Folds.AnyEndsAt(editor.View.WinTopLine));
    }
}
BENCHMARK(ApplyFoldsOf3000Routines)->Unit(benchmark::kMicrosecond);

void ReadTheUnitOf3000Routines(benchmark::State& state) {
    TSourceFile file(0);
    RoutineBlocks(file, 3000);
    TEditor editor{file};
    for (auto _ : state) {
        TFileStream stream(file.Path);
        TEkReadProc read = [&](char* buffer, size_t size) { return stream.Read(buffer, size); };
        editor.Run({TReadBufferArgs{&read}});
    }
}
BENCHMARK(ReadTheUnitOf3000Routines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvreditu
