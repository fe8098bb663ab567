// The palette's part of a start: 400 components of 20 cached design packages, against a palette without them.
// Last measured (release): 0.31 ms without, 4.6 ms with the 400 (about 11 microseconds a component).
#include <benchmark/benchmark.h>

#include "base/DateTime.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "bench/support/PackageCache.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

constexpr int PackageCount = 20, ComponentCount = 20;

struct TServices : tavrin::TPaletteManager, IQuorvelIDEServices {
    Ref<TObject> GetService(TInterfaceId) override { return nullptr; }
};

/// Twenty installed design packages of twenty components each, all in the package cache as a first start left them.
struct TInstalled {
    TInstalled() {
        SetEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        NeedApplication();
        const std::string library = JoinPath(InstallDirectory(), "tests/DesignGauges.qpl");
        for (int package = 0; package < PackageCount; ++package) {
            const std::string file = Folder / Format("Gauges%d.qpl", package);
            CopyFile(library, file);
            Files.push_back(file);
            bench::WriteCachedPackage(Cache, file, package, ComponentCount);
        }
    }

    TTempDirectory Folder;
    TSettingsStore Store;
    TRegistryIniFile Cache{"Software\\Lintera", Store};
    TStrings Files;
};

TInstalled& Installed() {
    static TInstalled installed;
    return installed;
}

/// The part of a start that design packages add to: the services, the palette, and the packages from the cache.
void Start(benchmark::State& state, bool withPackages) {
    TInstalled& installed = Installed();
    tavrin::ComponentPackageCache = &installed.Cache;
    for (auto _ : state) {
        auto services = New<TServices>();
        services->EndUpdate();
        QuorvelIDEServices = services;
        InitCompPalMgr();
        if (withPackages)
            for (const std::string& file : installed.Files)
                LoadDesignPackage(file);
        state.PauseTiming();
        const size_t shown = ComponentPaletteManager()->GetRegisteredPaletteItems().size();
        if (withPackages && shown < size_t(PackageCount * ComponentCount)) {
            state.SkipWithError(Format("%d of the cached components are on the palette", int(shown)).c_str());
            break;
        }
        tavrin::Packages().Clear();
        DoneCompPalMgr();
        QuorvelIDEServices = nullptr;
        state.ResumeTiming();
    }
    tavrin::ComponentPackageCache = nullptr;
}

void BM_StartWithoutPackages(benchmark::State& state) {
    Start(state, false);
}
void BM_StartWith20CachedPackages(benchmark::State& state) {
    Start(state, true);
}
BENCHMARK(BM_StartWithoutPackages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWith20CachedPackages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
