#include <benchmark/benchmark.h>
#include <QApplication>

#include "base/Files.h"
#include "base/Format.h"
#include "bench/pellam/FormUnits.h"
#include "form-designer/SfmDesigner.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "plugin-api/DesignIntf.h"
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

/// A unit of about that many lines, most of them in small routines of its implementation, whose form holds a button
/// with a handler of its click.
void WriteLargeUnitOfAButtonWithAHandler(const std::string& folder, int lines) {
    std::string routines;
    for (int index = 1; index * 3 < lines; ++index)
        routines += Format("procedure Routine%d;\nbegin\nend;\n", index);
    WriteFile(folder + "/Unit1.pas",
              Concat({"unit Unit1;\n\ninterface\n\nuses Classes, Forms, StdCtrls;\n\ntype\n"
                      "  TForm1 = class(TForm)\n    Button1: TButton;\n"
                      "    procedure Button1Click(Sender: TObject);\n  end;\n\nvar\n  Form1: TForm1;\n\n"
                      "implementation\n\n{$R *.sfm}\n\n",
                      routines,
                      "\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\n  Caption := 'Clicked';\nend;\n\n"
                      "end.\n"}));
    WriteFile(folder + "/Unit1.sfm",
              "object Form1: TForm1\n  Width = 800\n  Height = 600\n  Caption = 'Form1'\n"
              "  object Button1: TButton\n    Left = 8\n    Top = 8\n    Caption = 'Go'\n"
              "    OnClick = Button1Click\n  end\nend\n");
}

Ref<IEventInfo> EventOf(IPersistentObject& object, std::string_view name) {
    for (const auto& property : object.GetProperties())
        if (property.Name == name)
            return EventInfoOf(property);
    return {};
}

/// What a user does in the Object Inspector to the button of a unit of so many lines, timed with what the event loop
/// does next: `Rename` gives it a new name, which its handler follows; else a double click on its OnEnter event makes
/// a handler. The unit is opened anew before each, outside the time.
void ActOnTheButtonOfALargeUnit(benchmark::State& state, bool rename) {
    const bench::TFormUnits ide;
    const TTempDirectory& folder = ide.Folder;
    for (auto _ : state) {
        state.PauseTiming();
        WriteLargeUnitOfAButtonWithAHandler(folder.Path(), static_cast<int>(state.range(0)));
        TSourceModule* module = NewModule<TSourceModule>(folder / "Unit1.pas", "", true);
        const auto handler = Supports<IGetPascalCodeMgrModHandler>(module);
        const auto root = handler ? handler->GetModHandler()->GetRoot() : nullptr;
        const auto designer = root ? root->GetDesigner() : nullptr;
        const auto button = designer ? designer->FindComponent("Button1") : nullptr;
        if (!button) {
            state.SkipWithError("The form did not open");
            break;
        }
        QApplication::processEvents();
        state.ResumeTiming();
        std::string expected;
        if (rename) {
            button->SetPropValue("Name", "OkButton");
            expected = "OkButtonClick";
        } else {
            expected = designer->CreateMethod("Button1Enter", EventOf(*button, "OnEnter"));
            button->SetPropValue("OnEnter", expected);
            designer->Modified();
        }
        QApplication::processEvents();
        state.PauseTiming();
        const bool declared = handler->GetModHandler()->GetFormUpdater()->FindMethod(expected);
        module->Free();
        if (!declared) {
            state.SkipWithError("The unit does not declare the handler");
            break;
        }
        state.ResumeTiming();
    }
}

/// Last measured (release; 15 cores under a load of 18 to 19, medians of three rounds of five): renaming 0.17 ms on a
/// unit of 200 lines and 0.97 ms on one of 20,000; making a handler 0.14 and 1.0 ms. What grows with the unit is about
/// one parse of its whole text, as each drop cost before it was spared (above).
void RenamingAButtonWithAHandlerOnTheFormOfALargeUnit(benchmark::State& state) {
    ActOnTheButtonOfALargeUnit(state, true);
}
BENCHMARK(RenamingAButtonWithAHandlerOnTheFormOfALargeUnit)
    ->ArgName("lines")
    ->Arg(200)
    ->Arg(20'000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void MakingAnEventHandlerOnTheFormOfALargeUnit(benchmark::State& state) {
    ActOnTheButtonOfALargeUnit(state, false);
}
BENCHMARK(MakingAnEventHandlerOnTheFormOfALargeUnit)
    ->ArgName("lines")
    ->Arg(200)
    ->Arg(20'000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pellam
