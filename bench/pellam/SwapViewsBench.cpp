#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
#include "bench/pellam/FormUnits.h"
#include "form-designer/SfmDesigner.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

/// A unit whose form holds that many buttons, each with a field in the form's class.
void WriteButtonsUnit(const std::string& folder, int controls) {
    std::string fields, objects;
    for (int index = 1; index <= controls; ++index) {
        fields += Format("    Button%d: TButton;\n", index);
        objects += Format("  object Button%d: TButton\n    Left = %d\n    Top = %d\n    Caption = 'Button%d'\n  end\n",
                          index, 8 + (index % 20) * 80, 8 + (index / 20) * 30, index);
    }
    WriteFile(folder + "/Unit1.pas", Concat({"unit Unit1;\n\ninterface\n\nuses Classes, Forms, StdCtrls;\n\ntype\n"
                                             "  TForm1 = class(TForm)\n",
                                             fields,
                                             "  end;\n\nvar\n  Form1: TForm1;\n\nimplementation\n\n{$R *.sfm}\n\n"
                                             "end.\n"}));
    WriteFile(folder + "/Unit1.sfm", Concat({"object Form1: TForm1\n  Width = 1700\n  Height = 500\n", objects, "end\n"}));
}

/// View as Text and back to the form, as Alt+F12 twice does: the form's stream becomes a text module with the unit in
/// memory, and the text becomes the unit's form again.
void SwapFormAndText(benchmark::State& state) {
    const bench::TFormUnits ide;
    const TTempDirectory& folder = ide.Folder;
    WriteButtonsUnit(folder.Path(), static_cast<int>(state.range(0)));
    NewModule<TSourceModule>(folder / "Unit1.pas", "", true);

    for (auto _ : state) {
        for (int swap = 0; swap < 2; ++swap) {
            TDocModule* module = FindDocModule(folder / (swap == 0 ? "Unit1.pas" : "Unit1.sfm"));
            if (!module || !module->GetModuleIntf()->GetCanSwapViews()) {
                state.SkipWithError("The form cannot swap");
                break;
            }
            module->GetModuleIntf()->SwapSourceFormView();
        }
    }
    const auto root = Supports<IRoot>(FindDocModule(folder / "Unit1.pas"));
    if (!root || !root->GetDesigner()->FindComponent(Format("Button%d", state.range(0))))
        state.SkipWithError("The form came back without its buttons");
}

BENCHMARK(SwapFormAndText)->ArgName("controls")->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pellam
