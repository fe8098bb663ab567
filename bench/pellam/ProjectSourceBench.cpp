#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
#include "pellam/source-model/project/FilesFoundAhead.h"
#include "pellam/source-model/project/ProjectCodeManager.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

/// A main source of about 60 bytes a line, nearly all of it comments, as a large generated one has.
std::string SourceOfComments(std::string_view head, std::string_view tail, int lines) {
    std::string source(head);
    source.reserve(size_t(lines) * 64);
    for (int line = 0; line < lines; ++line)
        source += Format("{ A comment that takes up room and says nothing more: %06d }\n", line);
    return source + std::string(tail);
}

void ParseRepeatedly(benchmark::State& state, const Ref<TTextModule>& module, TPascalProjectCodeManager& manager) {
    for (auto _ : state) {
        manager.Modified();
        manager.CheckParsed();
    }
    if (!manager.SourceIsValid())
        state.SkipWithError("The main source did not parse");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(module->Text.size()));
}

/// The parse that opening a project runs on its main source: about 20 MB at 340,000 lines.
void ParseProgramSource(benchmark::State& state) {
    const auto module = New<TTextModule>(
        SourceOfComments("program Big;\n\nuses\n  SysUtils;\n\n{$R *.res}\n\n", "begin\nend.\n", int(state.range(0))),
        "/project/Big.spr");
    ParseRepeatedly(state, module, *New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown));
}

void ParsePackageSource(benchmark::State& state) {
    const auto module = New<TTextModule>(
        SourceOfComments("package Huge;\n\n{$R *.res}\n", "requires\n  rtl;\n\nend.\n", int(state.range(0))),
        "/project/Huge.spk");
    ParseRepeatedly(state, module, *New<TPascalPackageCodeManager>(module, TModuleTarget::Package));
}

/// A large program as people write them: each of its units named with its file and form, and a long body of
/// statements before the application starts.
std::string LargeProgram(int units, int bodyLines) {
    std::string source = "program Large;\n\nuses\n  Forms,\n  SysUtils";
    for (int unit = 1000; unit < 1000 + units; ++unit)
        source += Format(",\n  Unit%d in 'units\\Unit%d.pas' {Form%d}", unit, unit, unit);
    source += ";\n\n{$R *.res}\n\nvar\n  Total: Integer;\n\nbegin\n";
    for (int line = 0; line < bodyLines; ++line)
        source += Format("  Total := Total + %d; // step %d of the start\n", line, line);
    source += "  Application.Initialize;\n  Application.Title := 'Large';\n";
    for (int unit = 1000; unit < 1000 + units; ++unit)
        source += Format("  Application.CreateForm(TForm%d, Form%d);\n", unit, unit);
    return source + "  Application.Run;\nend.\n";
}

/// Writes the units of LargeProgram into the folder, as they are for a project that is being worked on.
void WriteUnits(const TTempDirectory& folder, int units) {
    ForceDirectories(folder / "units");
    for (int unit = 1000; unit < 1000 + units; ++unit)
        WriteFile(folder / Format("units/Unit%d.pas", unit),
                  Format("unit Unit%d;\ninterface\nimplementation\nend.\n", unit));
}

void ParseLargeProgram(benchmark::State& state) {
    const int units = int(state.range(0));
    const TTempDirectory folder;
    WriteUnits(folder, units);
    const auto module = New<TTextModule>(LargeProgram(units, int(state.range(1))), folder / "Large.spr");
    const auto manager = New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown);
    ParseRepeatedly(state, module, *manager);
    if (manager->GetUsesList().Entries().size() != size_t(units) + 2 ||
        manager->Layout().CreateForms.size() != size_t(units))
        state.SkipWithError("The parse did not find every unit and form");
}

/// Adding a form's unit to a program whose source names `units` units with their forms, against the parse of that
/// source alone: each add starts from the same source, parsed, as the IDE has it. The added unit is not saved yet.
void AddFormUnitToProgram(benchmark::State& state) {
    const int units = int(state.range(0));
    const TTempDirectory folder;
    WriteUnits(folder, units);
    const std::string source = LargeProgram(units, 0);
    const auto module = New<TTextModule>(source, folder / "Large.spr");
    const auto updater = New<TPascalProjectUpdater>(New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown));
    for (auto _ : state) {
        state.PauseTiming();
        module->Text = source;
        updater->Modified();
        updater->Validate();
        state.ResumeTiming();
        updater->AddModule({.FileName = folder / "units/Added.pas",
                            .ModuleName = "Added",
                            .FormName = "AddedForm",
                            .CreateForm = true});
    }
    if (module->Text.find("Added in 'units\\Added.pas' {AddedForm}") == std::string::npos ||
        module->Text.find("Application.CreateForm(TAddedForm, AddedForm);") == std::string::npos)
        state.SkipWithError("The unit was not written into the source");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

/// A parse of a program's source as it stands, as after an edit of it: what a Make after such an edit costs the main
/// thread to read the source again.
// Measured in release (a load of 23 to 35): 2.2 ms at 1,000 units, 27.5 ms at 10,000, each unit's file looked up on the
// disk again and its entry made on the main thread.
void ParseProgramOfUnits(benchmark::State& state) {
    const TTempDirectory folder;
    WriteUnits(folder, int(state.range(0)));
    const auto module = New<TTextModule>(LargeProgram(int(state.range(0)), 0), folder / "Large.spr");
    ParseRepeatedly(state, module, *New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown));
}

/// A program whose units are named without their files, as the compiler finds them beside the program, and with
/// theirs in a folder of units, a tenth of each missing: the files the parse looks for on the disk.
void ParseProgramWithMissingUnits(benchmark::State& state) {
    const int units = int(state.range(0));
    const TTempDirectory folder;
    ForceDirectories(folder / "units");
    std::string source = "program Missing;\n\nuses\n  SysUtils";
    for (int unit = 1000; unit < 1000 + units; ++unit) {
        const bool named = unit % 2 == 0, missing = unit % 10 < 2;
        source += named ? Format(",\n  Unit%d in 'units\\Unit%d.pp'", unit, unit) : Format(",\n  Unit%d", unit);
        if (!missing)
            WriteFile(folder / Format(named ? "units/Unit%d.pp" : "Unit%d.pas", unit),
                      Format("unit Unit%d;\ninterface\nimplementation\nend.\n", unit));
    }
    const auto module = New<TTextModule>(source + ";\n\nbegin\nend.\n", folder / "Missing.spr");
    const auto manager = New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown);
    ParseRepeatedly(state, module, *manager);
    const auto& entries = manager->GetUsesList().Entries();
    const auto found = std::ranges::count_if(entries, [](const auto& entry) { return FileExists(entry->FileName()); });
    if (entries.size() != size_t(units) + 1 || found != units - units / 5)
        state.SkipWithError("The parse did not find the units that are there");
}

/// The first parse of a program that opens, on the main thread, whose source names that many units with their files
/// and has a body of that many lines of statements: with nothing read ahead, and with its source read ahead as the
/// thread that reads a large project ahead does, the clause and the body's plain code taken from there.
// Measured in release (a load of 5 to 48): read ahead, the parse of the source itself took 13.1 ms at 2,000 units and
// 200,000 lines where the reading thread found only the units' files, 0.7 ms since it reads the clause and the body's
// runs too; at 20,000 units 246 ms with nothing read ahead, 1.8 ms read ahead. The whole first parse, the scanner's
// start and what follows the parse included: 17.3 ms before and 12.1 ms after at 2,000 units, 33.3 and 30.1 ms at
// 20,000 (11.4 and 43.7 to 54.2 ms with nothing read ahead).
void ParseAProgramThatOpens(benchmark::State& state) {
    const int units = int(state.range(0)), lines = int(state.range(1));
    const bool ahead = state.range(2) != 0;
    const TTempDirectory folder;
    WriteUnits(folder, units);
    std::string source = "program Large;\n\nuses\n";
    for (int unit = 1000; unit < 1000 + units; ++unit)
        source += Format("%s  Unit%d in 'units/Unit%d.pas'", unit > 1000 ? ",\n" : "", unit, unit);
    source += ";\n\nbegin\n";
    for (int line = 0; line < lines; ++line)
        source += Format("  WriteLn('Line %d of the program''s body');\n", line);
    source += "end.\n";
    const std::string fileName = folder / "Large.spr";
    WriteFile(fileName, source);
    size_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto module = New<TTextModule>(source, fileName);
        const auto manager = New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown);
        const auto held = ahead ? FindFilesAhead(fileName, [](double) { return true; }) : nullptr;
        state.ResumeTiming();
        if (!manager->SourceIsValid())
            state.SkipWithError("The main source did not parse");
        entries = manager->GetUsesList().Entries().size();
    }
    if (entries != size_t(units))
        state.SkipWithError("The parse did not find every unit");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

BENCHMARK(ParseAProgramThatOpens)
    ->ArgNames({"units", "lines", "ahead"})
    ->Args({20'000, 200'000, 0})
    ->Args({20'000, 200'000, 1})
    ->Args({2'000, 200'000, 0})
    ->Args({2'000, 200'000, 1})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ParseLargeProgram)
    ->ArgNames({"units", "lines"})
    ->Args({300, 20'000})
    ->Args({300, 0})
    ->Args({0, 20'000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AddFormUnitToProgram)->ArgName("units")->Arg(10)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseProgramOfUnits)
    ->ArgName("units")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ParseProgramWithMissingUnits)->ArgName("units")->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseProgramSource)->ArgName("lines")->Arg(340'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePackageSource)->ArgName("lines")->Arg(340'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
