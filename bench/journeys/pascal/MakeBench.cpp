#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/StringList.h"
#include "bench/compiler/GeneratedProgram.h"
#include "bench/journeys/Figures.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/ProjectGroupBuilder.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tests/journeys/Journey.h"
#include "tests/support/Gui.h"

namespace {

using namespace tavrin;

using generated::UnitCount;

/// Each compiled unit below the directory, with its time.
void ListCompiled(const std::string& directory, std::map<std::string, TTimeStamp>& units) {
    for (const auto& file : ListDirectory(directory))
        if (file.IsDirectory && !file.IsLink)
            ListCompiled(JoinPath(directory, file.Name), units);
        else if (HasExtension(file.Name, ".ppu"))
            units[JoinPath(directory, file.Name)] = file.Modified;
}

std::map<std::string, TTimeStamp> CompiledUnits(const std::string& directory) {
    std::map<std::string, TTimeStamp> units;
    ListCompiled(directory, units);
    return units;
}

/// Tells on the error output which step of a long figure runs, and how long the figure has run, so that a figure
/// of minutes is not taken for a hang: the bench's own report comes only once the figure ends.
class TSteps {
public:
    explicit TSteps(std::string figure) : FFigure(std::move(figure)) {}

    void Doing(std::string_view step) const {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - FStart;
        std::fprintf(stderr, "%s: %s (at %.0f s)\n", FFigure.c_str(), std::string(step).c_str(), elapsed.count());
        std::fflush(stderr);
    }

private:
    std::string FFigure;
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

/// A program of 200 units (or so many) that form a binary tree, made into a project by opening it once.
class TGeneratedProject : Journey {
public:
    explicit TGeneratedProject(int units = UnitCount, const TSteps* steps = nullptr) {
        // Making 10,000 units takes minutes.
        LimitRunsTo(1'800);
        WithSettings(
            [](TRegistryIniFile& settings) { settings.WriteString("Compiling", "Show Compiler Progress", "False"); });
        if (steps)
            steps->Doing(Format("writing %d units", units));
        for (int unit = 1; unit <= units; ++unit)
            WriteUnit(unit, 0);
        Write(generated::MainSource, generated::ProgramSource(units));
        if (steps)
            steps->Doing("opening the program as a project");
        // Its compiled units where they can be counted.
        Run({"-NS", Path(generated::MainSource)}, [] {
            MainProjectGroup().GetActiveProject()->GetOptions()->SetOption("ORMIC_ScuOutput", "units");
            Menu("FileSaveAllItem");
        });
    }

    void WriteUnit(int unit, int edit) const {
        Write(generated::UnitFileName(unit), generated::UnitSource(unit, edit));
    }

    struct TMake {
        double Seconds;
        int UnitsCompiled;
    };

    /// In a running IDE: Make once, then `count` more, each after `between`.
    std::vector<TMake> TimeMakes(int count, const std::function<void(int)>& between) {
        Run({"-NS", Path(ChangeFileExt(generated::MainSource, ".sproj"))}, [&] {
            Make();
            std::string results;
            for (int round = 1; round <= count; ++round) {
                between(round);
                const auto before = CompiledUnitsAside();
                const auto start = std::chrono::steady_clock::now();
                Make();
                const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
                const auto after = CompiledUnitsAside();
                const auto changed = std::ranges::count_if(after, [&](const auto& unit) {
                    return !before.contains(unit.first) || before.at(unit.first) != unit.second;
                });
                results += Format("%s=%d;", FloatToStr(seconds.count()), static_cast<int>(changed));
            }
            Write("results", results);
        });
        return Results();
    }

    /// In an IDE just started: the first Make, and one more.
    std::vector<TMake> TimeFirstMakes() {
        Run({"-NS", Path(ChangeFileExt(generated::MainSource, ".sproj"))}, [&] {
            std::string results;
            for (int round = 1; round <= 2; ++round) {
                const auto before = CompiledUnitsAside();
                const auto start = std::chrono::steady_clock::now();
                Make();
                const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
                const auto after = CompiledUnitsAside();
                const auto changed = std::ranges::count_if(after, [&](const auto& unit) {
                    return !before.contains(unit.first) || before.at(unit.first) != unit.second;
                });
                results += Format("%s=%d;", FloatToStr(seconds.count()), static_cast<int>(changed));
            }
            Write("results", results);
        });
        return Results();
    }

    /// What the last run of the IDE left of its knowledge that the program is up to date, beside the compiled units,
    /// goes: the next run starts as one that kept nothing.
    void ForgetTheLastRun() const { DeleteFile(Path("units/Many.made")); }

    /// Once, in an IDE of its own, so that everything is compiled.
    void MakeAll() {
        Run({"-NS", Path(ChangeFileExt(generated::MainSource, ".sproj"))}, [] { Make(); });
    }

private:
    /// Counted by the bench, not by the IDE: the stall meter leaves out the time that listing 10,000 units takes.
    std::map<std::string, TTimeStamp> CompiledUnitsAside() const {
        std::map<std::string, TTimeStamp> units;
        Aside([&] { units = CompiledUnits(Path("")); });
        return units;
    }

    std::vector<TMake> Results() const {
        std::vector<TMake> makes;
        for (const auto& result : SplitList(bench::ResultIn(Path("results"))))
            makes.push_back({bench::FigureOf(NameOf(result), Path("results")),
                             static_cast<int>(bench::FigureOf(ValueOf(result), Path("results")))});
        if (makes.empty())
            throw Exception("The IDE's result \"results\" holds no Make");
        return makes;
    }

    static void Make() {
        std::optional<TCompileResult> result;
        const auto id = Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Add(
            [&](TCompileResult r, const TBuildControl&) { result = r; });
        TFinally unsubscribe([&] { Service<IBuilderEvents>()->EvProjectGroupCompileFinished.Remove(id); });
        // By its key, as users make: a menu item is looked for in the menu bar through every menu before it.
        Press("Ctrl+F9");
        if (!WaitUntil([&] { return result.has_value(); }, TMilliseconds(1'500'000)))
            throw Exception("The Make did not end");
        if (result != TCompileResult::Succeeded)
            throw Exception("The generated project does not compile");
    }

    void TestBody() override {}
};

void IdeMakeWithNothingChanged(benchmark::State& state) {
    TGeneratedProject project;
    int compiled = 0;
    for (auto _ : state)
        for (const auto& make : project.TimeMakes(1, [](int) {})) {
            state.SetIterationTime(make.Seconds);
            compiled = make.UnitsCompiled;
        }
    state.counters["units compiled"] = compiled;
}
JOURNEY_BENCHMARK(IdeMakeWithNothingChanged)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void IdeMakeAfterOneEdit(benchmark::State& state) {
    TGeneratedProject project;
    int compiled = 0, edit = 0;
    for (auto _ : state) {
        // Each Make runs in an IDE of its own, which gets the edit to make.
        ++edit;
        for (const auto& make : project.TimeMakes(1, [&](int) { project.WriteUnit(UnitCount, edit); })) {
            state.SetIterationTime(make.Seconds);
            compiled = make.UnitsCompiled;
        }
    }
    state.counters["units compiled"] = compiled;
}
JOURNEY_BENCHMARK(IdeMakeAfterOneEdit)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The first Make after the IDE starts, with nothing changed since the last run made everything, and the next Make
/// in the same run as its peer: the first is to cost what the later ones do. Also the first Make of a run that
/// starts without what the last one knew.
///
/// Last measured (release; 15 cores under a load of 20 to 40 from other builds; one run each):
///     units     first Make after a start   the next Make   the first Make knowing nothing of the last run
///     1,000     0.17 s                     0.13 s          2.9 s
///     10,000    0.40 s                     0.39 s          55.9 s
/// The knowledge that nothing changed is kept beside the compiled units, so the first Make costs what later ones do.
/// Again (a load of 15 to 28; four runs at 1,000 units, one at 10,000), first and next: 0.31 and 0.37 s, 0.38 and
/// 0.26 s, 0.51 and 0.32 s, 0.96 and 0.67 s; at 10,000 units 2.02 and 1.65 s, where 1.8 s is the figure, and the first
/// Make knowing nothing 44 s. The main thread served no event for 1.4 to 1.9 s of a Make at 10,000 units. A fifth of
/// the Makes' samples at 1,000 units lay in reading the program's lines with code again for the editor's marks; since
/// they are kept while the program keeps its stamp (a load of 30 to 45, one run): 0.33 and 0.22 s at 1,000 units,
/// 1.30 and 1.67 s at 10,000, where the first Make took 2.02 s before. The main thread still serves no event for up to
/// 2 s of a Make at 10,000 units. Most of that was the line table read once more on the main thread, as the Make
/// ended, for the first Make of each run; it is read on the compiling thread now. At 1,000 units (debug, a load of 43
/// to 52, one run each): over the longest stall of a Make the main thread spent 320 to 384 ms of CPU and took 2,400
/// to 8,000 minor page faults before, 70 to 108 ms and 44 to 207 after; the stall itself was 0.43 to 0.62 s before
/// and 0.14 to 0.80 s after, where the main thread waited for a core (preempted 36 to 90 times) while other
/// programs ran beside it. Since the Make is started by its key and the units are counted aside (release, a load of
/// 23 to 31, one run each): first and next Make 0.32 and 0.18 s at 1,000 units, 1.04 and 0.97 s at 10,000; knowing
/// nothing 2.3 and 49.6 s. Over the longest stall of a Make with nothing changed the main thread spent 10 ms of CPU at
/// 1,000 units, where it spent 32 to 44 ms while the menu bar's search for the item (which loaded the gallery of
/// File > New, with every unit) and the counting ran on it too, and 64 to 109 ms at 10,000 units (two runs, a load of
/// 23 to 38). At 1,000 units 9 ms of the 10 are the project's list of units written again before the build, and at
/// 10,000 the profile of the Make's stall is all that write: it grows with the units, on the main thread, before the
/// build goes to its thread. The Make that compiles all 10,000 units held the window 62 ms of CPU in the second run,
/// for the same write; in the first, 9.5 s with 4.1 s of CPU, 294 major page faults and 32,000 waits, not seen again.
/// Again at 1,000 units (release; 15 cores under a load of 9 to 14; two runs, the build of before in turn): first
/// and next Make 0.16 and 0.16 s, 0.14 and 0.12 s; before, 0.14 and 0.12 s; knowing nothing 1.32 to 1.36 s.
/// At 10,000 units (one run alone, a load of 20 to 58): 0.79 and 0.83 s, knowing nothing 27.6 s.
/// Again at 1,000 units (release; 15 cores under a load of 32 to 50; one run): first and next Make 0.17 and 0.41 s,
/// knowing nothing 2.39 s.
/// At 10,000 units (a load of 22 to 30; one run): 1.18 and 0.70 s, knowing nothing 28.1 s.
/// At 10,000 units again (release; a load of 11 to 15 before, 10 to 18 after; one run each), before and after the
/// build's thread parses the project file's text and a Make that changes nothing leaves the project file's tree as
/// saved: first and next Make 1.00 and 0.63 s, then 1.00 and 0.76 s; knowing nothing 16.3 s, then 14.4 s. The longest
/// stall of the Makes with nothing changed was 13.7 ms (0.2 ms of the main thread's processor time), then 30.4 ms
/// (2.3 ms, 16 waits in a paint's wait for the raster threads); of the Make that compiles every unit 43.5 ms, then
/// 36.2 ms, with 0.1 ms of processor time and one wait: none of it is the main thread's own work.
/// Again at 1,000 units (release; 15 cores under a load of 15 to 17; three runs): first and next Make 0.13 and 0.12 s,
/// 0.11 and 0.13 s, 0.14 and 0.13 s; knowing nothing 0.81 to 0.87 s. At 10,000 units (one run, its Makes under a
/// load of about 33 with other figures taken beside them): 1.05 and 0.67 s, knowing nothing 16.6 s. The longest stall
/// of these Makes was 6.0 to 14.4 ms, in the key that starts one.
/// Again at 1,000 units (release; 15 cores under a load of 50, 33 and 22; three runs): first and next Make 0.14 and
/// 0.11 s, 0.15 and 0.13 s, 0.15 and 0.15 s; knowing nothing 1.99, 1.46 and 1.34 s.
void IdeFirstMakeAfterStartWithNothingChanged(benchmark::State& state, int units) {
    const TSteps steps(Format("The first Make after a start, %d units", units));
    TGeneratedProject project(units, &steps);
    steps.Doing("making every unit");
    project.MakeAll();
    double first = 0, later = 0;
    int compiled = 0;
    for (auto _ : state) {
        steps.Doing("the first Make after a start, and the next");
        const auto makes = project.TimeFirstMakes();
        first = makes.at(0).Seconds;
        later = makes.at(1).Seconds;
        compiled = makes.at(0).UnitsCompiled;
        state.SetIterationTime(first);
    }
    project.ForgetTheLastRun();
    steps.Doing("the first Make after a start that knows nothing of the last run");
    state.counters["first make knowing nothing s"] = project.TimeFirstMakes().at(0).Seconds;
    state.counters["first make s"] = first;
    state.counters["later make s"] = later;
    state.counters["units compiled"] = compiled;
    steps.Doing("done");
}
// Named with the count first, so that a filter that names one case never matches another ("1000_units" is no part
// of "10000_units", where "units:1000" was part of "units:10000").
JOURNEY_BENCHMARK_CAPTURE(IdeFirstMakeAfterStartWithNothingChanged, 1000_units, 1'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
JOURNEY_BENCHMARK_CAPTURE(IdeFirstMakeAfterStartWithNothingChanged, 10000_units, 10'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
