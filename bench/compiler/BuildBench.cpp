#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "compiler/Ormic.h"

namespace ormic {
namespace {

constexpr int UnitCount = 200, RoutinesInUnit = 40;
const TStrings Switches{"-gw2", "-O-", "-Cg", "-FUunits"};

/// A program whose units form a binary tree.
struct TGeneratedProject {
    TGeneratedProject() {
        TStrings uses;
        for (int unit = 1; unit <= UnitCount; ++unit) {
            WriteUnit(unit, 0);
            uses.push_back(Format("Unit%d in 'Unit%0:d.pas'", unit));
        }
        WriteFile(Main, Format("program Many;\nuses %s;\nbegin\n  Writeln(F1_1(3));\nend.\n", Join(uses, ",\n")));
        ForceDirectories(Folder / "units");
    }

    void WriteUnit(int unit, int edit) const {
        std::string headings, bodies;
        for (int routine = 1; routine <= RoutinesInUnit; ++routine) {
            const std::string heading = Format("function F%d_%d(N: Integer): string;\n", unit, routine);
            headings += heading;
            bodies += heading + Format(
                                    "var I: Integer;\nbegin\n  Result := '';\n  for I := %d to N do\n"
                                    "    Result := Result + IntToStr(I * %d);\nend;\n",
                                    edit, routine);
        }
        WriteFile(Folder / Format("Unit%d.pas", unit),
                  Format("unit Unit%d;\ninterface\nuses SysUtils%s;\n%simplementation\n%send.\n", unit,
                         unit > 1 ? Format(", Unit%d", unit / 2) : "", headings, bodies));
    }

    void Compile(std::string_view more = "") {
        if (!Compiler.Compile(Concat({Join(Switches, " "), more}), Main, true))
            throw std::runtime_error("The generated project does not compile");
    }

    TTempDirectory Folder;
    const std::string Main = Folder / "Many.spr";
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
            }};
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
BENCHMARK(BuildAgainstBareFpc)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void MakeWithNothingChanged(benchmark::State& state) {
    TGeneratedProject project;
    project.Compile();
    for (auto _ : state)
        project.Compile();
}
BENCHMARK(MakeWithNothingChanged)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);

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
BENCHMARK(MakeAfterOneEdit)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ormic
