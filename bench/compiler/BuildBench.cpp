#include <benchmark/benchmark.h>

#include "base/DateTime.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "bench/compiler/GeneratedProgram.h"
#include "bench/support/FailingAlone.h"
#include "compiler/Compilation.h"
#include "compiler/Ormic.h"
#include "pellam/source-model/project/SourceOutlineReader.h"

namespace ormic {
namespace {

using generated::UnitCount;
const TStrings Switches{"-gw2", "-O-", "-Cg", "-FUunits"};

/// A program whose units form a binary tree.
struct TGeneratedProject {
    TGeneratedProject() {
        pellam::InitSourceOutlineReader();
        for (int unit = 1; unit <= UnitCount; ++unit)
            WriteUnit(unit, 0);
        WriteFile(Main, generated::ProgramSource());
        ForceDirectories(Folder / "units");
    }

    void WriteUnit(int unit, int edit) const {
        WriteFile(Folder / generated::UnitFileName(unit), generated::UnitSource(unit, edit));
    }

    void Compile(std::string_view more = "") {
        if (!Compiler.Compile(Concat({Join(Switches, " "), more}), Main, true))
            throw std::runtime_error("The generated project does not compile");
    }

    TTempDirectory Folder;
    const std::string Main = Folder / generated::MainSource;
    std::set<std::string> Compiled;
    TCallbacks Callbacks{
        .ReadFile =
            [](const std::string& name) { return FileExists(name) ? std::optional(ReadFile(name)) : std::nullopt; },
        .Msg = [](const TMessage&) {},
        .Progress =
            [this](const TProgress& progress) {
                if (!progress.FileName.empty())
                    Compiled.insert(progress.FileName);
                return false;
            },
        .Stamp = [](const std::string& name) { return std::optional(DiskStamp(name)); }};
    TOrmic Compiler{Callbacks};
};

/// The two take turns, so that both see the same load on the machine.
void BuildAgainstBareFpc(benchmark::State& state) {
    using TClock = std::chrono::steady_clock;
    TGeneratedProject project;
    TStrings bare{"fpc", "-Sd", "-B", project.Main};
    bare.insert(bare.end(), Switches.begin(), Switches.end());

    std::chrono::duration<double> bareTime{}, ownTime{};
    for (auto _ : state) {
        project.Compiler.ClearAllStates();
        const auto start = TClock::now();
        if (RunProcess({bare, project.Folder.Path()}).ExitCode != 0)
            state.SkipWithError("fpc failed");
        const auto between = TClock::now();
        project.Compile(" -B");
        const std::chrono::duration<double> own = TClock::now() - between;
        bareTime += between - start;
        ownTime += own;
        state.SetIterationTime(own.count());
    }
    state.counters["times bare fpc"] = ownTime / bareTime;
}
BENCHMARK_ALONE(BuildAgainstBareFpc)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void MakeWithNothingChanged(benchmark::State& state) {
    TGeneratedProject project;
    project.Compile();
    for (auto _ : state)
        project.Compile();
}
BENCHMARK_ALONE(MakeWithNothingChanged)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);

/// What a Make with nothing changed does before it would ask fpc: it gathers the sources of a program of 10,000 units
/// and hashes them. The first gathering reads them all; the later ones are measured.
void GatherUnchangedSources(benchmark::State& state) {
    constexpr int Units = 10'000;
    const TTempDirectory folder;
    // Written plainly: a safe save of each lists the folder, which is slow with this many.
    for (int unit = 1; unit <= Units; ++unit)
        TFileStream(folder / generated::UnitFileName(unit), TFileStream::TMode::Create)
            .Write(generated::UnitSource(unit, 0));
    const std::string main = folder / generated::MainSource;
    WriteFile(main, generated::ProgramSource(Units));
    // A project at rest: what changed a moment ago is read again, as it may change again unseen.
    for (const auto& file : ListDirectory(folder.Path()))
        FileSetAge(folder / file.Name, Now() - 3600 * NanosecondsPerSecond);
    int reads = 0;
    const TCallbacks callbacks{.ReadFile =
                                   [&](const std::string& name) {
                                       ++reads;
                                       return FileExists(name) ? std::optional(ReadFile(name)) : std::nullopt;
                                   },
                               .Stamp = [](const std::string& name) { return std::optional(DiskStamp(name)); }};
    const std::string options = Join(Switches, " ");
    const TCompilation first(options, main, callbacks);
    reads = 0;
    for (auto _ : state)
        if (TCompilation(options, main, callbacks, &first.Gathered()).Hash() != first.Hash())
            state.SkipWithError("The hash changed with nothing changed");
    state.counters["files read"] = static_cast<double>(reads) / static_cast<double>(state.iterations());
}
BENCHMARK_ALONE(GatherUnchangedSources)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

/// The first Make of each new run of the IDE, with nothing changed since the last run made everything.
void FirstMakeOfTheNextRunWithNothingChanged(benchmark::State& state) {
    TGeneratedProject project;
    project.Compile();
    for (auto _ : state) {
        project.Compiled.clear();
        TOrmic next(project.Callbacks);
        if (!next.Compile(Join(Switches, " "), project.Main, true))
            state.SkipWithError("The generated project does not compile");
    }
    // The main source, whose end is reported.
    state.counters["files compiled"] = static_cast<double>(project.Compiled.size());
}
BENCHMARK_ALONE(FirstMakeOfTheNextRunWithNothingChanged)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void MakeAfterOneEdit(benchmark::State& state) {
    TGeneratedProject project;
    project.Compile();
    int edit = 0;
    for (auto _ : state) {
        project.Compiled.clear();
        project.WriteUnit(UnitCount, ++edit);
        project.Compile();
    }
    state.counters["files compiled"] = static_cast<double>(project.Compiled.size());
}
BENCHMARK_ALONE(MakeAfterOneEdit)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);

/// The main thread's part of the first lines with code that the editor asks for once a project's state has been read
/// from its symbol file, as when the desktop of a program of that many units is opened again: the line table is read
/// aside, and the main thread is told when it is in.
void TheFirstLinesOfAStateReadFromASymbolFile(benchmark::State& state) {
    using TClock = std::chrono::steady_clock;
    const int units = static_cast<int>(state.range(0));
    TGeneratedProject project;
    // Written plainly: a safe save of each lists the folder, which is slow with this many.
    for (int unit = UnitCount + 1; unit <= units; ++unit)
        TFileStream(project.Folder / generated::UnitFileName(unit), TFileStream::TMode::Create)
            .Write(generated::UnitSource(unit, 0));
    TFileStream(project.Main, TFileStream::TMode::Create).Write(generated::ProgramSource(units));
    project.Compile();
    const std::string symbols = project.Folder / "Many.ssm";
    project.Callbacks.WriteFile = [](const std::string& name, std::string_view bytes) { WriteFile(name, bytes); };
    if (!project.Compiler.SaveCompState(symbols))
        return state.SkipWithError("The state could not be saved");
    bool told = false;
    TCallbacks callbacks = project.Callbacks;
    callbacks.LinesRead = [&] { told = true; };
    const std::string asked = project.Folder / generated::UnitFileName(units);
    size_t lines = 0;
    for (auto _ : state) {
        TOrmic next(callbacks);
        next.LoadCompState(symbols);
        const int index = next.GetFileIndex(asked);
        const auto start = TClock::now();
        lines = next.GetSrcLines(index).size();
        state.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
        while (!told && lines == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ProcessPostedCalls();
        }
        told = false;
        lines = next.GetSrcLines(index).size();
    }
    if (lines == 0)
        state.SkipWithError("The unit has no lines with code");
    state.counters["lines of the unit"] = static_cast<double>(lines);
}
BENCHMARK_ALONE(TheFirstLinesOfAStateReadFromASymbolFile)
    ->Arg(UnitCount)
    ->Arg(2'000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

/// What File > New > Application makes: a program that creates its main form, and the form's unit and text file.
struct TApplicationTemplate {
    TApplicationTemplate() {
        WriteFile(Main,
                  "program Project1;\r\n\r\nuses\r\n  Forms,\r\n  Unit1 in 'Unit1.pas' {Form1};\r\n\r\n"
                  "begin\r\n  Application.Initialize;\r\n  Application.CreateForm(TForm1, Form1);\r\n"
                  "  Application.Run;\r\nend.\r\n");
        WriteFile(Folder / "Unit1.pas",
                  "unit Unit1;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, SysUtils, Controls, Forms;\r\n\r\ntype\r\n"
                  "  TForm1 = class(TForm)\r\n  end;\r\n\r\nvar\r\n  Form1: TForm1;\r\n\r\nimplementation\r\n\r\n"
                  "{$R *.sfm}\r\n\r\nend.\r\n");
        WriteFile(Folder / "Unit1.sfm",
                  "object Form1: TForm1\r\n  Caption = 'Form1'\r\n  ClientHeight = 300\r\n"
                  "  ClientWidth = 400\r\nend\r\n");
        ForceDirectories(Folder / "units");
    }

    TTempDirectory Folder;
    const std::string Main = Folder / "Project1.spr";
    TCallbacks Callbacks{
        .ReadFile =
            [](const std::string& name) { return FileExists(name) ? std::optional(ReadFile(name)) : std::nullopt; },
        .Msg = [](const TMessage&) {},
        .Progress = [](const TProgress&) { return false; }};
    TOrmic Compiler{Callbacks};
};

/// The compiler layer against fpc given the arguments that the layer gives it for a program with a form.
void BuildTheApplicationTemplateAgainstBareFpc(benchmark::State& state) {
    using TClock = std::chrono::steady_clock;
    TApplicationTemplate project;
    const std::string libraries = JoinPath(InstallDirectory(), "lib");
    TStrings bare{"fpc",
                  "-Sd",
                  "-l-",
                  "-veiqb",
                  "-B",
                  "-Cg",
                  "-Fu" + JoinPath(libraries, "tessel"),
                  "-Fl" + libraries,
                  "-k-rpath=" + libraries,
                  "-FC" + JoinPath(InstallDirectory(), "bin/sfmres"),
                  "-Facthreads,cwstring",
                  "-FUunits",
                  project.Main};
    bare.insert(bare.end(), Switches.begin(), Switches.end());

    std::chrono::duration<double> bareTime{}, ownTime{};
    for (auto _ : state) {
        project.Compiler.ClearAllStates();
        const auto start = TClock::now();
        if (RunProcess({bare, project.Folder.Path()}).ExitCode != 0)
            state.SkipWithError("fpc failed");
        const auto between = TClock::now();
        if (!project.Compiler.Compile(Concat({Join(Switches, " "), " -B"}), project.Main, true))
            state.SkipWithError("The compiler layer failed");
        const std::chrono::duration<double> own = TClock::now() - between;
        bareTime += between - start;
        ownTime += own;
        state.SetIterationTime(own.count());
    }
    state.counters["times bare fpc"] = ownTime / bareTime;
}
BENCHMARK_ALONE(BuildTheApplicationTemplateAgainstBareFpc)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ormic
