/*
 * Tests what views and edit windows do together: a frame shown as an editor page, a registered
 * view that brings a menu and commands, toolbars shared by views of one kind, and windows restored
 * by the next start. Menus and windows may change a turn of the event loop later, so the tests
 * wait or settle before they look. Several steps build on the state that the step before left, so
 * their order matters.
 */
#include <QMenuBar>
#include <QToolBar>

#include "plugin-api/Services.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/workbench/views/TabView.h"
#include "tavrin/workbench/views/ViewFrame.h"
#include "tavrin/workbench/views/ViewToolbars.h"
#include "tests/journeys/desktop/DesktopJourney.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

// The captions in page order, which lets a test compare names and order at once.
TStrings Tabs(TEditWindow& window) {
    TStrings texts;
    for (TCustomEditView* page : window.Pages())
        texts.push_back(page->GetTabText());
    return texts;
}

TEST_F(DesktopJourney, AFrameShowsAsAPageOfTheEditor) {
    Run({"-NS"}, [&] {
        std::string heard;
        TTabFrame welcome;
        welcome.SetTitle("Welcome");
        welcome.SetBody(Edit("Greeting"));
        welcome.OnActivated.Add([&] { heard += "+"; });
        welcome.OnDeactivated.Add([&] { heard += "-"; });
        welcome.OnClose.Add([&] { heard += "c"; });
        welcome.OnDestroy.Add([&] { heard += "d"; });

        welcome.Show();
        EXPECT_TRUE(welcome.isVisible() && welcome.window() == &MainWindow());
        {
            // The inner scope ends this frame's life: its page goes with it, and Welcome comes to
            // the front again.
            TTabFrame other;
            other.Show();
            other.SetTitle("Other");
            EXPECT_THAT(Tabs(GetTopEditWindow()), ElementsAre("Welcome", "Other"));
            EXPECT_FALSE(welcome.isVisible());
        }
        EXPECT_TRUE(welcome.isVisible());
        GetTopEditWindow().PageTabs().CloseCurrent();
        Settle();
        // Showing Other gives "-", its end gives "+", and closing the page gives "c" and then "d".
        // The first Show adds no "+", and the close adds no "-" of its own.
        EXPECT_EQ(heard, "-+cd");
        EXPECT_EQ(welcome.View(), nullptr);

        // Closing took the view but not the frame, which lives on the stack here. Shown again, it
        // still has its body.
        welcome.Show();
        EXPECT_TRUE(Get("Greeting").isVisible());
    });
}

TEST_F(DesktopJourney, AViewFramesMenusAndCommandsComeAndGoWithIt) {
    // Static because the member functions of a local class cannot use the automatic variables of
    // the function around it.
    static std::string heard;
    struct TChartView : TCustomEditorFrameView {
        std::string GetViewIdentifier() override { return "Chart"; }
        std::string GetCaption() override { return "Chart"; }
        bool Handles(const Ref<IInterface>&) override { return true; }
        QWidget* CreateFrame() override {
            auto* frame = new TViewFrame;
            frame->SetBody(ListBox("Bars"));
            auto* menu = new TMenu("ChartMenu", "Chart", frame);
            // This index puts the menu second in the main menu, where viewMenu looks for it.
            SetGroupIndex(*menu->menuAction(), 15);
            menu->Add(frame->ActionList->Add({.Name = "ChartZoom", .Caption = "Zoom"}));
            frame->MainMenu = {menu};
            frame->OnSearchFind = [] { heard += "find "; };
            frame->OnSearchValidCommands = [] { return TValidSearchCommands(scFind); };
            frame->OnDesignerCommand = [](std::string_view command) { heard += command; };
            return frame;
        }
    };
    Run({"-NS", Write("a.txt", "text")}, [&] {
        const auto handle = RegisterEditorSubView(New<TChartView>());
        TEditWindow& window = GetTopEditWindow();
        // The window was open before the view was registered; its page is brought up to date
        // before the tab is looked up by name, as the index is dereferenced without a check.
        window.UpdateViewInfo(*window.SelectedPage());
        window.SelectViewTab(*window.ViewIdentifierToIndex("Chart"));
        // The view's menu joins the main menu as the view comes to the front, which a busy machine may show a turn
        // later, as the user sees it come.
        const auto viewMenu = [] {
            // With fewer than two menus, value(1) gives null rather than failing, so this can be
            // polled at any time.
            QAction* title = QuorvelIDE->GetMainMenu()->actions().value(1);
            return title && title->isVisible() && title->text() == "Chart" ? title : nullptr;
        };
        WaitFor([&] { return viewMenu() != nullptr; });
        QAction* title = viewMenu();
        ASSERT_TRUE(title);
        EXPECT_TRUE(QuorvelIDE->GetActionList()->Find("ChartZoom"));
        window.GetEditEventHandler().DoSearchFind();
        Service<IOTADesignerCommandServices>()->GetActiveDesignerCommands()->DesignerCommand("Flip");
        // "find " comes from OnSearchFind and "Flip" from OnDesignerCommand, so both calls reached
        // the frame of the view in front.
        EXPECT_EQ(heard, "find Flip");

        // Leaving the view only hides its menu, so title can still be asked. Unregistering removes
        // the menu and the action, after which title is not used again.
        window.SelectViewTab(0);
        WaitFor([&] { return !title->isVisible(); });
        UnregisterEditorSubView(handle);
        WaitFor([] { return !FindItem("ChartMenu") && !QuorvelIDE->GetActionList()->Find("ChartZoom"); });
    });
}

TEST_F(DesktopJourney, ToolbarsInsideViewsFollowEachOther) {
    Run({"-NS"}, [&] {
        // Two bars share the name "Chart" and the third differs, to show that a change spreads by
        // name and no further.
        TViewControlBar first("Chart"), second("Chart"), unrelated("Table");
        for (auto* bar : {&first, &second, &unrelated})
            bar->InitToolbars({"BrowserToolBar", "NoSuchToolBar"});
        auto buttons = [](TViewControlBar& bar) { return bar.Toolbars().at(0)->actions().size(); };

        // Removing the button changes the first bar alone; saving carries it to the second, which
        // goes from two buttons to one. The reset brings the second back to two.
        first.Toolbars()[0]->removeAction(FindItem("BackMenuItem"));
        first.SaveToolbar(*first.Toolbars()[0]);
        EXPECT_EQ(buttons(second), 1);
        EXPECT_EQ(buttons(unrelated), 2);
        second.ResetToolbar(*second.Toolbars()[0]);
        EXPECT_EQ(buttons(second), 2);
    });
}

TEST_F(DesktopJourney, PagesAndSecondWindowsComeBackAndSurviveLayouts) {
    Run({"-NS", Write("a.txt", "a"), Write("b.txt", "b"), Write("gone.txt", "")}, [&] {
        Menu("View|Desktops|Debug Layout");
        EXPECT_TRUE(GetTopEditWindow().isVisible() && GetTopEditWindow().IsInWorkArea());
        Screenshot("desktop-with-editor");
        Menu("View|Desktops|<None>");
        // Page 1 is b.txt, counted from 0. The new window opens on the same file, so both windows
        // should come back with it.
        GetTopEditWindow().PageTabs().SelectAt(1);
        OpenNewEditWindow();
    });
    // Deleted between the runs, so the saved desktop names a file that no longer exists: of three
    // pages, two return.
    DeleteFile(Path("gone.txt"));
    Run({"-NS"}, [&] {
        ASSERT_EQ(EditWindowList().size(), 2u);
        auto& first = dynamic_cast<TEditWindow&>(Tool("EditWindow0"));
        auto& second = dynamic_cast<TEditWindow&>(Tool("EditWindow1"));
        EXPECT_TRUE(first.isVisible() && first.IsInWorkArea());
        // The first window comes back docked in the work area, the second as a top-level window of
        // its own.
        EXPECT_TRUE(second.isVisible() && second.isWindow());
        EXPECT_EQ(first.PageTabs().Count(), 2);
        EXPECT_EQ(first.SelectedPage()->GetFileName(), Path("b.txt"));
        EXPECT_EQ(second.SelectedPage()->GetFileName(), Path("b.txt"));
    });
}

}  // namespace
