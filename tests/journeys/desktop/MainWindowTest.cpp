/*
 * Exercises the main window as plug-ins and users change it: commands, pictures, toolbars,
 * dockable forms, an explorer, the window list, history and pop-ups. Plug-in calls go through the
 * services the running IDE offers, so they are made inside Run. Where something has to last, a
 * second session checks it. Small local types play the plug-in's part and implement just what the
 * test needs.
 */
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "base/Scope.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Explorer.h"
#include "plugin-api/History.h"
#include "plugin-api/Services.h"
#include "tavrin/services/ui/OTADockableForm.h"
#include "tavrin/workbench/toolbars/IDEToolbarForm.h"
#include "tavrin/workbench/views/DisappearingForm.h"
#include "tests/journeys/desktop/DesktopJourney.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

// Gives the names of the widgets, not of the actions, in the order they stand on the bar.
// Separators are widgets as well and are listed.
TStrings ButtonsOf(QToolBar& toolbar) {
    TStrings names;
    for (QAction* item : toolbar.actions())
        names.push_back(ComponentName(toolbar.widgetForAction(item)));
    return names;
}

TEST_F(DesktopJourney, APlugInAddsCommandsAndToolbars) {
    Run({"-NS"}, [&] {
        const auto services = Service<INTAServices>();
        const TImageList images{"edit-cut", "edit-copy"};
        const int base = services->AddImages(&images, "mine");
        // The same name a second time gives the first index back and adds nothing: with a base of
        // 40 the count stays 42.
        EXPECT_EQ(services->AddImages(&images, "mine"), base);
        EXPECT_EQ(services->GetImageList()->Count(), base + 2);

        auto* copy = new TAction(nullptr, {.Name = "Mine", .Caption = "Mine"});
        auto* stray = new TAction(nullptr, {.Name = "Stray", .Caption = "Stray"});
        // These indexes count within the plug-in's own two pictures. So 1 becomes "edit-copy", and
        // 5, which is past the end, becomes -1.
        SetImageIndex(*copy, 1);
        SetImageIndex(*stray, 5);
        // An unknown item and an item that is no menu fail in different ways. Neither failure
        // keeps the action from being added afterwards.
        EXPECT_THROW(services->AddActionMenu("NoSuchItem", copy, copy), Exception);
        EXPECT_THROW(services->AddActionMenu("StandardToolBar", copy, copy), EIntfCastError);
        services->AddActionMenu("ToolsMenu", copy, copy, TOTAMenuPlace::FirstChild);
        // Placed before the first child, so Tools starts with "Stray" and then "Mine".
        services->AddActionMenu("Mine", stray, stray, TOTAMenuPlace::Before);
        EXPECT_THAT(FindMenu(&MainWindow(), "ToolsMenu")->actions().first(2), ElementsAre(stray, copy));
        EXPECT_EQ(copy->icon().name(), "edit-copy");
        EXPECT_EQ(ImageIndexOf(*stray), -1);

        // An unknown neighbour gives null here, where the menu call above throws.
        EXPECT_EQ(services->NewToolbar("Lost", "Lost", "NoSuchToolBar"), nullptr);
        QToolBar& toolbar = *services->NewToolbar("MyBar", "My", "StandardToolBar", TOTAToolbarPlace::Right);
        QWidget* button = services->AddToolButton("MyBar", "B", copy);
        // The bar grows from B to A, B, as the last argument puts the new button before its
        // neighbour. Without it "Gap" goes after A, which gives A, Gap, B. The name "b" then
        // matches B in spite of its case, so that button is returned and no fourth one is made.
        services->AddToolButton("MyBar", "A", stray, "B", true);
        services->AddToolButton("MyBar", "Gap", nullptr, "A");
        EXPECT_EQ(services->AddToolButton("MyBar", "b", stray), button);
        EXPECT_THAT(ButtonsOf(toolbar), ElementsAre("A", "Gap", "B"));
        // The menu lists the toolbar by its caption, "My", and not by its name.
        Menu("View|Toolbars|My");
        EXPECT_GT(toolbar.x(), Get("StandardToolBar").x());
        EXPECT_LT(toolbar.x(), Get("DesktopToolBar").x());
    });
}

TEST_F(DesktopJourney, APlugInsDockableFormOpensOnceAndReturnsWithTheDesktop) {
    struct TBoardForm : INTACustomDockableForm {
        std::string GetCaption() override { return "Board"; }
        // Registration refuses a second form with the same identifier, and the window is later
        // found by it.
        std::string GetIdentifier() override { return "PlugInBoard"; }
        QWidget* CreateFrame(QWidget& window) override {
            QWidget* frame = ListBox("BoardList", {"one", "two"});
            // The window becomes the frame's parent and so deletes it.
            frame->setParent(&window);
            return frame;
        }
        void SaveWindowState(TCustomIniFile& desktop, std::string_view section, bool) override {
            desktop.WriteString(section, "Pinned", "two");
        }
        void LoadWindowState(const TCustomIniFile& desktop, std::string_view section) override {
            Pinned = desktop.ReadString(section, "Pinned");
        }
        std::string Pinned;
    };
    Run({"-NS"}, [&] {
        const auto services = Service<INTAServices>();
        const auto board = New<TBoardForm>();
        services->RegisterDockableForm(board);
        EXPECT_THROW(services->RegisterDockableForm(New<TBoardForm>()), ENonAIRException);
        QWidget* window = services->CreateDockableForm(board);
        EXPECT_EQ(services->CreateDockableForm(board), window);
        EXPECT_TRUE(Get("BoardList").isVisible());
        EXPECT_EQ(window->windowTitle(), "Board");
        // Without a layout the next session reads the desktop as it was left, with the docking and
        // the form's own "Pinned" value.
        Menu("View|Desktops|<None>");
        dynamic_cast<TDockClient&>(*window).Dock(*PanelAt(TDockEdge::Right));
    });
    // A plug-in registers its forms as its package starts, before the desktop is read.
    const auto board = New<TBoardForm>();
    dockable_forms::RegisterDockableForm(board);
    // Left registered, the form would come with the IDE of every later journey in this process.
    const TFinally unregistered([&] { dockable_forms::UnregisterDockableForm(board); });
    Run({"-NS"}, [&] {
        WaitFor([] { return FindDesktopForm("PlugInBoard") != nullptr; });
        auto& window = *FindDesktopForm("PlugInBoard");
        EXPECT_TRUE(window.IsOpen());
        EXPECT_EQ(window.Site(), PanelAt(TDockEdge::Right));
        // This is a new object whose text starts empty, so "two" can only have come from the saved
        // desktop.
        EXPECT_EQ(board->Pinned, "two");
    });
}

TEST_F(DesktopJourney, APlugInsExplorerShowsFoldersUnderItsCaption) {
    struct TNoCommands : IOTAExplorerMenuItemCreatorNotifier {
        void AddMenu(const TStrings&, std::vector<Ref<IInterface>>&) override {}
    };
    Run({"-NS"}, [&] {
        const auto explorer = Service<IOTAExplorerServices>()->CreateExplorer("Folders", "PlugInFolders",
                                                                              New<TNoCommands>());
        // Making an explorer does not show it; that takes Show.
        EXPECT_FALSE(Get("VETreeview").isVisible());
        explorer->Show();
        EXPECT_TRUE(Get("VETreeview").isVisible());
        explorer->SetCaption("Places");
        EXPECT_EQ(explorer->GetCaption(), "Places");
        Screenshot("plug-in-explorer");
    });
}

TEST_F(DesktopJourney, ToolbarsStayAsTheUserLeftThem) {
    Run({"-NS"}, [&] {
        Menu("View|Toolbars|Browser");
        auto& desktop = Get<QToolBar>("DesktopToolBar");
        // The button is taken off the widget directly, and the call to ToolbarModified below
        // follows once both changes are made.
        desktop.removeAction(FindItem("ViewSaveDesktopItem"));
        Service<INTAServices>()->AddToolButton("DesktopToolBar", "Quit", FindItem("FileExitItem"));
        Service<INTAServices>()->ToolbarModified(desktop);
        // Qt moves a toolbar that the window already has to the area given, so this docks it at
        // the bottom.
        QuorvelIDE->GetMainForm()->addToolBar(Qt::BottomToolBarArea, &desktop);
    });
    Run({"-NS"}, [&] {
        auto& desktop = Get<QToolBar>("DesktopToolBar");
        EXPECT_FALSE(Get("BrowserToolBar").isVisible());
        // The save button is gone, "Quit" has come last, and the others have kept their order.
        EXPECT_THAT(ButtonsOf(desktop), ElementsAre("cbDesktop", "ViewSetDebugDesktopButton", "Quit"));
        EXPECT_TRUE(Get("cbDesktop").isVisible());
        EXPECT_EQ(QuorvelIDE->GetMainForm()->toolBarArea(&desktop), Qt::BottomToolBarArea);
    });
}

// A command whose picture is missing leaves its toolbar button an empty box.
TEST_F(DesktopJourney, EveryCommandWithAPictureFindsIt) {
    Run({"-NS"}, [&] {
        // Gathers all the missing pictures, so that one failure names each of them. Commands
        // without a picture are passed over.
        TStrings missing;
        for (const TAction* action : QuorvelIDE->GetActionList()->Actions())
            if (const std::string icon = FromQt(action->icon().name()); !icon.empty() && !ThemeIconExists(icon))
                missing.push_back(icon);
        EXPECT_THAT(missing, ElementsAre());
    });
}

TEST_F(DesktopJourney, AToolbarFormsCommandsGoWithIt) {
    struct TCommands : TIDEToolbarForm {
        TCommands() : TIDEToolbarForm("Commands") {
            Go = ActionList->Add({.Name = "Go", .Caption = "Go", .Category = "Moves"});
            ActionList->Add({.Name = "Private"});
            Setup();
        }
        // Compares addresses, so "Go" alone reaches the IDE's list and "Private" stays in the
        // form's own.
        bool CanAddAction(const TAction& action) override { return &action == Go; }
        TAction* Go;
    };
    Run({"-NS"}, [&] {
        auto commands = std::make_unique<TCommands>();
        EXPECT_TRUE(commands->IsValidCategory("Moves"));
        EXPECT_TRUE(QuorvelIDE->GetActionList()->Find("Go") && !QuorvelIDE->GetActionList()->Find("Private"));
        // Null stands for a separator. The numbers in the names below are positions on the bar: 0
        // for the separator and 1 for "Go".
        QToolBar& toolbar = *commands->CreateToolbar("Bar", "Bar", {nullptr, commands->Go});
        EXPECT_THAT(ButtonsOf(toolbar), ElementsAre("BarSeparator0", "GoButton1"));
        // The form takes its command along, and the button goes with it, while the toolbar and its
        // separator stay.
        commands.reset();
        EXPECT_THAT(ButtonsOf(toolbar), ElementsAre("BarSeparator0"));

        std::unique_ptr<QComboBox> box(EditableComboBox("Box", {"a", "b"}, "typed"));
        {
            // Holds the text and items of the box while it lives and puts them back at its end,
            // which gives "typed" followed by "a" and "b".
            TComboData aside(*box);
            EXPECT_EQ(Text(box.get()) + Join(Items(box.get()), ""), "");
        }
        EXPECT_EQ(Text(box.get()) + Join(Items(box.get()), ""), "typedab");
    });
}

TEST_F(DesktopJourney, NextWindowVisitsEveryWindow) {
    Run({"-NS"}, [&] {
        EXPECT_FALSE(FindItem("Window|(no windows)")->isEnabled());
        EXPECT_FALSE(FindItem("ViewNextWindowItem")->isEnabled());
        TForm a("A"), b("B"), dash("-");
        for (TForm* form : {&a, &b, &dash}) {
            form->Show();
            // The window system may activate a window some time after Show, so each one is awaited
            // before the next is shown.
            WaitFor([=] { return form->isActiveWindow(); });
        }
        // A caption that is a lone dash is spelled out in the menu.
        EXPECT_TRUE(FindItem("Window|(-, dash)"));
        // Three steps that reach three different windows have visited each of them once; the order
        // is left open.
        std::set<QWidget*> visited;
        for (int step = 0; step < 3; ++step) {
            Menu("ViewNextWindowItem");
            visited.insert(QApplication::activeWindow());
        }
        EXPECT_EQ(visited, (std::set<QWidget*>{&a, &b, &dash}));

        ExpectDialog("Window List", [](QWidget&) {
            auto& list = Get<QListWidget>("WindowListBox");
            EXPECT_EQ(list.currentRow(), 1);
            Screenshot("desktop-window-list");
            // The last row is the main window, as the wait after the dialog shows.
            list.setCurrentRow(list.count() - 1);
            Click("OKButton");
        });
        Menu("ViewWindowListItem");
        WaitFor([] { return MainWindow().isActiveWindow(); });
    });
}

TEST_F(DesktopJourney, BackListsTheNearestPlaceFirst) {
    // Static, because a local type cannot use the ordinary local variables of the function around
    // it.
    static std::string at;
    struct TPlace : IOTAHistoryItem {
        explicit TPlace(std::string name) : Name(std::move(name)) {}
        void Execute() override { at = Name; }
        std::string GetItemCaption() override { return Name; }
        // No place equals another, so none of the three can count as a repeat.
        bool IsEqual(const Ref<IOTAHistoryItem>&) override { return false; }
        std::string Name;
    };
    Run({"-NS"}, [&] {
        for (const char* name : {"A", "B", "C"})
            Service<IOTAHistoryServices>()->AddHistoryItem(nullptr, New<TPlace>(name));
        // With A, B and C added, the two places behind C are listed as B, A. The last entry
        // therefore jumps two steps to A, and one step forward leads to B.
        auto& places = dynamic_cast<TMenu&>(*Get<QToolButton>("BackButton").menu());
        places.Update();
        ASSERT_EQ(places.actions().size(), 2);
        places.actions().back()->trigger();
        EXPECT_EQ(at, "A");
        Menu("View|History|Forward");
        EXPECT_EQ(at, "B");
    });
}

TEST_F(DesktopJourney, APopUpGoesOnEscapeAndOnAClickOutside) {
    Run({"-NS"}, [&] {
        TDisappearingForm popup;
        QLineEdit* inside = Edit("Inside");
        popup.SetBody(inside);
        std::vector<TModalResult> results;
        // Collects a result for each closing, so the final check also shows that the click inside
        // closed nothing and that neither closing was reported twice.
        popup.Closed.Add([&](TModalResult result) { results.push_back(result); });

        popup.show();
        QTest::mouseClick(inside, Qt::LeftButton);
        EXPECT_TRUE(popup.isVisible());
        QTest::keyClick(inside, Qt::Key_Escape);
        // The same pop-up is shown again, so closing it must not delete it.
        popup.show();
        QTest::mouseClick(&MainWorkForm->WorkArea(), Qt::RightButton);
        EXPECT_THAT(results, ElementsAre(Cancel, Cancel));
    });
}

}  // namespace
