#pragma once

#include <gmock/gmock.h>

#include <set>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/FormDesigner.h"
#include "form-designer/SfmDesigner.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace designer {

/// The unit's side, as far as the designer asks it: the calls it got, and the methods the unit has.
class TFakeModule : public IDesignerModule {
public:
    void Activate(bool) override {}
    std::string CreateMethod(std::string_view name, const Ref<IEventInfo>&) override {
        Methods.insert(std::string(name));
        Calls.push_back("CreateMethod " + std::string(name));
        return std::string(name);
    }
    void RootModified() override { ++Modifications; }
    std::string GetAncestorClassName() override { return Ancestor; }
    TStrings GetMethods(const Ref<IEventInfo>&) override { return {Methods.begin(), Methods.end()}; }
    bool GetRootIsTopmost() override { return true; }
    void RootResurrected() override { Calls.push_back("RootResurrected"); }
    bool MethodExists(std::string_view name) override { return Methods.contains(std::string(name)); }
    void RenameComponent(std::string_view oldName, std::string_view newName, std::string_view className) override {
        Calls.push_back(Concat({"RenameComponent ", oldName, ">", newName, ":", className}));
    }
    void RenameRoot(std::string_view oldName, std::string_view newName) override {
        Calls.push_back(Concat({"RenameRoot ", oldName, ">", newName}));
    }
    void RenameMethod(std::string_view, std::string_view) override {}
    void ShowMethod(std::string_view name) override { Calls.push_back("ShowMethod " + std::string(name)); }
    TStrings GetImportedRoots() override { return {}; }
    void ImportRoot(std::string_view root) override { Calls.push_back("ImportRoot " + std::string(root)); }
    void RootSaving() override {}
    void SwapSourceVisualView() override {}
    std::string GetMethod(std::string_view) override { return {}; }
    TStrings AddMethods(std::string_view) override { return {}; }
    TStrings GetProjectModules() override { return {}; }
    bool GetReadOnly() override { return false; }
    std::string GetModuleName() override { return "Unit1"; }
    bool GetUnnamed() override { return false; }
    void DesignerSaveModule() override {}
    void ValidateEdit() override {
        if (!EditRefused.empty())
            throw Exception(EditRefused);
    }

    std::string Ancestor = "TForm";
    /// What a change is refused with, as a unit whose form class cannot be read refuses it; none when empty.
    std::string EditRefused;
    std::set<std::string> Methods;
    TStrings Calls;
    int Modifications = 0;
};

/// What every designer tells every design window, in order.
class TRecordingNotification : public IDesignNotification {
public:
    void ItemDeleted(const Ref<IDesigner>&, const Ref<IDesignComponent>& item) override {
        Heard.push_back("deleted " + item->GetName());
    }
    void ItemInserted(const Ref<IDesigner>&, const Ref<IDesignComponent>& item) override {
        Heard.push_back("inserted " + item->GetName());
    }
    void SelectionChanged(const Ref<IDesigner>&, const TDesignSelection& selection) override {
        std::string names;
        for (const auto& item : selection)
            names += (names.empty() ? "" : ",") + item->GetName();
        Heard.push_back("selected " + names);
    }
    void DesignerOpened(const Ref<IDesigner>& designer, bool) override {
        Heard.push_back("opened " + designer->GetRoot()->GetName());
    }
    TStrings Heard;
};

inline TStrings Names(const std::vector<Ref<IDesignComponent>>& components) {
    TStrings names;
    for (const auto& component : components)
        names.push_back(component->GetName());
    return names;
}

/// The form designer installed over a design library of Tessel alone, built once for all tests of a program and
/// kept in a cache folder of its own.
class DesignerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        NeedApplication();
        Cache = new TTempDirectory();
        InstallFormDesigner(*Cache / "design", {StandardPackageUnit()}, FpcDesignLibrary());
        WaitForDesignLibrary();
    }
    static void TearDownTestSuite() {
        UninstallFormDesigner();
        delete Cache;
        Cache = nullptr;
    }
    void SetUp() override { Listening = RegisterDesignNotification(Listener); }
    void TearDown() override {
        UnregisterDesignNotification(Listening);
        for (const auto& open : OpenDesigners())
            open->Close();
        // A form saved is still on its way to the disk: it gets there, and what it tells is told, before the
        // folder goes.
        FinishWritesAside();
        ProcessPostedCalls();
    }

    /// A root read from form text written to a file of the temporary folder.
    Ref<IRoot> Open(std::string_view text, std::string_view file = "Unit1.sfm") {
        const std::string path = Temporary / std::string(file);
        WriteFile(path, text);
        return Designers()->Find("sfm")->LoadRoot(Module, path, "");
    }

    /// A frame's root, read as Open reads a form, under a module whose form is a frame; what opens next has a new
    /// module.
    Ref<IRoot> OpenFrame(std::string_view text, std::string_view file) {
        Module->Ancestor = "TFrame";
        auto frame = Open(text, file);
        Module = New<TFakeModule>();
        return frame;
    }

    static inline TTempDirectory* Cache = nullptr;
    TTempDirectory Temporary;
    Ref<TFakeModule> Module = New<TFakeModule>();
    Ref<TRecordingNotification> Listener = New<TRecordingNotification>();
    int Listening = -1;
};

}  // namespace designer
