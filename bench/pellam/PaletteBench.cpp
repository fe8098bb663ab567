#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "base/Environment.h"
#include "pellam/packages/palette/CompPalItems.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

/// Tessel's own pages, as the design library describes them.
std::vector<TClassDescription> TesselClasses() {
    const struct {
        const char* page;
        std::vector<const char*> names;
    } pages[] = {
        {"Standard",
         {"TMainMenu", "TPopupMenu", "TLabel", "TEdit", "TMemo", "TButton", "TCheckBox", "TRadioButton", "TListBox",
          "TComboBox", "TScrollBar", "TGroupBox", "TRadioGroup", "TPanel", "TActionList"}},
        {"Additional", {"TBitBtn", "TSpeedButton", "TStringGrid", "TImage", "TShape", "TBevel", "TScrollBox", "TSplitter"}},
        {"Common Controls",
         {"TPageControl", "TImageList", "TTrackBar", "TProgressBar", "TUpDown", "TTreeView", "TListView", "TStatusBar",
          "TToolBar"}},
        {"System", {"TTimer", "TPaintBox"}},
        {"Dialogs", {"TOpenDialog", "TSaveDialog", "TColorDialog", "TFontDialog"}},
    };
    std::vector<TClassDescription> classes;
    for (const auto& [page, names] : pages)
        for (const char* name : names)
            classes.push_back(
                fake::Described(name, page, {"TWinControl", "TControl", "TComponent", "TPersistent"}));
    return classes;
}

/// Offscreen, as on a machine without a display.
void StartApplication() {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
}

/// From the design library's description to every item checked for a form and its icon painted, as the Tool
/// Palette does when the first form comes to the front.
void PaletteFill(benchmark::State& state) {
    StartApplication();
    const auto classes = TesselClasses();
    const auto size = static_cast<TPaintIconSize>(state.range(0));
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        TComponentPaletteManager manager(nullptr);
        manager.RegisterClasses(classes);
        manager.RootActivatedEvent(New<fake::TDesigner>());
        QPainter painter(&canvas);
        for (const auto& item : manager.GetRegisteredPaletteItems())
            if (auto icon = Supports<INTAPalettePaintIcon>(item))
                icon->Paint(painter, 4, 4, size);
    }
    state.counters["items"] = static_cast<double>(classes.size());
}
BENCHMARK(PaletteFill)->Arg(pisSmall)->Arg(pisMedium)->Arg(pisLarge)->Unit(benchmark::kMillisecond);

/// Another form to the front: every item checked again, from what it learnt of forms of that kind.
void PaletteRecheck(benchmark::State& state) {
    StartApplication();
    TComponentPaletteManager manager(nullptr);
    manager.RegisterClasses(TesselClasses());
    for (auto _ : state)
        manager.RootActivatedEvent(New<fake::TDesigner>());
}
BENCHMARK(PaletteRecheck)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pellam
