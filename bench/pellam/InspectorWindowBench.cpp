// The Object Inspector window filling for the designer's new selection: the designer's selection rebuilt, handed to
// the window through the property-inspector services, the rows made with the user's place restored, and painted.

#include <benchmark/benchmark.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "pellam/packages/designer/DesignerPropSelection.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/inspector/PropInspServices.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

/// The module a designed form asks; nothing here creates handlers.
class TQuietModule : public IDesignerModule {
public:
    void Activate(bool) override {}
    std::string CreateMethod(std::string_view name, const Ref<IEventInfo>&) override { return std::string(name); }
    void RootModified() override {}
    std::string GetAncestorClassName() override { return "TForm"; }
    TStrings GetMethods(const Ref<IEventInfo>&) override { return {}; }
    bool GetRootIsTopmost() override { return true; }
    void RootResurrected() override {}
    bool MethodExists(std::string_view) override { return false; }
    void RenameComponent(std::string_view, std::string_view, std::string_view) override {}
    void RenameRoot(std::string_view, std::string_view) override {}
    void RenameMethod(std::string_view, std::string_view) override {}
    void ShowMethod(std::string_view) override {}
    TStrings GetImportedRoots() override { return {}; }
    void ImportRoot(std::string_view) override {}
    void RootSaving() override {}
    void SwapSourceVisualView() override {}
    std::string GetMethod(std::string_view) override { return {}; }
    TStrings AddMethods(std::string_view) override { return {}; }
    TStrings GetProjectModules() override { return {}; }
    bool GetReadOnly() override { return false; }
    std::string GetModuleName() override { return "Unit1"; }
    bool GetUnnamed() override { return false; }
    void DesignerSaveModule() override {}
    void ValidateEdit() override {}
};

/// A form of 300 buttons in the design library of Tessel's own components, and the Object Inspector beside it.
struct TWindowBench {
    TWindowBench() {
        SetEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        NeedApplication();
        tavrin::InitAppIniFile();
        tavrin::InitPropInspServices();
        designer::InstallFormDesigner(Temporary / "design");
        std::string form = "object Form1: TForm1\n  Width = 800\n  Height = 600\n";
        for (int i = 1; i <= 300; ++i)
            form += "  object Button" + std::to_string(i) + ": TButton\n    Left = " + std::to_string(i % 20 * 30) +
                    "\n    Top = " + std::to_string(i / 20 * 30) + "\n    Caption = 'B'\n  end\n";
        form += "end\n";
        WriteFile(Temporary / "Unit1.sfm", form);
        Root = Designers()->Find("sfm")->LoadRoot(New<TQuietModule>(), Temporary / "Unit1.sfm", "");
        Designer = Root->GetDesigner();
        Window = std::make_unique<tavrin::TPropertyInspector>(tavrin::PropInspServices());
        Window->resize(300, 700);
        Window->show();
    }
    TDesignSelection Buttons(size_t count) const {
        const auto components = Designer->GetComponents();
        return {components.begin() + 1, components.begin() + 1 + static_cast<ptrdiff_t>(count)};
    }

    TTempDirectory Temporary;
    Ref<IRoot> Root;
    Ref<IDesigner> Designer;
    std::unique_ptr<tavrin::TPropertyInspector> Window;
};

TWindowBench& Bench() {
    static TWindowBench bench;
    return bench;
}

void WindowFilling(benchmark::State& state) {
    auto& bench = Bench();
    const auto selection = New<TDesignerPropSelection>();
    const TDesignSelection buttons = bench.Buttons(static_cast<size_t>(state.range(0)));
    const TDesignSelection other = {bench.Designer->GetComponents().back()};
    for (auto _ : state) {
        selection->SelectionChanged(bench.Designer, buttons);
        bench.Window->repaint();
        state.PauseTiming();
        selection->SelectionChanged(bench.Designer, other);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(bench.Window->PropList().RootNodeCount());
}
BENCHMARK(WindowFilling)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellam
