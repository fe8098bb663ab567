#include <benchmark/benchmark.h>

#include "base/IniFile.h"
#include "tavrin/designer/palette/PaletteLayout.h"

namespace tavrin {
namespace {

constexpr int Groups = 40;

/// A palette as design packages fill it: groups of components, and a stored layout that moves every group's items
/// into the reverse order, so that each one is placed by its stored position.
struct TPalette {
    explicit TPalette(int itemsPerGroup) {
        for (int group = 0; group < Groups; ++group) {
            const std::string name = "Group " + std::to_string(group);
            auto palette = Root->AddGroup(name, "");
            TStrings ids;
            for (int item = 0; item < itemsPerGroup; ++item) {
                const std::string id = "TComponentBased." + name + ".TComponent" + std::to_string(item);
                palette->AddItem(New<TBasePaletteItem>("TComponent" + std::to_string(item), id));
                ids.insert(ids.begin(), id);
            }
            Settings.WriteString("Mapping", name, ToDelimitedText(ids));
        }
    }

    Ref<TBasePaletteGroup> Root = New<TBasePaletteGroup>("", "");
    TMemIniFile Settings;
};

/// What the Tool Palette does on every load, before it makes a button.
void FillLayout(benchmark::State& state) {
    TPalette palette(static_cast<int>(state.range()));
    auto layout = New<TMappedComponentGroup>();
    layout->LoadMapping(palette.Settings, "Mapping");
    for (auto _ : state) {
        layout->Clear();
        for (int group = 0; group < palette.Root->GetCount(); ++group) {
            auto items = Supports<IOTAPaletteGroup>(palette.Root->GetItem(group));
            for (int item = 0; item < items->GetCount(); ++item) {
                int itemIndex, groupIndex;
                layout->ItemAdded(items, items->GetItem(item), itemIndex, groupIndex);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * Groups * state.range());
}
BENCHMARK(FillLayout)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin
