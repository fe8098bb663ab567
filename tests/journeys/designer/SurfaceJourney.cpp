#include <QPointer>
#include <QTest>

#include "base/Scope.h"
#include "compiler/DesignLibrary.h"
#include "controls/CategoryButtons.h"
#include "controls/TabSet.h"
#include "drossel/engine/ProgramConsole.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/surface/DesignSurface.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/designer/inspector/PropInspServices.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/project-manager/window/ProjectTree.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/tavrin/project-manager/ProjectRows.h"
#include "ui/Actions.h"

namespace {

/// A user who designs a form with the mouse and the keys.
class SurfaceJourney : public DesignerUser {
protected:
    static TEditWindow& Window() { return *TWeak(FindTopEditWindow()); }
    static design::TDesignSurface& Surface() { return Get<design::TDesignSurface>("DesignSurface"); }
    /// Of the surface's designer, which answers while the code is in front too, when no designer is active.
    static Ref<IDesignComponent> Component(std::string_view name) {
        return Surface().Designer()->FindComponent(name);
    }
    static int Int(std::string_view name, std::string_view property) {
        return std::stoi(Component(name)->GetPropValue(property));
    }
    static std::string Selected() {
        std::string names;
        for (const auto& each : Surface().Designer()->GetSelection())
            names += (names.empty() ? "" : " ") + each->GetName();
        return names;
    }
    static std::string UnitText() { return Page().GetEditBuffer()->GetText(); }
    /// F9, then Program Reset once the program has started and the menu offers it; what the user looks at meanwhile.
    /// As after a start with the embedded designer turned off in the options, until the answer goes.
    static auto DesignedInWindowsOfTheirOwn() {
        auto& options = tavrin::EnvironmentOptions();
        const auto embed = [&options](bool embedded) {
            options.EmbeddedDesigner.Set(embedded);
            options.InternalEmbeddedDesigner.Set(embedded);
        };
        embed(false);
        return TFinally([embed] { embed(true); });
    }
    /// File > New > Application, its form designed in a window of its own: that window, once it shows.
    static QPointer<QWidget> NewApplicationsFormWindow() {
        Menu("File|New|Application");
        QPointer<QWidget> window;
        WaitFor([&] {
            const auto designer = ActiveDesigner();
            window = designer ? designer->GetSurface() : nullptr;
            return window && window->isWindow() && window->isVisible();
        });
        return window;
    }
    static void RunAndReset(const std::function<void()>& whileRunning = {}) {
        Press("F9");
        WaitUntilTheProgramRuns();
        if (whileRunning)
            whileRunning();
        Menu("RunResetItem");
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        Settle();
    }

    /// Clicks the palette's button of a component, once the design library has shown it.
    static void PickTool(std::string_view caption) {
        WaitFor([] { return ToolForm() && ToolForm()->isVisible(); });
        TCategoryButtons& palette = ToolForm()->Palette();
        WaitFor([&] { return Button(palette, caption) != nullptr; });
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, {},
                          palette.ButtonRect(*Button(palette, caption)).center());
    }
};

TEST_F(SurfaceJourney, AButtonFromThePaletteIsPlacedMovedNudgedUndoneAndGetsItsHandlerByADoubleClick) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const int design = PressF12ForTheDesign();
        EXPECT_EQ(Surface().Designer()->GetRoot()->GetName(), "Form1");

        // Button in the palette, then a click on the form: the button lies there on the grid, selected.
        PickTool("TButton");
        QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, QPoint(61, 43));
        WaitFor([] { return Component("Button1") != nullptr; });
        Screenshot("surface-button-placed");
        EXPECT_EQ(Selected(), "Button1");
        EXPECT_EQ(Int("Button1", "Left"), 64);
        EXPECT_EQ(Int("Button1", "Top"), 40);
        EXPECT_THAT(UnitText(), HasSubstr("Button1: TButton;"));

        // Dragged by the mouse, it keeps to the grid.
        Drag({70, 50}, {87, 65});
        EXPECT_EQ(Int("Button1", "Left"), 80);
        EXPECT_EQ(Int("Button1", "Top"), 56);

        // The arrows move it by a pixel, with Shift they size it, with Ctrl they go by the grid.
        Press("Right Right Down");
        EXPECT_EQ(Int("Button1", "Left"), 82);
        EXPECT_EQ(Int("Button1", "Top"), 57);
        const int width = Int("Button1", "Width");
        Press("Shift+Right Ctrl+Left");
        EXPECT_EQ(Int("Button1", "Width"), width + 1);
        EXPECT_EQ(Int("Button1", "Left"), 74);

        // Ctrl+Z takes back the last change, the nudge.
        Press("Ctrl+Z");
        WaitFor([] { return Component("Button1") && Int("Button1", "Left") == 82; });
        EXPECT_EQ(Int("Button1", "Width"), width + 1);
        EXPECT_THAT(UnitText(), HasSubstr("Button1: TButton;"));

        // Edit > Lock Controls keeps the controls where they are.
        Menu("EditLockControlsItem");
        EXPECT_TRUE(FindItem("EditLockControlsItem")->isChecked());
        Press("Right");
        EXPECT_EQ(Int("Button1", "Left"), 82);
        Menu("EditLockControlsItem");
        EXPECT_FALSE(Surface().Designer()->GetLocked());

        // F12 goes back to the code, and again to the form.
        Press("F12");
        WaitFor([&] { return Window().ViewTabs().Index() != design; });
        Press("F12");
        WaitFor([&] { return Window().ViewTabs().Index() == design; });

        // A double click on the button makes its OnClick handler and shows it in the code.
        QTest::mouseDClick(&Overlay(), Qt::LeftButton, {}, QPoint(90, 64));
        WaitFor([&] { return Window().ViewTabs().Index() != design; });
        EXPECT_THAT(UnitText(), HasSubstr("procedure TForm1.Button1Click(Sender: TObject);"));
        EXPECT_EQ(Component("Button1")->GetPropValue("OnClick"), "Button1Click");
        // The caret stands where the first statement goes, indented as the unit is.
        Type("Caption := 'Clicked';");
        EXPECT_THAT(UnitText(), HasSubstr("Button1Click(Sender: TObject);\r\nbegin\r\n  Caption := 'Clicked';\r\nend;"));

        // Del on the form takes the selected button and its field away; the inspector shows the form instead.
        Press("F12");
        WaitFor([&] { return Window().ViewTabs().Index() == design && Surface().isVisible(); });
        ASSERT_EQ(Selected(), "Button1");
        Press("Delete");
        WaitFor([] { return Component("Button1") == nullptr; });
        EXPECT_THAT(UnitText(), Not(HasSubstr("Button1: TButton;")));
        const auto inspected = tavrin::PropInspServices()->GetSelection();
        const auto instances = inspected ? Supports<IOTAPropInspInstanceList>(inspected) : nullptr;
        EXPECT_EQ(instances ? instances->GetActiveName() : "", "Form1");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The form whose Design tab shows is the one the user works on: the window's title names its unit, and the Object
/// Inspector shows what is selected on it.
TEST_F(SurfaceJourney, TheFormOnShowIsTheCurrentOneForTheTitleAndTheInspector) {
    Run({"-NS"}, [&] {
        const auto inspected = [] {
            const auto selection = tavrin::PropInspServices()->GetSelection();
            const auto instances = selection ? Supports<IOTAPropInspInstanceList>(selection) : nullptr;
            return instances ? instances->GetActiveName() : std::string();
        };
        const auto title = [] { return MainWindow().windowTitle().toStdString(); };
        Menu("File|New|Application");
        PressF12ForTheDesign();
        PickTool("TButton");
        QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, QPoint(61, 43));
        WaitFor([] { return Component("Button1") != nullptr; });
        EXPECT_EQ(inspected(), "Button1");

        Menu("File|New|Form");
        PressF12ForTheDesign();
        EXPECT_EQ(Surface().Designer()->GetRoot()->GetName(), "Form2");
        Settle();
        EXPECT_THAT(title(), testing::StartsWith("Unit2* - Project1"));
        EXPECT_EQ(inspected(), "Form2");

        // Back to the first unit's tab: its form and its button again.
        auto& tabs = *FindComponent<TTabSet>(&Window(), "TabControl");
        ASSERT_EQ(tabs.Caption(0), "Unit1");
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center() - QPoint(10, 0));
        Settle();
        PressF12ForTheDesign();
        EXPECT_EQ(Surface().Designer()->GetRoot()->GetName(), "Form1");
        Settle();
        EXPECT_THAT(title(), testing::StartsWith("Unit1* - Project1"));
        EXPECT_EQ(inspected(), "Button1");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The user picks a file in the Project Manager, clicks back on the form and builds the program: the Object Inspector
/// shows what is selected on the form whose Design tab shows, and goes on showing it.
TEST_F(SurfaceJourney, BackOnTheFormFromTheProjectManagerTheInspectorShowsTheFormsSelection) {
    Run({"-NS"}, [&] {
        const auto inspected = [] {
            const auto selection = tavrin::PropInspServices()->GetSelection();
            const auto instances = selection ? Supports<IOTAPropInspInstanceList>(selection) : nullptr;
            return instances ? instances->GetActiveName() : std::string();
        };
        Menu("File|New|Application");
        const int design = PressF12ForTheDesign();
        PickTool("TButton");
        QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, QPoint(61, 43));
        WaitFor([] { return Component("Button1") != nullptr; });
        ASSERT_EQ(inspected(), "Button1");

        auto& tree = Get<TProjectTree>("ProjectTree2");
        TVirtualNode* unit = FindRow(tree, "Unit1.pas");
        tree.ScrollIntoView(unit);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CellRect(unit).center());
        Settle();
        EXPECT_NE(inspected(), "Button1");

        QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, QPoint(70, 50));
        Settle();
        ASSERT_EQ(Selected(), "Button1");
        ASSERT_EQ(inspected(), "Button1");
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_EQ(inspected(), "Button1") << "after the build";

        // A run under the debugger, ended by Program Reset, leaves it so as well.
        RunAndReset();
        ASSERT_EQ(Window().ViewTabs().Index(), design);
        EXPECT_EQ(inspected(), "Button1") << "after a run";

        ExpectMessage("Save changes", "NoButton");
    });
}

/// The user drops a button on a new application's form and runs it, then drops another and runs it again: each run
/// builds the design library once at most, where a run after an edit built it some four times, beside the program's
/// start that the user waited for.
TEST_F(SurfaceJourney, EachRunAfterAnEditOfTheFormBuildsTheDesignLibraryOnceAtMost) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        PressF12ForTheDesign();
        const auto idle = [] {
            const auto* environment = pellam::LoadedFormDesignEnvironment();
            return !environment || !environment->Loading();
        };
        for (const int x : {61, 161}) {
            PickTool("TButton");
            WaitFor(idle);
            const unsigned builds = ormic::DesignLibraryBuildsBegun();
            QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, QPoint(x, 43));
            WaitFor([&] { return Component(x == 61 ? "Button1" : "Button2") != nullptr; });
            RunAndReset();
            WaitFor(idle);
            EXPECT_LE(ormic::DesignLibraryBuildsBegun() - builds, 1u) << "the run after the button at " << x;
        }
        ExpectMessage("Save changes", "NoButton");
    });
}

/// With the embedded designer turned off, the form is designed in a window of its own: "Hide designers on run" hides
/// that window while the program runs, and Program Reset shows it again where it was; unticked, the window stays.
TEST_F(SurfaceJourney, AFormInAWindowOfItsOwnHidesWhileTheProgramRunsWhenHideDesignersOnRunIsTicked) {
    Run({"-NS"}, [&] {
        auto& options = tavrin::EnvironmentOptions();
        TFinally embedded([&] { options.HideDesignersOnRun.Set(true); });
        const auto designedAlone = DesignedInWindowsOfTheirOwn();
        const QPointer<QWidget> window = NewApplicationsFormWindow();
        const QRect place = window->geometry();
        ASSERT_TRUE(options.HideDesignersOnRun.Value()) << "ticked by default";
        RunAndReset([&] { WaitFor([&] { return window && !window->isVisible(); }); });
        ASSERT_TRUE(window);
        WaitFor([&] { return window->isVisible(); });
        EXPECT_EQ(window->geometry(), place);

        options.HideDesignersOnRun.Set(false);
        RunAndReset([&] { EXPECT_TRUE(window && window->isVisible()) << "unticked"; });
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
    });
}

/// "Minimize on run" takes a form's window of its own out of the way with the IDE's main window when the program runs
/// without the debugger, where it stayed in front of the program.
TEST_F(SurfaceJourney, MinimizeOnRunMinimizesAFormsWindowOfItsOwnWithTheMainWindow) {
    Run({"-NS"}, [&] {
        auto& options = tavrin::EnvironmentOptions();
        options.MinimizeOnRun.Set(true);
        TFinally minimized([&] { options.MinimizeOnRun.Set(false); });
        const auto designedAlone = DesignedInWindowsOfTheirOwn();
        const QPointer<QWidget> window = NewApplicationsFormWindow();
        Menu("RunRunNoDebugItem");
        WaitFor([] { return MainWindow().isMinimized(); });
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isMinimized());
        // Ctrl+C in the program's console ends it.
        Service<drossel::TProgramConsole>()->SendInterrupt();
        MainWindow().showNormal();
        window->showNormal();
    });
}

}  // namespace
