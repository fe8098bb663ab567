// Design packages as a user meets them, in the real IDE.
//
// A start that opens a project with 20 installed design packages of 20 components each, all registered from the
// package cache, is to take at most 1.1 times the same start with no design package; the palette shows all 400.
// A Pascal package rebuilt with two forms open: its forms are to be back on the new code within 1 s of the build's
// end (the design library is linked anew meanwhile).
//
// Last measured (release; 15 cores under a load of about 11, three runs of 7 starts): the start 95 to 97 ms with
// none, 93 to 101 ms with the 20 cached packages (0.97 to 1.07 times), 401 palette items (the 400 and the frames
// item); the forms back 118 to 338 ms after the build's end (mean of 3 rebuilds 330 ms).
//
// Again (release; 15 cores under a load of 50, 34 and 22; three runs of 7 starts, the two starts in the same run): 158,
// 58 and 63 ms with none, 142, 64 and 68 ms with the 20 cached packages (0.90, 1.12 and 1.07 times); 423 palette items
// with them against 23 without. Three runs more under a load of 13 to 17: 48, 53 and 52 ms with none, 58, 53 and
// 56 ms with them (1.21, 1.00 and 1.07 times): two runs of six over the 1.1 times allowed, by 5 to 10 ms.
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "base/StringList.h"
#include "bench/journeys/Figures.h"
#include "bench/support/PackageCache.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "tests/journeys/packages/PascalPackage.h"
#include "tests/plugins/Trace.h"
#include "tests/support/DesignLibrary.h"

namespace {

using TClock = std::chrono::steady_clock;
using TSeconds = std::chrono::duration<double>;

constexpr int PackageCount = 20, ComponentCount = 20;

double SecondsSince(TClock::time_point start) {
    return TSeconds(TClock::now() - start).count();
}

/// A program's project, and with `packages` twenty copies of a design package whose cache entries say that each
/// registers twenty components of its own.
class TInstalledPackages : public PascalPackageUser {
public:
    explicit TInstalledPackages(bool packages) {
        Run({"-NS", WriteProgram("App/App.spr", "")});
        if (!packages)
            return;
        WithSettings([&](TRegistryIniFile& settings) {
            for (int package = 0; package < PackageCount; ++package) {
                const std::string file = Path(Format("Packages/Gauges%d.qpl", package));
                ForceDirectories(ExtractFileDir(file));
                CopyFile(TestPackage("DesignGauges"), file);
                settings.WriteString("Known Packages", file, Format("Gauges %d", package));
                bench::WriteCachedPackage(settings, file, package, ComponentCount);
            }
        });
    }

    /// From the start of the IDE until the project is open with its packages, and the components on the palette.
    std::pair<double, int> Start() {
        const auto start = TClock::now();
        Run({"-NS", Path("App/App.sproj")}, [&] {
            Settle();
            const double seconds = SecondsSince(start);
            Write("results", Format("%s=%d", FloatToStr(seconds),
                                    int(pellam::ComponentPaletteManager()->GetRegisteredPaletteItems().size())));
        });
        const std::string result = bench::ResultIn(Path("results"));
        return {bench::FigureOf(NameOf(result), Path("results")),
                static_cast<int>(bench::FigureOf(ValueOf(result), Path("results")))};
    }

    void TestBody() override {}
};

void StartWithPackages(benchmark::State& state, bool packages) {
    TInstalledPackages installed(packages);
    int shown = 0;
    for (auto _ : state) {
        const auto [seconds, items] = installed.Start();
        state.SetIterationTime(seconds);
        shown = items;
    }
    if (packages && shown < PackageCount * ComponentCount)
        state.SkipWithError(Format("only %d components are on the palette", shown).c_str());
    state.counters["palette_items"] = shown;
}
JOURNEY_BENCHMARK_CAPTURE(StartWithPackages, None, false)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
JOURNEY_BENCHMARK_CAPTURE(StartWithPackages, 20Cached, true)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The gauge's package installed, and a program with two forms open beside it.
class TRebuiltPackage : public PascalPackageUser {
public:
    TRebuiltPackage() {
        Write("Gauges/Gauges2.pas", GaugeUnit());
        Run({"-NS", WriteProgram("App/App.spr", "")});
        Run({"-NS"}, [&] {
            InstallGaugePackage();
            Menu("FileSaveAllItem");
        });
    }

    /// Each of `count` rebuilds, with a new property each, from the build's end until both forms are shown again
    /// and the designer knows the new property.
    std::vector<double> TimeRebuilds(int count) {
        Run({"-NS", Path("App/App.sproj")}, [&] {
            ExpectFileDialog({Path("Gauges/GaugePack.sproj")});
            Menu("ProjectAddExistingProjectItem");
            Activate("App/App.sproj");
            Menu("File|New|Form");
            Menu("File|New|Form");
            std::string results;
            for (int round = 1; round <= count; ++round) {
                const std::string property = Format("Maximum%d", round);
                Write("Gauges/Gauges2.pas",
                      GaugeUnit(Format("    property %s: Integer read FProgress write FProgress;\n", property)));
                Activate("Gauges/GaugePack.sproj");
                if (!Compile())
                    throw Exception("The package does not build: " + BuildMessages());
                const auto built = TClock::now();
                WaitForDesignLibrary();
                WaitFor([&] { return HasProperty("TGauge2", property); });
                for (TDocModule* module : std::vector(ModuleList().begin(), ModuleList().end()))
                    if (module->HasForm() && module->IsDormant)
                        module->ShowExternalViewer();
                Settle();
                if (!AllModulesDormant() && std::ranges::any_of(ModuleList(), [](TDocModule* module) {
                        return module->HasForm() && module->IsDormant;
                    }))
                    throw Exception("A form stayed hidden");
                results += FloatToStr(SecondsSince(built)) + ";";
                Activate("App/App.sproj");
            }
            Write("results", results);
            ExpectFileDialog({Path("App/Second.pas")});
            ExpectFileDialog({Path("App/First.pas")});
            ExpectFileDialog({Path("App/AppGroup.groupproj")});
            Menu("FileSaveAllItem");
        });
        return bench::FiguresIn(Path("results"), static_cast<size_t>(count), ";");
    }

    void TestBody() override {}
};

void RebuildWithTwoFormsOpen(benchmark::State& state) {
    TRebuiltPackage package;
    // One IDE rebuilds the package again and again, with the same two forms open.
    const std::vector<double> rebuilds = package.TimeRebuilds(static_cast<int>(state.max_iterations));
    size_t round = 0;
    for (auto _ : state)
        state.SetIterationTime(rebuilds.at(round++));
}
JOURNEY_BENCHMARK(RebuildWithTwoFormsOpen)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
