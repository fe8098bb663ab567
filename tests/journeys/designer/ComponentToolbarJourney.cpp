#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tavrin/services/ui/WorkForm.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/plugins/Trace.h"

namespace {

/// A user who places components from the one-row component toolbar of the main window.
class ComponentToolbarUser : public DesignerUser {
protected:
    static QWidget& Toolbar() { return Get<QWidget>("ComponentToolbarFrame"); }
    static QTabBar& Tabs() { return *Toolbar().findChild<QTabBar*>("TabControl"); }
    static QLineEdit& Search() { return *Toolbar().findChild<QLineEdit*>("FilterEdit"); }

    static std::vector<std::string> TabNames() {
        std::vector<std::string> names;
        for (int index = 0; index < Tabs().count(); ++index)
            names.push_back(FromQt(Tabs().tabText(index)));
        return names;
    }
    static void ClickTab(std::string_view caption) {
        for (int index = 0; index < Tabs().count(); ++index)
            if (FromQt(Tabs().tabText(index)) == caption) {
                QTest::mouseClick(&Tabs(), Qt::LeftButton, {}, Tabs().tabRect(index).center());
                Settle();
                return;
            }
        FAIL() << "no tab " << caption;
    }
    /// The shown button of the component on the current tab.
    static void ClickComponent(std::string_view name, Qt::KeyboardModifiers modifiers = {}) {
        auto* button = Toolbar().findChild<QToolButton*>(ToQt(name));
        ASSERT_TRUE(button && button->isVisible()) << "no button " << name;
        QTest::mouseClick(button, Qt::LeftButton, modifiers);
        Settle();
    }
    /// Drags a tab onto another's place, as a user reorders them.
    static void DragTab(int from, int to) {
        QTabBar& tabs = Tabs();
        const QPoint start = tabs.tabRect(from).center(), end = tabs.tabRect(to).center();
        QTest::mousePress(&tabs, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            QMouseEvent move(QEvent::MouseMove, start + (end - start) * step / 10,
                             tabs.mapToGlobal(start + (end - start) * step / 10), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(&tabs, &move);
        }
        QTest::mouseRelease(&tabs, Qt::LeftButton, {}, end);
        Settle();
    }
};

TEST_F(ComponentToolbarUser, PlacesComponentsByTabSearchesAndKeepsItsTabOrder) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        Menu("View|Toolbars|Component");
        WaitFor([] { return Toolbar().isVisible() && Tabs().count() > 1; });
        Screenshot("component-toolbar");
        // It takes a row of its own and leaves the other toolbars their buttons.
        auto& standard = Get<QToolBar>("StandardToolBar");
        EXPECT_GE(Toolbar().mapTo(&MainWindow(), QPoint()).y(), standard.geometry().bottom());
        EXPECT_GE(standard.width(), standard.sizeHint().width());

        // One click picks a component and a click on the form places it.
        ClickTab("Standard");
        ClickComponent("TButton");
        ClickForm(QPoint(40, 40));
        WaitFor([&] { return designer->FindComponent("Button1") != nullptr; });
        ClickForm(QPoint(200, 200));
        EXPECT_FALSE(designer->FindComponent("Button2"));

        // With Shift the component stays picked for the next clicks.
        ClickComponent("TLabel", Qt::ShiftModifier);
        ClickForm(QPoint(40, 120));
        ClickForm(QPoint(40, 160));
        WaitFor([&] { return designer->FindComponent("Label2") != nullptr; });

        // A search keeps only the tabs with matches; Esc brings them all back.
        const auto all = TabNames();
        QTest::mouseClick(&Search(), Qt::LeftButton);
        QTest::keyClicks(&Search(), "butt");
        QTest::keyClick(&Search(), Qt::Key_Return);
        Settle();
        const auto found = TabNames();
        EXPECT_LT(found.size(), all.size());
        EXPECT_THAT(found, testing::Contains("Standard"));
        for (auto* button : Toolbar().findChildren<QToolButton*>())
            if (button->isVisible() && button->objectName().startsWith("T"))
                EXPECT_THAT(UpperCase(FromQt(button->objectName())), testing::HasSubstr("BUTT"));
        QTest::keyClick(&Search(), Qt::Key_Escape);
        Settle();
        EXPECT_EQ(TabNames(), all);

        // A tab dragged to the front stays there.
        DragTab(2, 0);
        const auto order = TabNames();
        EXPECT_EQ(order.front(), all[2]);
        Write("order", Join(order, ","));
        ExpectMessage("Save changes", "NoButton");
    });
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        WaitFor([] { return Toolbar().isVisible() && Tabs().count() > 1; });
        EXPECT_EQ(Join(TabNames(), ","), Read("order"));
    });
}

TEST_F(ComponentToolbarUser, WhileItShowsTheViewMenuTakesTheUserToItsSearchAfterTheToolPalette) {
    Run({"-NS"}, [&] {
        Menu("View|Toolbars|Component");
        WaitFor([] { return Toolbar().isVisible(); });
        // Beside the other tool windows' items, though the Tool Palette's came after it as the IDE started.
        QAction* item = FindItem("ComponentToolbarItem");
        ASSERT_TRUE(item);
        const auto holders = item->associatedObjects();
        const auto views = std::ranges::find_if(holders, [](QObject* holder) { return qobject_cast<QMenu*>(holder); });
        ASSERT_NE(views, holders.end());
        const QList<QAction*> items = static_cast<QMenu*>(*views)->actions();
        EXPECT_EQ(items.indexOf(item), items.indexOf(FindItem("ViewToolPaletteItem")) + 1);
        Menu("View|Component Toolbar");
        WaitFor([] { return Search().hasFocus(); });
    });
}

TEST_F(ComponentToolbarUser, AnInstalledPackageHasItsTabUntilItIsRemoved) {
    WithSettings(
        [&](auto& settings) { settings.WriteString("Known Packages", TestPackage("DesignGauges"), "Gauges"); });
    const std::string program = WriteProgram("App/App.spr", "");
    const auto hasSamples = [] { return std::ranges::count(TabNames(), "Samples") == 1; };
    Run({"-NS", program}, [&] {
        Menu("View|Toolbars|Component");
        WaitFor([&] { return Toolbar().isVisible() && hasSamples(); });
        auto others = TabNames();
        // Every page of the package goes with it.
        std::erase_if(others, [](const std::string& tab) { return tab.starts_with("Samples"); });
        ClickTab("Samples");
        ClickComponent("TGauge2");

        ExpectDialog("SarvikProjectOptionsDialog", [](QWidget&) {
            auto& list = Get<QListWidget>("DesignPackageList");
            const auto lines = list.findItems("Gauges", Qt::MatchExactly);
            ASSERT_EQ(lines.size(), 1);
            lines[0]->setCheckState(Qt::Unchecked);
            Click("OKButton");
        });
        Menu("Component|Install Packages...");
        WaitForDialogs();
        WaitFor([&] { return !hasSamples(); });
        // The others stay; the project's packages that load one after another may have brought more meanwhile.
        EXPECT_THAT(TabNames(), testing::IsSupersetOf(others));
        ExpectMessage("Save changes to project App?", "YesButton");
    });
}

TEST_F(ComponentToolbarUser, APageAddedAndMovedInTheOptionsKeepsItsPlaceAfterARestart) {
    Run({"-NS"}, [&] {
        Menu("View|Toolbars|Component");
        WaitFor([] { return Toolbar().isVisible() && Tabs().count() > 0; });
        ExpectDialog("Options", [&](QWidget& dialog) {
            dynamic_cast<tavrin::TBaseOptionsForm&>(dialog).SetCurrentArea("Environment Options.Component Toolbar");
            Settle();
            ExpectDialog("InputDialog", [](QWidget&) {
                Fill("InputEdit", "Mine");
                Click("OKButton");
            });
            Click("ButtonAddPage");
            WaitForDialogs();
            auto& pages = Get<QListWidget>("ListBoxPages");
            EXPECT_EQ(FromQt(pages.currentItem()->text()), "Mine");
            while (pages.currentRow() > 1)
                Click("ButtonMoveUp");
            Screenshot("component-toolbar-options");
            Click("OKButton");
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
        EXPECT_EQ(TabNames().front(), "Mine");
        Write("order", Join(TabNames(), ","));
    });
    // The packages load one after another as the IDE starts: the user sees every tab once the last has come.
    Run({"-NS"}, [&] {
        const auto order = Split(Read("order"), ",");
        WaitFor([&] { return Toolbar().isVisible() && Tabs().count() == int(order.size()); });
        EXPECT_EQ(Join(TabNames(), ","), Read("order"));
    });
}

TEST_F(ComponentToolbarUser, ShowsItselfInADesktopWithoutWindowsDockedAtTheBottomUntilTheUserHidesIt) {
    // Its frame is made as it first shows.
    const auto toolbarShown = [] { return Get<QToolBar>("ComponentToolBar").isVisible(); };
    Run({"-NS"}, [&] {
        ASSERT_FALSE(toolbarShown());
        // A layout of its own, with nothing docked at the bottom.
        for (TDockEdge edge : {TDockEdge::Bottom, TDockEdge::BottomCenter})
            for (TDockClient* client : tavrin::MainWorkForm->Panel(edge).OpenClients())
                client->close();
        Settle();
        ExpectDialog("Save Desktop", [](QWidget&) {
            Fill("cbDesktopName", "Bare");
            Click("OKButton");
        });
        Menu("ViewSaveDesktopItem");
        WaitForDialogs();
        EXPECT_TRUE(toolbarShown());
        Menu("View|Desktops|Default Layout");
        EXPECT_FALSE(toolbarShown());
        Menu("View|Desktops|Bare");
        EXPECT_TRUE(toolbarShown());

        // Hidden by hand, it stays hidden.
        Menu("View|Toolbars|Component");
        EXPECT_FALSE(toolbarShown());
        Menu("View|Desktops|Default Layout");
        Menu("View|Desktops|Bare");
        EXPECT_FALSE(toolbarShown());
    });
    Run({"-NS"}, [&] {
        Menu("View|Desktops|Default Layout");
        Menu("View|Desktops|Bare");
        EXPECT_FALSE(toolbarShown());
    });
}

}  // namespace
