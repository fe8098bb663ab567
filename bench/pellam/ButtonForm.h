/*
 * Builds a real designer root in memory for benchmarks to work on. The constructor starts an
 * offscreen application, installs the form designer, writes a generated form to a temporary
 * directory and loads it with a module that answers with fixed or empty values. Callers then take
 * the designer, or a selection of its first components, from the finished object.
 */
#pragma once

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/DesignIntf.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace pellam::bench {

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

/// A form of 300 buttons in the design library of Tessel's own components, built once.
struct TButtonFormBench {
    TButtonFormBench() {
        // Qt picks its platform plugin when the application object is made, so this must come
        // before NeedApplication.
        SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        NeedApplication();
        designer::InstallFormDesigner(Temporary / "design", {StandardPackageUnit()}, FpcDesignLibrary());
        // The form is read once the library has described its classes.
        WaitForDesignLibrary();
        std::string form = "object Form1: TForm1\n  Width = 800\n  Height = 600\n";
        // Twenty grid columns 30 apart: button 19 lands at Left 570, Top 0, button 20 at Left 0,
        // Top 30, and button 300 alone at Left 0, Top 450.
        for (int i = 1; i <= 300; ++i)
            form += "  object Button" + std::to_string(i) + ": TButton\n    Left = " + std::to_string(i % 20 * 30) +
                    "\n    Top = " + std::to_string(i / 20 * 30) + "\n    Caption = 'B'\n  end\n";
        form += "end\n";
        WriteFile(Temporary / "Unit1.sfm", form);
        Root = Designers()->Find("sfm")->LoadRoot(New<TQuietModule>(), Temporary / "Unit1.sfm", "");
        Designer = Root->GetDesigner();
    }
    // Skips the first entry of the designer's list and copies the next ones in list order. The
    // count must not exceed the entries left after it, as no bound is checked here.
    TDesignSelection Buttons(size_t count) const {
        const auto components = Designer->GetComponents();
        return {components.begin() + 1, components.begin() + 1 + static_cast<ptrdiff_t>(count)};
    }

    // Declared first, so it is destroyed last, after both references below are released.
    TTempDirectory Temporary;
    Ref<IRoot> Root;
    Ref<IDesigner> Designer;
};

}  // namespace pellam::bench
