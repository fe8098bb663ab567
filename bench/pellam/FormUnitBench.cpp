#include <benchmark/benchmark.h>
#include <QApplication>

#include "base/Files.h"
#include "base/Format.h"
#include "bench/pellam/FormUnits.h"
#include "form-designer/SfmDesigner.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "tavrin/projects/code/Updaters.h"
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

/// A unit of about that many lines, most of them in small routines of its implementation, whose form is empty.
void WriteLargeFormUnit(const std::string& folder, int lines) {
    std::string routines;
    for (int index = 1; index * 3 < lines; ++index)
        routines += Format("procedure Routine%d;\nbegin\nend;\n", index);
    WriteFile(folder + "/Unit1.pas", Concat({"unit Unit1;\n\ninterface\n\nuses Classes, Forms, StdCtrls;\n\ntype\n"
                                             "  TForm1 = class(TForm)\n  end;\n\nvar\n  Form1: TForm1;\n\n"
                                             "implementation\n\n{$R *.sfm}\n\n",
                                             routines, "\nend.\n"}));
    WriteFile(folder + "/Unit1.sfm",
              "object Form1: TForm1\n  Width = 1700\n  Height = 900\n  Caption = 'Form1'\nend\n");
}

/// So many buttons dropped one by one onto the form of a unit of so many lines, each followed by what the event loop
/// does next, until the unit declares them all; the unit is opened anew before each round, outside the time. Last
/// measured (release; 15 cores under a load of 13 before, 14 after, two runs each): 100 buttons on a unit of 200 lines
/// 34 to 41 ms before and 31 to 33 ms after; of 20,000 lines 110 to 117 ms before, when each drop parsed the whole
/// unit again, and 32 to 33 ms after, as much as on the small one.
void DroppingControlsOneByOneOntoTheFormOfALargeUnit(benchmark::State& state) {
    const bench::TFormUnits ide;
    const TTempDirectory& folder = ide.Folder;
    const int controls = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        WriteLargeFormUnit(folder.Path(), static_cast<int>(state.range(1)));
        TSourceModule* module = NewModule<TSourceModule>(folder / "Unit1.pas", "", true);
        const auto handler = Supports<IGetPascalCodeMgrModHandler>(module);
        const auto root = handler ? handler->GetModHandler()->GetRoot() : nullptr;
        if (!root) {
            state.SkipWithError("The form did not open");
            break;
        }
        const auto designer = root->GetDesigner();
        QApplication::processEvents();
        state.ResumeTiming();
        for (int index = 0; index < controls; ++index) {
            designer->CreateComponent("TButton", nullptr, TRect{8 + index % 20 * 80, 8 + index / 20 * 30, 75, 25});
            QApplication::processEvents();
        }
        state.PauseTiming();
        if (!handler->GetModHandler()->GetFormUpdater()->FindField(Format("Button%d", controls)))
            state.SkipWithError("The unit does not declare the buttons");
        module->Free();
        state.ResumeTiming();
    }
}

BENCHMARK(DroppingControlsOneByOneOntoTheFormOfALargeUnit)
    ->ArgNames({"controls", "lines"})
    ->Args({100, 200})
    ->Args({100, 20'000})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pellam
