// The palette's part of a start: 400 components of 20 cached design packages, against a palette without them, and
// the same with the icons that a designer's first showing leaves in the cache for each component, three sizes each,
// as every start after such a session finds them.
// Last measured (release): 0.31 ms without, 4.6 ms with the 400 (about 11 microseconds a component).
// With their icons (debug, 15 cores under a load of 58 to 62, medians of 3 runs; main thread's CPU): 0.019 ms
// without, 23.8 ms with the 400, 75.2 ms with the 400 and their 1,200 icons. Each icon is read from the settings,
// decoded from its PNG and given a slot as its item is registered, though the palette shows none of them until a
// form is designed: a profile gives its PNG decoding some a tenth of the time, the settings' look-ups of the 1,200
// values most of the rest. Once an icon was decoded as its item is first painted at its size: 23.6 and 40.4 ms (load
// 29 to 47).
// Counted (callgrind, release, one pass of the 20 loads beside the build before): 17.26 -> 15.26 million instructions
// for the 20 loads, the 400 items' reading of their cache entries 13.8 -> 8.5 thousand each, as the names of an
// entry's section and values are no longer formatted from patterns. Timed beside it in three interleaved runs (15
// cores, load 13 to 18): 2.53, 2.43, 2.46 ms before against 2.64, 2.31, 2.45 after, within the noise; without
// packages 0.46 to 0.49 ms in both.
// The main thread's part of the first use of a component picked a moment before, its package's library never mapped
// before (release, 15 cores under a load of 12.9 to 14.1, three runs of 20): 0.78 to 1.22 ms (0.74 to 0.77 ms of CPU)
// while the load mapped the library, 0.28 to 0.30 ms since the library is mapped aside as the component is picked.
// The test package is small: a real one maps for longer, and waits for the system loader while another library maps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "base/DateTime.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "bench/support/PackageCache.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/palette/CompPalItems.h"
#include "pellam/packages/palette/PaletteIcons.h"
#include "pellam/packages/palette/PaletteItemIntf.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/packages/PakLoad.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

constexpr int PackageCount = 20, ComponentCount = 20;

struct TServices : tavrin::TPaletteManager, IQuorvelIDEServices {
    Ref<TObject> GetService(TInterfaceId) override { return nullptr; }
};

/// Twenty installed design packages of twenty components each, all in the package cache as a first start left them;
/// `withIcons`, also with the icons of each size that a designer's first showing leaves in the cache for each of them.
struct TInstalled {
    explicit TInstalled(bool withIcons = false) {
        SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        NeedApplication();
        const std::string library = JoinPath(InstallDirectory(), "tests/DesignGauges.qpl");
        for (int package = 0; package < PackageCount; ++package) {
            const std::string file = Folder / Format("Gauges%d.qpl", package);
            CopyFile(library, file);
            Files.push_back(file);
            bench::WriteCachedPackage(Cache, file, package, ComponentCount);
            if (withIcons)
                WriteIcons(file, package);
        }
    }

    void WriteIcons(const std::string& file, int package) {
        const std::string packageName = tavrin::TPackage::MakeDisplayName(file);
        for (int component = 0; component < ComponentCount; ++component) {
            const std::string section =
                PaletteCacheSection(packageName, "Classes.TPersistent", Format("TGauge%d_%d", package, component));
            Cache.WriteString(section, "Package Name", packageName);
            for (const TPaintIconSize size : PaintIconSizes)
                if (const auto bytes = PaletteBitmapPng("TComponent", size))
                    Store.Write(JoinKey(Cache.BaseKey(), section), Format("Icon%d", cActualIconSize[size]),
                                TSettingValue::Binary(*bytes));
        }
    }

    TTempDirectory Folder;
    TSettingsStore Store;
    TRegistryIniFile Cache{"Software\\Lintera", Store};
    TStrings Files;
};

TInstalled& Installed(bool withIcons) {
    static TInstalled installed, withTheirIcons(true);
    return withIcons ? withTheirIcons : installed;
}

/// The part of a start that design packages add to: the services, the palette, and the packages from the cache.
void Start(benchmark::State& state, bool withPackages, bool withIcons = false) {
    TInstalled& installed = Installed(withIcons);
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
void BM_StartWith20CachedPackagesAndTheirIcons(benchmark::State& state) {
    Start(state, true, true);
}
/// The main thread's part of the first use of a component that the package cache stands for, a moment after the user
/// picked it on the palette: the load of its package, from a library that was never mapped before.
void BM_FirstUseOfAPickedCachedComponent(benchmark::State& state) {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    const std::string library = JoinPath(InstallDirectory(), "tests/DesignGauges.qpl");
    const TTempDirectory folder;
    TSettingsStore store;
    TRegistryIniFile cache{"Software\\Lintera", store};
    tavrin::ComponentPackageCache = &cache;
    auto services = New<TServices>();
    services->EndUpdate();
    QuorvelIDEServices = services;
    InitCompPalMgr();
    InitDesignPackages();
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A library once mapped stays mapped: each use is of a copy of its own.
        const std::string file = folder / Format("Picked%d.qpl", number);
        CopyFile(library, file);
        bench::WriteCachedPackage(cache, file, number, 1);
        LoadDesignPackage(file);
        auto item = services->GetBaseGroup()->FindItemByName(Format("TGauge%d_0", number), true);
        auto component = Supports<IInternalComponentItem>(item);
        if (!component) {
            state.SkipWithError("The cached component is not on the palette");
            break;
        }
        services->SetSelectedTool(Supports<IOTABasePaletteItem>(item));
        // The user's move to the form.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.ResumeTiming();
        component->EnsurePackageLoaded();
        state.PauseTiming();
        services->SetSelectedTool(nullptr);
        tavrin::Packages().Clear();
        ++number;
        state.ResumeTiming();
    }
    DoneDesignPackages();
    DoneCompPalMgr();
    QuorvelIDEServices = nullptr;
    tavrin::ComponentPackageCache = nullptr;
}

BENCHMARK(BM_StartWithoutPackages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWith20CachedPackages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWith20CachedPackagesAndTheirIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstUseOfAPickedCachedComponent)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace pellam
