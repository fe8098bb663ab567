#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Threads.h"
#include "pellory/PelloryFrame.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"
#include "tests/support/PaletteFakes.h"

namespace pellory {
namespace {

constexpr int ComponentsPerPage = 12;

void AddPage(tavrin::TPaletteManager& services, const std::string& page) {
    auto group = services.GetBaseGroup()->AddGroup(page, page);
    for (int index = 0; index < ComponentsPerPage; ++index)
        group->AddItem(New<fake::TPaletteComponent>("T" + page + "C" + std::to_string(index)));
}

/// The palette services, empty, with the settings that the toolbar reads and writes in a home of the bench's own and
/// no tab order stored.
Ref<tavrin::TPaletteManager> NewPalette() {
    static const TTempDirectory home;
    SetEnvironmentVariable("XDG_CONFIG_HOME", home / "config");
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    tavrin::InitAppIniFile();
    tavrin::AppIniFile().EraseSection(ComponentToolbarMapping);
    auto services = New<tavrin::TPaletteManager>();
    services->EndUpdate();
    return services;
}

void ShowToolbar(TComponentToolbarFrame& frame) {
    frame.resize(800, 60);
    frame.show();
    frame.InitializePalette(true);
}

/// A design package's load and its unload as the toolbar follows them, with as many pages installed as the range
/// says: the package brings one page of its own, whose tab the stored tab order keeps in the middle.
void PackageLoadRefill(benchmark::State& state) {
    auto services = NewPalette();
    const int pages = static_cast<int>(state.range());
    TStrings order;
    for (int page = 0; page < pages; ++page) {
        AddPage(*services, "Page" + std::to_string(page));
        order.push_back("Page" + std::to_string(page));
        if (page == pages / 2)
            order.push_back("Loaded");
    }
    pellory::SaveTabOrder(tavrin::AppIniFile(), order);
    TComponentToolbarFrame frame(nullptr, services);
    ShowToolbar(frame);
    auto base = services->GetBaseGroup();
    for (auto _ : state) {
        services->BeginUpdate();
        AddPage(*services, "Loaded");
        services->EndUpdate();
        ProcessPostedCalls();
        auto loaded = Supports<IOTAPaletteGroup>(base->FindItem("Loaded", false));
        base->RemoveItem(loaded->GetIDString(), false);
        services->ItemRemoved(base, loaded);
    }
    if (frame.GetTabCount() != pages + 1)
        state.SkipWithError("the toolbar did not follow the package");
    tavrin::AppIniFile().EraseSection(ComponentToolbarMapping);
}
BENCHMARK(PackageLoadRefill)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);

/// A project's design packages as they load one after another in one turn, each in an update of its own and with a
/// page of its own, and the toolbar's refill after them; then they go. 160 pages are installed besides, and the range
/// is the number of packages.
void ProjectPackagesRefill(benchmark::State& state) {
    auto services = NewPalette();
    constexpr int Pages = 160;
    for (int page = 0; page < Pages; ++page)
        AddPage(*services, "Page" + std::to_string(page));
    TComponentToolbarFrame frame(nullptr, services);
    ShowToolbar(frame);
    auto base = services->GetBaseGroup();
    const int packages = static_cast<int>(state.range());
    for (auto _ : state) {
        for (int package = 0; package < packages; ++package) {
            services->BeginUpdate();
            AddPage(*services, "Package" + std::to_string(package));
            services->EndUpdate();
        }
        ProcessPostedCalls();
        state.PauseTiming();
        if (frame.GetTabCount() != Pages + packages)
            state.SkipWithError("the toolbar did not follow the packages");
        services->BeginUpdate();
        for (int package = 0; package < packages; ++package) {
            auto loaded = Supports<IOTAPaletteGroup>(base->FindItem("Package" + std::to_string(package), false));
            base->RemoveItem(loaded->GetIDString(), false);
        }
        services->EndUpdate();
        ProcessPostedCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(ProjectPackagesRefill)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellory
