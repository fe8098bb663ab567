#include <benchmark/benchmark.h>

#include "base/Files.h"
#include "base/Format.h"
#include "bench/pellam/FormUnits.h"
#include "form-designer/SfmDesigner.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

/// A unit whose form holds that many buttons, each with a field in the form's class.
void WriteFormUnit(const std::string& folder, int controls) {
    std::string fields, objects;
    for (int index = 1; index <= controls; ++index) {
        fields += Format("    Button%d: TButton;\n", index);
        objects += Format(
            "  object Button%d: TButton\n    Left = %d\n    Top = %d\n    Width = 75\n    Height = 25\n"
            "    Caption = 'Button%d'\n  end\n",
            index, 8 + (index % 20) * 80, 8 + (index / 20) * 30, index);
    }
    WriteFile(folder + "/Unit1.pas", Concat({"unit Unit1;\n\ninterface\n\nuses Classes, Forms, StdCtrls;\n\ntype\n"
                                             "  TForm1 = class(TForm)\n",
                                             fields,
                                             "  end;\n\nvar\n  Form1: TForm1;\n\nimplementation\n\n{$R *.sfm}\n\n"
                                             "end.\n"}));
    WriteFile(folder + "/Unit1.sfm", Concat({"object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 1700\n"
                                             "  Height = 500\n  Caption = 'Form1'\n",
                                             objects, "end\n"}));
}

/// Opening the unit until its form is on a design surface, as the editor's Design tab shows it.
void OpenFormUnit(benchmark::State& state) {
    const bench::TFormUnits ide;
    const TTempDirectory& folder = ide.Folder;
    WriteFormUnit(folder.Path(), static_cast<int>(state.range(0)));

    for (auto _ : state) {
        TSourceModule* module = NewModule<TSourceModule>(folder / "Unit1.pas", "", true);
        const auto handler = Supports<IGetPascalCodeMgrModHandler>(module);
        const auto root = handler ? handler->GetModHandler()->GetRoot() : nullptr;
        if (!root) {
            state.SkipWithError("The form did not open");
            break;
        }
        benchmark::DoNotOptimize(root->GetDesigner()->GetSurface());
        state.PauseTiming();
        module->Free();
        state.ResumeTiming();
    }
}

BENCHMARK(OpenFormUnit)->ArgName("controls")->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pellam
