#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>

#include "base/Files.h"
#include "controls/VirtualTree.h"
#include "form-designer/FormText.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/services/files/Recovery.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/ClipboardOwners.h"
#include "ui/Actions.h"
#include "ui/Clipboard.h"

namespace {

/// A user who gives a form a main menu and makes its items in the Menu Designer.
class MenusJourney : public DesignerUser {
protected:
    static std::string UnitText() { return Page().GetEditBuffer()->GetText(); }
    /// The Menu Designer's list of items, and the caption of the current one.
    static QListWidget* ItemList(QWidget& dialog) { return dialog.findChild<QListWidget*>("ItemList"); }
    static QLineEdit* CaptionEdit(QWidget& dialog) { return dialog.findChild<QLineEdit*>("CaptionEdit"); }
    /// The row of the Menu Designer's list that shows this caption, as it stands there, indented under its parent.
    static QListWidgetItem* Row(QListWidget& list, std::string_view shown) {
        const auto found = list.findItems(ToQt(shown), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    /// The user clicks a component on the form, in the main window, which the designer then selects.
    static void ChooseOnTheForm(std::string_view name) {
        MainWindow().activateWindow();
        WaitFor([] { return MainWindow().isActiveWindow(); });
        ClickForm(Where(Component(name)));
        WaitFor([&] { return Inspector().GetActiveComponentName() == name; });
    }
    /// The user comes back to the Menu Designer and clicks the row that shows this caption.
    static void ClickRow(QWidget& dialog, std::string_view shown) {
        dialog.activateWindow();
        WaitFor([&] { return dialog.isActiveWindow(); });
        QListWidget& list = *ItemList(dialog);
        QListWidgetItem* row = Row(list, shown);
        ASSERT_TRUE(row) << "the list shows no " << shown;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(row).center());
        Settle();
        ASSERT_TRUE(list.hasFocus());
    }
    /// Chooses an item of the main window's menu bar with the mouse, as the user does: a click on the bar, which
    /// brings the main window to the front, opens the menu that holds the item, and a click there chooses it.
    static void ClickMainMenu(std::string_view item) {
        MainWindow().activateWindow();
        WaitFor([] { return MainWindow().isActiveWindow(); });
        auto* bar = MainWindow().findChild<QMenuBar*>();
        ASSERT_TRUE(bar);
        QAction* chosen = FindItem(item);
        ASSERT_TRUE(chosen) << "no " << item << " in the main menu";
        QMenu* menu = nullptr;
        for (QAction* top : bar->actions())
            if (top->menu() && top->menu()->actions().contains(chosen)) {
                menu = top->menu();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            }
        ASSERT_TRUE(menu) << item << " is not on the menu bar's menus";
        WaitFor([&] { return menu->isVisible(); });
        Settle();
        ASSERT_TRUE(chosen->isEnabled()) << item << " is greyed";
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        Settle();
        WaitFor([&] { return !menu->isVisible(); });
    }
    /// The menu bar of the form in front, where it has one.
    static QMenuBar* FormsMenuBar() {
        QWidget* form = ActiveDesigner()->GetRootComponent()->GetWidget();
        return form ? form->findChild<QMenuBar*>() : nullptr;
    }
    /// Types over the caption of the item that the Menu Designer shows, and leaves it there unstored.
    static void StartCaption(QWidget& dialog, std::string_view caption) {
        auto* edit = CaptionEdit(dialog);
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        Type(caption);
    }
    /// Types the caption of the item that the Menu Designer shows, stored with Enter.
    static void TypeCaption(QWidget& dialog, std::string_view caption) {
        StartCaption(dialog, caption);
        Press("Return");
    }
    /// Adds an item after the current one in the Menu Designer, and types its caption.
    static void AddItem(QWidget& dialog, std::string_view caption) {
        Click("AddButton");
        TypeCaption(dialog, caption);
    }
    /// Adds an item to the submenu of the current one in the Menu Designer, and types its caption.
    static void AddSubitem(QWidget& dialog, std::string_view caption) {
        Click("SubmenuButton");
        TypeCaption(dialog, caption);
    }
    /// Makes a File menu with Open in its submenu and Save after Open, which stays the current item.
    static void AddFileOpenSave(QWidget& dialog) {
        AddItem(dialog, "&File");
        AddSubitem(dialog, "&Open");
        AddItem(dialog, "&Save");
        ASSERT_EQ(ItemList(dialog)->count(), 3);
    }
    /// Double-clicks a main menu on a new application's form: the Menu Designer opens, the user does there what
    /// `inDesigner` does, and closes it.
    void DesignNewMainMenu(const std::function<void(QWidget&)>& inDesigner, QPoint at = {200, 100}) {
        Menu("File|New|Application");
        ShowDesign();
        const auto menu = Place("TMainMenu", at);
        if (!menu)
            throw Exception("The form got no main menu");
        QWidget& window = OpenMenuDesigner(menu);
        inDesigner(window);
        if (QWidget* open = MenuDesigner())
            open->close();
        WaitFor([] { return !MenuDesigner(); });
    }
    /// A new application's form with a button and a main menu, whose Menu Designer is open with File and Help.
    QWidget& OpenMenuDesignerBesideAButton() {
        Menu("File|New|Application");
        ShowDesign();
        if (!Place("TButton", {60, 160}))
            throw Exception("The form got no button");
        const auto menu = Place("TMainMenu", {200, 100});
        if (!menu)
            throw Exception("The form got no main menu");
        QWidget& dialog = OpenMenuDesigner(menu);
        AddItem(dialog, "&File");
        AddItem(dialog, "&Help");
        return dialog;
    }
    /// Whether the main window's item is enabled once the IDE has settled.
    static bool Enabled(const char* item) {
        Settle();
        return FindItem(item)->isEnabled();
    }
};

/// A double click on the menu opens the Menu Designer, where items and a submenu are made and captioned; the
/// program's menu has them.
TEST_F(MenusJourney, ItemsMadeInTheMenuDesignerAreTheProgramsMenu) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            AddItem(dialog, "&File");
            AddSubitem(dialog, "E&xit");
            auto* list = ItemList(dialog);
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(FromQt(list->item(0)->text()), "&File");
            EXPECT_EQ(FromQt(list->item(1)->text()), "    E&xit");
        });
        ASSERT_TRUE(Component("File1") && Component("Exit1"));
        EXPECT_EQ(ParentOf("File1"), "MainMenu1");
        EXPECT_EQ(ParentOf("Exit1"), "File1");
        EXPECT_EQ(Component("Exit1")->GetPropValue("Caption"), "E&xit");

        // One Ctrl+Z takes the last caption back with the name that came with it, which the item was made with and
        // was free again, as its first item had taken its caption's; one Ctrl+Shift+Z makes both again.
        Press("Ctrl+Z");
        WaitFor([] { return Component("MenuItem1") != nullptr; });
        EXPECT_FALSE(Component("Exit1"));
        EXPECT_EQ(Component("MenuItem1")->GetPropValue("Caption"), "MenuItem1");
        Press("Ctrl+Shift+Z");
        WaitFor([] { return Component("Exit1") && Component("Exit1")->GetPropValue("Caption") == "E&xit"; });
        EXPECT_FALSE(Component("MenuItem1"));

        EXPECT_EQ(ProgramOutput("Writeln(Form1.Menu = Form1.MainMenu1, ' ', Form1.MainMenu1.Items.Count);\n  "
                                "Writeln(Form1.MainMenu1.Items[0].Caption, ' ', "
                                "Form1.MainMenu1.Items[0].Items[0].Caption);\n  "),
                  "TRUE 1\n&File E&xit\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The Menu Designer is one of the designer's windows: while the program runs, with "Hide designers on run" ticked
/// as it is at first, it is out of the program's way, and it comes back as it was once the program ends.
TEST_F(MenusJourney, TheMenuDesignerHidesWhileTheProgramRuns) {
    Run({"-NS"}, [&] {
        QPointer<QWidget> window = &OpenMenuDesignerBesideAButton();
        const QRect where = window->geometry();
        Menu("RunRunItem");
        WaitUntilTheProgramRuns();
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->isVisible());
        Menu("RunResetItem");
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        WaitFor([&] { return window && window->isVisible(); });
        EXPECT_EQ(window->geometry(), where);
        EXPECT_EQ(ItemList(*window)->count(), 2);
        window->close();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A menu item's shortcut is typed in the Object Inspector as its keys, shows as them and is offered among the usual
/// ones; what names no key is refused and changes nothing. The program's item has the key.
TEST_F(MenusJourney, AnItemsShortCutIsTypedAndShownAsItsKeys) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            AddItem(dialog, "&File");
            AddSubitem(dialog, "&Open");
        });
        WaitFor([] { return Inspector().GetActiveComponentName() == "Open1"; });
        const auto open = Component("Open1");
        InspectorPage(0);
        EXPECT_EQ(FromQt(GoTo("ShortCut").text()), "(None)");
        Enter("ShortCut", "Ctrl+O");
        EXPECT_EQ(open->GetPropValue("ShortCut"), std::to_string(0x4000 + 'O'));
        EXPECT_EQ(FromQt(GoTo("ShortCut").text()), "Ctrl+O");
        const TStrings offered = Inspector().PropList().CurItem()->GetValues();
        EXPECT_THAT(offered, testing::IsSupersetOf({"(None)", "Ctrl+S", "F9", "Shift+Ctrl+F2", "Del"}));

        ExpectMessage("'Ctrl+Oops' is not a valid shortcut for ShortCut");
        Enter("ShortCut", "Ctrl+Oops");
        WaitForDialogs();
        Press("Escape");
        EXPECT_EQ(open->GetPropValue("ShortCut"), std::to_string(0x4000 + 'O'));

        EXPECT_EQ(ProgramOutput("Writeln(Form1.Open1.ShortCut);\n  "), "16463\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A caption taken back with Ctrl+Z in the Menu Designer leaves the item as it was made, named after its next caption
/// as it was after the first.
TEST_F(MenusJourney, AnItemWhoseCaptionWasTakenBackIsNamedAfterTheCaptionTypedAgain) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            AddItem(dialog, "&File");
            WaitFor([] { return Component("File1") != nullptr; });
            ItemList(dialog)->setFocus();
            Press("Ctrl+Z");
            WaitFor([] { return Component("MenuItem1") != nullptr; });
            TypeCaption(dialog, "&Edit");
            WaitFor([] { return Component("Edit1") || Component("MenuItem1")->GetPropValue("Caption") == "&Edit"; });
            EXPECT_TRUE(Component("Edit1"));
        });
        EXPECT_FALSE(Component("MenuItem1"));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The Menu Designer is a window beside the form, not a modal one: while it is open the Object Inspector changes an
/// item, which it shows; a second double click brings the same window forward; deleting the menu on the form closes it.
TEST_F(MenusJourney, TheMenuDesignerStaysBesideTheFormAndFollowsItsChanges) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& window) {
            EXPECT_FALSE(window.isModal());
            // It first shows beside the form, not over it, and whole on the screen.
            QWidget* form = ActiveDesigner()->GetRootComponent()->GetWidget();
            ASSERT_TRUE(form);
            const QRect around(form->mapToGlobal(QPoint(0, 0)), form->size());
            EXPECT_FALSE(window.frameGeometry().intersects(around))
                << "the window at " << window.x() << "," << window.y() << " covers the form at " << around.x() << ","
                << around.y();
            EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()));
            AddItem(window, "&File");
            AddItem(window, "&Help");
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the rest of the IDE is held";
            auto* list = ItemList(window);

            // The user goes to the Object Inspector and gives the first item another caption there.
            MainWindow().activateWindow();
            ActiveDesigner()->SetSelection({Component("File1")});
            Enter("Caption", "&Fichier");
            WaitFor([&] { return list->count() == 2 && FromQt(list->item(0)->text()) == "&Fichier"; });
            EXPECT_EQ(FromQt(list->item(1)->text()), "&Help");

            // Asked for again, the menu's window comes forward; there is one.
            const auto menu = Component("MainMenu1");
            EXPECT_EQ(&OpenMenuDesigner(menu), &window);
            int windows = 0;
            for (QWidget* top : QApplication::topLevelWidgets())
                windows += top->objectName() == "MenuDesignerForm" && top->isVisible();
            EXPECT_EQ(windows, 1);

            // The menu deleted on the form takes its window along.
            MainWindow().activateWindow();
            ClickForm(Where(menu));
            WaitFor([] { return Inspector().GetActiveComponentName() == "MainMenu1"; });
            Overlay().setFocus();
            Press("Delete");
            WaitFor([] { return !MenuDesigner(); });
        });
        EXPECT_FALSE(Component("MainMenu1"));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The part of the form in front that the Design tab shows, on the screen.
QRect ShownForm() {
    QWidget* form = ActiveDesigner()->GetRootComponent()->GetWidget();
    const QRect shown = form->visibleRegion().boundingRect();
    return {form->mapToGlobal(shown.topLeft()), shown.size()};
}

/// The Menu Designers of two forms each go beside their own form, the second clear of the first, where both forms
/// lie at one place; a form wider than the Design tab has its Menu Designer beside the part of it that shows.
TEST_F(MenusJourney, EachFormsMenuDesignerGoesBesideItsFormClearOfTheOthers) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const QPointer<QWidget> first(&OpenMenuDesigner(Place("TMainMenu", {200, 100})));
        const QRect firstAt = first->frameGeometry();
        EXPECT_FALSE(firstAt.intersects(ShownForm()));

        MainWindow().activateWindow();
        WaitFor([] { return MainWindow().isActiveWindow(); });
        Menu("File|New|Form");
        ShowDesign();
        QTest::mouseDClick(&Overlay(), Qt::LeftButton, {}, Where(Place("TMainMenu", {200, 100})));
        QWidget* second = nullptr;
        WaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "MenuDesignerForm" && top != first && top->isVisible())
                    second = top;
            return second != nullptr;
        });
        const QRect secondAt = second->frameGeometry();
        EXPECT_FALSE(secondAt.intersects(firstAt)) << "over the first at " << firstAt.x() << "," << firstAt.y();
        EXPECT_FALSE(secondAt.intersects(ShownForm()));
        EXPECT_TRUE(second->screen()->availableGeometry().contains(secondAt));
        second->close();
        first->close();
        WaitFor([] { return !MenuDesigner(); });

        // The second form made wider than the Design tab shows it.
        MainWindow().activateWindow();
        WaitFor([] { return MainWindow().isActiveWindow(); });
        ClickForm({300, 300});
        Enter("Width", "4000");
        WaitFor([] { return Int("Form2", "Width") == 4000; });
        QWidget& wide = OpenMenuDesigner(Component("MainMenu1"));
        const QRect shown = ShownForm();
        EXPECT_FALSE(wide.frameGeometry().intersects(shown));
        wide.close();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The menu renamed in the Object Inspector keeps its Menu Designer: the window follows it under its new name, and
/// what is made there goes into it.
TEST_F(MenusJourney, TheMenuDesignerFollowsItsMenuThroughARename) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& window) {
            AddItem(window, "&File");
            MainWindow().activateWindow();
            const QPointer<QWidget> open(&window);
            ActiveDesigner()->SetSelection({Component("MainMenu1")});
            Enter("Name", "MainBar");
            WaitFor([] { return Component("MainBar") != nullptr; });
            WaitFor([&] { return !open || open->windowTitle().endsWith("Form1.MainBar"); });
            ASSERT_TRUE(open) << "the Menu Designer closed";
            ASSERT_EQ(MenuDesigner(), &window);

            EXPECT_EQ(&OpenMenuDesigner(Component("MainBar")), &window);
            AddItem(window, "&Help");
            auto* list = ItemList(window);
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(FromQt(list->item(1)->text()), "&Help");
        });
        ASSERT_TRUE(Component("File1") && Component("Help1"));
        EXPECT_EQ(ParentOf("File1"), "MainBar");
        EXPECT_EQ(ParentOf("Help1"), "MainBar");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// An item made in the Menu Designer is named after the caption the user types, "&" and blanks and dots left out, with
/// the lowest number that no other component of the form has; while the user keeps typing captions its name follows.
/// A separator, whose "-" has no letter, is N1, N2 and on.
TEST_F(MenusJourney, AnItemMadeInTheMenuDesignerIsNamedAfterItsCaption) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            AddItem(dialog, "&File");
            AddItem(dialog, "&Help");
            TypeCaption(dialog, "&File");
            AddSubitem(dialog, "Save &As...");
            AddItem(dialog, "-");
            AddItem(dialog, "&Print");
            AddItem(dialog, "-");
            AddItem(dialog, "-");
            TypeCaption(dialog, "E&xit");
        });
        EXPECT_EQ(ParentOf("File1"), "MainMenu1");
        EXPECT_EQ(ParentOf("File2"), "MainMenu1");
        EXPECT_FALSE(Component("Help1"));
        EXPECT_EQ(ParentOf("SaveAs1"), "File2");
        for (const char* separator : {"N1", "N2"}) {
            EXPECT_EQ(ParentOf(separator), "File2") << separator;
            EXPECT_EQ(Component(separator)->GetPropValue("Caption"), "-") << separator;
        }
        EXPECT_FALSE(Component("MenuItem1") || Component("N3"));
        EXPECT_EQ(ParentOf("Exit1"), "File2");
        EXPECT_EQ(ProgramOutput("Writeln(Form1.File2.Caption, ' ', Form1.SaveAs1.Caption, ' ', Form1.N1.Caption, ' ', "
                                "Form1.Exit1.Caption);\n  "),
                  "&File Save &As... - E&xit\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Deleting an item in the Menu Designer takes its submenu with it, and Ctrl+Z brings both back.
TEST_F(MenusJourney, AnItemDeletedInTheMenuDesignerTakesItsSubmenu) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            Click("AddButton");
            Click("SubmenuButton");
            Click("AddButton");
            auto* list = ItemList(dialog);
            ASSERT_EQ(list->count(), 3);
            list->setCurrentRow(0);
            Click("DeleteButton");
            ASSERT_EQ(list->count(), 0);
        });
        EXPECT_FALSE(Component("MenuItem1") || Component("MenuItem2") || Component("MenuItem3"));
        Press("Ctrl+Z");
        WaitFor([] { return Component("MenuItem1") && Component("MenuItem3"); });
        EXPECT_EQ(ParentOf("MenuItem3"), "MenuItem1");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Ctrl+Z in the Menu Designer takes back an item deleted there at once, its submenu with it, and the list shows them
/// again; Ctrl+Shift+Z deletes them again.
TEST_F(MenusJourney, AnItemDeletedInTheMenuDesignerComesBackWithCtrlZThere) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            AddItem(dialog, "&File");
            AddSubitem(dialog, "&Open");
            auto* list = ItemList(dialog);
            list->setCurrentRow(0);
            list->setFocus();
            Click("DeleteButton");
            ASSERT_EQ(list->count(), 0);
            Press("Ctrl+Z");
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(FromQt(list->item(0)->text()), "&File");
            EXPECT_EQ(FromQt(list->item(1)->text()), "    &Open");
            EXPECT_TRUE(Component("File1") && Component("Open1"));
            Press("Ctrl+Shift+Z");
            EXPECT_EQ(list->count(), 0);
            Press("Ctrl+Z");
            EXPECT_EQ(list->count(), 2);
        });
        EXPECT_EQ(ParentOf("Open1"), "File1");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// An item deleted in the Menu Designer and brought back, with Edit|Undo of the IDE or with Ctrl+Z in the window, is
/// the list's current item, as it is the Object Inspector's, so that the caption typed next is the one it shows.
TEST_F(MenusJourney, AnItemBroughtBackIsTheMenuDesignersCurrentItem) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            ASSERT_NO_FATAL_FAILURE(AddFileOpenSave(dialog));
            auto* list = ItemList(dialog);
            auto* caption = CaptionEdit(dialog);
            const auto deleteOpen = [&] {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
                ASSERT_EQ(FromQt(caption->text()), "&Open");
                Click("DeleteButton");
                ASSERT_EQ(list->count(), 2);
                ASSERT_EQ(FromQt(list->currentItem()->text()), "    &Save");
            };
            const auto openIsCurrent = [&] {
                ASSERT_EQ(list->count(), 3);
                EXPECT_EQ(FromQt(list->currentItem()->text()), "    &Open");
                EXPECT_EQ(FromQt(caption->text()), "&Open");
                EXPECT_EQ(Inspector().GetActiveComponentName(), "Open1");
            };

            deleteOpen();
            MainWindow().activateWindow();
            WaitFor([] { return MainWindow().isActiveWindow(); });
            Menu("Edit|Undo");
            WaitFor([&] { return list->count() == 3 && list->currentRow() == 1; });
            openIsCurrent();

            dialog.activateWindow();
            WaitFor([&] { return dialog.isActiveWindow(); });
            deleteOpen();
            list->setFocus();
            Press("Ctrl+Z");
            openIsCurrent();
            TypeCaption(dialog, "&Open...");
        });
        EXPECT_EQ(Component("Open1")->GetPropValue("Caption"), "&Open...");
        EXPECT_EQ(Component("Save1")->GetPropValue("Caption"), "&Save");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A click on an item of the form's menu bar selects the item, which the Object Inspector shows, where it selected the
/// form; a double click there, or Enter after the click, opens the Menu Designer of its menu, where it made the form's
/// OnCreate handler, and Escape selects the menu.
TEST_F(MenusJourney, AnItemOfTheFormsMenuBarIsSelectedWithAClickAndOpensTheMenuDesignerWithTwo) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            AddItem(dialog, "&File");
            AddItem(dialog, "&Edit");
        });
        // Where the surface shows the bar's entry of an item.
        const auto onBar = [](std::string_view item) {
            QMenuBar* bar = FormsMenuBar();
            if (!bar || !bar->isVisible())
                throw Exception("The form shows no menu bar");
            for (QAction* action : bar->actions())
                if (FromQt(action->objectName()) == item)
                    return Overlay().mapFromGlobal(bar->mapToGlobal(bar->actionGeometry(action).center()));
            throw Exception("The menu bar has no " + std::string(item));
        };
        WaitFor([] { return Component("Edit1") != nullptr; });
        ClickForm(onBar("Edit1"));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Edit1"; });
        ASSERT_EQ(ActiveDesigner()->GetSelection().size(), 1u);
        EXPECT_EQ(ActiveDesigner()->GetSelection().front()->GetName(), "Edit1");
        // The designer's keys go on from the item: Escape selects its menu, Enter opens that menu's Menu Designer.
        Press("Escape");
        WaitFor([] { return Inspector().GetActiveComponentName() == "MainMenu1"; });
        ClickForm(onBar("Edit1"));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Edit1"; });
        Press("Return");
        WaitFor([] { return MenuDesigner() && MenuDesigner()->isVisible(); });
        MenuDesigner()->close();
        WaitFor([] { return !MenuDesigner() || !MenuDesigner()->isVisible(); });

        QTest::mouseDClick(&Overlay(), Qt::LeftButton, {}, onBar("File1"));
        WaitFor([] { return MenuDesigner() && MenuDesigner()->isVisible(); });
        auto* list = ItemList(*MenuDesigner());
        ASSERT_TRUE(list);
        WaitFor([&] { return list->currentRow() == 0; });
        EXPECT_EQ(ActiveDesigner()->GetSelection().front()->GetName(), "File1");
        EXPECT_THAT(UnitText(), Not(HasSubstr("FormCreate")));
        MenuDesigner()->close();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// An item picked in the Structure view is the Menu Designer's current item; one picked beside it, making a selection
/// of several, or an item of another menu leaves the list with no current item, as neither is one of its items; a
/// selection that changes while a caption is being typed leaves the current item as it is: that caption goes to the
/// item it was typed over.
TEST_F(MenusJourney, AnItemPickedInTheStructureViewIsTheMenuDesignersCurrentItem) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            ASSERT_NO_FATAL_FAILURE(AddFileOpenSave(dialog));
            auto* list = ItemList(dialog);
            auto* caption = CaptionEdit(dialog);
            ASSERT_EQ(FromQt(list->currentItem()->text()), "    &Save");

            Menu("ViewStructureItem");
            auto& structure = Get<TVirtualTree>("VirtualStringTree1");
            const auto row = [&](std::string_view text) {
                return structure.Find([&](TVirtualNode& node) { return structure.OnGetText(node, 0) == text; });
            };
            const auto click = [&](std::string_view text, Qt::KeyboardModifiers modifiers) {
                WaitFor([&] { return row(text) != nullptr; });
                structure.ScrollIntoView(row(text));
                QTest::mouseClick(structure.viewport(), Qt::LeftButton, modifiers,
                                  structure.CellRect(row(text)).center());
                Settle();
            };
            click("Open1: TMenuItem", {});
            WaitFor([&] { return list->currentRow() == 1; });
            EXPECT_EQ(FromQt(caption->text()), "&Open");
            EXPECT_EQ(Inspector().GetActiveComponentName(), "Open1");

            click("Save1: TMenuItem", Qt::ControlModifier);
            ASSERT_EQ(ActiveDesigner()->GetSelection().size(), 2U);
            WaitFor([&] { return list->currentRow() == -1; });
            EXPECT_EQ(FromQt(caption->text()), "");
            EXPECT_FALSE(caption->isEnabled());
            click("File1: TMenuItem", {});
            WaitFor([&] { return list->currentRow() == 0; });

            // An item of the form's other menu is not this window's.
            const auto popup = Place("TPopupMenu", {300, 250});
            ASSERT_TRUE(popup);
            const auto other = ActiveDesigner()->CreateComponent("TMenuItem", popup, std::nullopt);
            ASSERT_TRUE(other);
            ActiveDesigner()->SelectComponent(other);
            Settle();
            EXPECT_EQ(list->count(), 3);
            EXPECT_EQ(list->currentRow(), -1);
            EXPECT_EQ(FromQt(caption->text()), "");

            ClickRow(dialog, "    &Open");
            EXPECT_EQ(Inspector().GetActiveComponentName(), "Open1");
            EXPECT_EQ(FromQt(caption->text()), "&Open");
            StartCaption(dialog, "&Open...");
            ActiveDesigner()->SelectComponent(Component("File1"));
            Settle();
            EXPECT_EQ(list->currentRow(), 1);
            EXPECT_EQ(FromQt(caption->text()), "&Open...");
            Press("Return");
            EXPECT_EQ(FromQt(list->currentItem()->text()), "    &Open...");
        });
        EXPECT_EQ(Component("Open1")->GetPropValue("Caption"), "&Open...");
        EXPECT_EQ(Component("File1")->GetPropValue("Caption"), "&File");
        EXPECT_EQ(Component("Save1")->GetPropValue("Caption"), "&Save");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// One Ctrl+Z in the Menu Designer takes back one Add Item, the item with the name and caption it was made with, as it
/// takes back one caption typed; one Ctrl+Shift+Z makes the item again.
TEST_F(MenusJourney, OneCtrlZTakesBackOneAddItem) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            AddItem(dialog, "&File");
            Click("AddButton");
            auto* list = ItemList(dialog);
            ASSERT_EQ(list->count(), 2);
            list->setFocus();
            Press("Ctrl+Z");
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(FromQt(list->item(0)->text()), "&File");
            EXPECT_FALSE(Component("MenuItem1"));
            Press("Ctrl+Shift+Z");
            ASSERT_EQ(list->count(), 2);
            ASSERT_TRUE(Component("MenuItem1"));
            EXPECT_EQ(Component("MenuItem1")->GetPropValue("Caption"), "MenuItem1");
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The IDE's Undo and Redo, in the Edit menu and on the toolbar, show what the Menu Designer's last change allows
/// while the window has the focus, in its caption as in its list, and take that change back as Ctrl+Z there does.
TEST_F(MenusJourney, UndoAndRedoOfTheIdeFollowTheMenuDesignersChanges) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            auto* list = ItemList(dialog);
            Click("AddButton");
            ASSERT_TRUE(CaptionEdit(dialog)->hasFocus());
            EXPECT_TRUE(Enabled("EditUndoItem"));
            EXPECT_FALSE(Enabled("EditRedoItem"));
            Menu("EditUndoItem");
            EXPECT_EQ(list->count(), 0);
            EXPECT_FALSE(Component("MenuItem1"));
            EXPECT_TRUE(Enabled("EditRedoItem"));
            Menu("EditRedoItem");
            ASSERT_EQ(list->count(), 1);
            EXPECT_FALSE(Enabled("EditRedoItem"));
            TypeCaption(dialog, "&File");
            EXPECT_TRUE(Enabled("EditUndoItem"));
            EXPECT_FALSE(Enabled("EditRedoItem"));
            list->setFocus();
            Click("DeleteButton");
            ASSERT_EQ(list->count(), 0);
            EXPECT_TRUE(Enabled("EditUndoItem"));
            Menu("EditUndoItem");
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(FromQt(list->item(0)->text()), "&File");
            EXPECT_TRUE(Enabled("EditRedoItem"));
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The form's menu bar after an item was taken back and made again, or deleted and brought back, is as high as it was
/// with the item, which shows, without anything else laying the form out anew.
TEST_F(MenusJourney, TheMenuBarIsAsHighAsBeforeWhenItsOnlyItemComesBack) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            const auto bar = FormsMenuBar;
            const auto height = [&] { return bar() && bar()->isVisible() ? bar()->height() : -1; };
            AddItem(dialog, "&File");
            WaitFor([&] { return bar() && bar()->actions().size() == 1 && height() > 10; });
            const int withItem = height();
            auto* list = ItemList(dialog);
            list->setFocus();
            // The caption, then the item taken back: the bar is empty; both made again: it has the item again.
            Press("Ctrl+Z");
            Press("Ctrl+Z");
            ASSERT_EQ(list->count(), 0);
            Press("Ctrl+Shift+Z");
            Press("Ctrl+Shift+Z");
            ASSERT_EQ(list->count(), 1);
            WaitFor([&] { return height() == withItem; });
            EXPECT_EQ(bar()->actionGeometry(bar()->actions().front()).height(), bar()->sizeHint().height());
            // Deleted and brought back with Ctrl+Z.
            list->setCurrentRow(0);
            list->setFocus();
            Click("DeleteButton");
            ASSERT_EQ(list->count(), 0);
            Press("Ctrl+Z");
            ASSERT_EQ(list->count(), 1);
            WaitFor([&] { return height() == withItem; });
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A main menu's box at the form's top left stays where it was put within the client area when the first item makes
/// the form's menu bar: below the bar, as it is after the item is taken back and made again, not painted over.
TEST_F(MenusJourney, TheMenusBoxStaysBelowTheMenuBarItsFirstItemMakes) {
    Run({"-NS"}, [&] {
        const auto surface = [] { return &Get<design::TDesignSurface>("DesignSurface"); };
        const auto bar = FormsMenuBar;
        // The bar's bottom and the box's top on the surface.
        const auto barBottom = [&] {
            QWidget* form = ActiveDesigner()->GetRootComponent()->GetWidget();
            return surface()->Layout().Root().Bounds.Top + bar()->mapTo(form, QPoint(0, bar()->height())).y();
        };
        const auto box = [&] { return surface()->Layout().Find(ActiveDesigner()->FindComponent("MainMenu1")); };
        const auto boxBelowBar = [&] {
            return box() && bar() && bar()->isVisible() && box()->Bounds.Top >= barBottom();
        };
        int top = 0;
        DesignNewMainMenu(
            [&](QWidget& dialog) {
                top = Int("MainMenu1", "Top");
                Click("AddButton");
                WaitFor([&] { return bar() && bar()->isVisible() && bar()->height() > 10; });
                WaitFor(boxBelowBar);
                EXPECT_EQ(box()->Bounds.Top - surface()->Layout().ClientOrigin(0).Y, top);
                auto* list = ItemList(dialog);
                list->setFocus();
                Press("Ctrl+Z");
                ASSERT_EQ(list->count(), 0);
                Press("Ctrl+Shift+Z");
                ASSERT_EQ(list->count(), 1);
                WaitFor(boxBelowBar);
                EXPECT_EQ(box()->Bounds.Top - surface()->Layout().ClientOrigin(0).Y, top);
            },
            QPoint(12, 12));
        EXPECT_EQ(Int("MainMenu1", "Top"), top);
        WaitFor(boxBelowBar);
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Del in the list of items deletes the current one, with its submenu, as the Delete button does.
TEST_F(MenusJourney, DelInTheMenuDesignersListDeletesTheItem) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            AddItem(dialog, "&File");
            AddItem(dialog, "&Help");
            auto* list = ItemList(dialog);
            list->setCurrentRow(0);
            AddSubitem(dialog, "&Open");
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(FromQt(list->item(1)->text()), "    &Open");
            list->setCurrentRow(0);
            list->setFocus();
            Press("Delete");
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(FromQt(list->item(0)->text()), "&Help");
        });
        EXPECT_FALSE(Component("File1") || Component("Open1"));
        EXPECT_EQ(ParentOf("Help1"), "MainMenu1");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Edit > Delete and Edit > Cut with the focus in the Menu Designer's list take the item that the list shows, though a
/// button was chosen on the form meanwhile: the button stays. Edit > Paste there puts the item back into the menu, and
/// Select All has nothing to select.
TEST_F(MenusJourney, TheEditMenuInTheMenuDesignerTakesTheListsItemNotTheFormsControl) {
    Run({"-NS"}, [&] {
        QWidget& dialog = OpenMenuDesignerBesideAButton();
        auto* list = ItemList(dialog);
        // The user picks the button on the form, then comes back to the list and clicks an item.
        const auto chooseTheButtonThenTheList = [&](std::string_view item) {
            ChooseOnTheForm("Button1");
            ClickRow(dialog, item);
        };

        ASSERT_NO_FATAL_FAILURE(chooseTheButtonThenTheList("&Help"));
        ASSERT_EQ(FromQt(list->currentItem()->text()), "&Help");
        EXPECT_FALSE(Enabled("EditSelectAllItem"));
        ASSERT_TRUE(Enabled("EditDeleteItem"));
        Menu("EditDeleteItem");
        EXPECT_TRUE(Component("Button1"));
        EXPECT_FALSE(Component("Help1"));
        ASSERT_EQ(list->count(), 1);

        ASSERT_NO_FATAL_FAILURE(chooseTheButtonThenTheList("&File"));
        ASSERT_EQ(FromQt(list->currentItem()->text()), "&File");
        Menu("EditCutItem");
        EXPECT_TRUE(Component("Button1"));
        EXPECT_FALSE(Component("File1"));
        ASSERT_EQ(list->count(), 0);
        EXPECT_FALSE(Enabled("EditDeleteItem"));

        Menu("EditPasteItem");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(ParentOf("File1"), "MainMenu1");
        EXPECT_TRUE(Component("Button1"));
        dialog.close();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// What the Menu Designer's list shows current is what the form has selected: a button chosen on the form leaves the
/// list with no current item, and an item clicked in the list, though it was current before, is selected on the form,
/// so that Edit > Delete chosen with the mouse on the main window's menu bar takes that item and the button stays. A
/// button pasted there goes onto the form.
TEST_F(MenusJourney, TheMainWindowsEditMenuTakesTheItemThatTheMenuDesignerShowsCurrent) {
    Run({"-NS"}, [&] {
        QWidget& dialog = OpenMenuDesignerBesideAButton();
        auto* list = ItemList(dialog);
        ASSERT_EQ(FromQt(list->currentItem()->text()), "&Help");

        ChooseOnTheForm("Button1");
        EXPECT_EQ(list->currentItem(), nullptr);
        EXPECT_FALSE(CaptionEdit(dialog)->isEnabled());
        ClickRow(dialog, "&Help");
        EXPECT_EQ(Inspector().GetActiveComponentName(), "Help1");
        ClickMainMenu("EditDeleteItem");
        EXPECT_TRUE(Component("Button1"));
        EXPECT_FALSE(Component("Help1"));
        ASSERT_EQ(list->count(), 1);

        // A button pasted with the list's focus goes onto the form, where the user sees it selected, not into the item.
        ChooseOnTheForm("Button1");
        Menu("EditCopyItem");
        ClickRow(dialog, "&File");
        Menu("EditPasteItem");
        ASSERT_TRUE(Component("Button2"));
        EXPECT_EQ(ParentOf("Button2"), "Form1");
        EXPECT_EQ(Inspector().GetActiveComponentName(), "Button2");
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(list->currentItem(), nullptr);

        // Several controls chosen on the form are no item either; the row clicked again is the form's selection.
        ClickRow(dialog, "&File");
        MainWindow().activateWindow();
        WaitFor([] { return MainWindow().isActiveWindow(); });
        Menu("EditSelectAllItem");
        WaitFor([&] { return !list->currentItem(); });
        ClickRow(dialog, "&File");
        WaitFor([] { return Inspector().GetActiveComponentName() == "File1"; });
        ClickMainMenu("EditCutItem");
        EXPECT_TRUE(Component("Button1"));
        EXPECT_FALSE(Component("File1"));
        EXPECT_EQ(list->count(), 0);
        dialog.close();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Edit > Paste with an item current in the Menu Designer puts what was copied beside that item, among the items of
/// its level as Add Item does, where it went into the item and made a plain command the head of a submenu.
TEST_F(MenusJourney, PasteInTheMenuDesignerPutsTheItemBesideTheCurrentOne) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            ASSERT_NO_FATAL_FAILURE(AddFileOpenSave(dialog));
            auto* list = ItemList(dialog);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
            ASSERT_TRUE(list->hasFocus());
            ASSERT_EQ(FromQt(list->currentItem()->text()), "    &Save");
            Menu("EditCopyItem");
            Menu("EditPasteItem");
            ASSERT_EQ(list->count(), 4);
            EXPECT_EQ(ParentOf("Save2"), "File1");
            EXPECT_EQ(ParentOf("Save1"), "File1");
            EXPECT_EQ(FromQt(list->currentItem()->text()), "    &Save");
            EXPECT_EQ(Inspector().GetActiveComponentName(), "Save2");
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Another program on the IDE's display holds a menu item on the clipboard and answers only once Edit > Paste in the
/// Menu Designer has returned: a paste that waited for it would have given it up with nothing pasted, so the window
/// stays live, the item goes beside the current one once it comes, and the list then shows it current.
TEST_F(MenusJourney, AnItemPastedFromASlowProgramInTheMenuDesignerIsTheListsCurrentItemWhenItComes) {
    const clipboard_owners::TServer server;
    UseDisplay(server.Display());
    clipboard_owners::TOwner late(server.Display(), {"TARGETS", std::string(designer::FormComponentsFormat)}, true,
                                  "object Quit1: TMenuItem\n  Caption = '&Quit'\nend\n", 0,
                                  clipboard_owners::UntilReleased);
    Run({"-NS"}, [&] {
        DesignNewMainMenu([&](QWidget& dialog) {
            ASSERT_NO_FATAL_FAILURE(AddFileOpenSave(dialog));
            auto* list = ItemList(dialog);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            ASSERT_EQ(FromQt(list->currentItem()->text()), "    &Open");
            Menu("EditPasteItem");
            EXPECT_EQ(Component("Quit1"), nullptr);
            late.Release();
            WaitFor([] { return Component("Quit1") != nullptr; });
            WaitFor([&] { return list->count() == 4; });
            EXPECT_EQ(ParentOf("Quit1"), "File1");
            EXPECT_EQ(FromQt(list->currentItem()->text()), "    &Quit");
            EXPECT_EQ(Inspector().GetActiveComponentName(), "Quit1");
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The Menu Designer closed before the slow program answers: its paste puts nothing into the menu, which the user no
/// longer sees.
TEST_F(MenusJourney, AnItemPastedFromASlowProgramIntoAMenuDesignerClosedMeanwhileGoesNowhere) {
    const clipboard_owners::TServer server;
    UseDisplay(server.Display());
    clipboard_owners::TOwner late(server.Display(), {"TARGETS", std::string(designer::FormComponentsFormat)}, true,
                                  "object Quit1: TMenuItem\n  Caption = '&Quit'\nend\n", 0,
                                  clipboard_owners::UntilReleased);
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            ASSERT_NO_FATAL_FAILURE(AddFileOpenSave(dialog));
            auto* list = ItemList(dialog);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            Menu("EditPasteItem");
        });
        late.Release();
        // The program answers in turn: once a read asked after the paste has its answer, the paste has had its own.
        bool answered = false;
        ReadClipboard(designer::FormComponentsFormat, nullptr,
                      [&](TClipboardRead, const std::string&) { answered = true; });
        WaitFor([&] { return answered; });
        EXPECT_EQ(Component("Quit1"), nullptr);
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A main menu cut from its form and pasted back is the form's menu again, with its items and the handler of one,
/// so the program still shows it.
TEST_F(MenusJourney, AMainMenuCutAndPastedBackIsTheFormsMenuAgain) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            AddItem(dialog, "&File");
            AddSubitem(dialog, "&Open");
        });
        const auto designer = ActiveDesigner();
        ASSERT_EQ(Component("Form1")->GetPropValue("Menu"), "MainMenu1");
        designer->SetSelection({Component("Open1")});
        DoubleClickEvent("OnClick");
        WaitFor([] { return UnitText().find("procedure TForm1.Open1Click") != std::string::npos; });
        ShowDesign();

        ClickForm(Where(Component("MainMenu1")));
        WaitFor([] { return Inspector().GetActiveComponentName() == "MainMenu1"; });
        Overlay().setFocus();
        Press("Ctrl+X");
        WaitFor([] { return Component("MainMenu1") == nullptr; });
        EXPECT_EQ(Component("Form1")->GetPropValue("Menu"), "");
        ClickForm({400, 300});
        Overlay().setFocus();
        Press("Ctrl+V");
        WaitFor([] { return Component("MainMenu1") != nullptr; });
        EXPECT_EQ(Component("Form1")->GetPropValue("Menu"), "MainMenu1");
        EXPECT_EQ(ParentOf("Open1"), "File1");
        EXPECT_EQ(Component("Open1")->GetPropValue("OnClick"), "Open1Click");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A menu item cut from one menu and pasted while another item is selected goes into that item, as an item placed
/// there does, where it would lie on the form outside every menu.
TEST_F(MenusJourney, AMenuItemPastedOnAnotherItemGoesIntoIt) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget&) {
            Click("AddButton");
            Click("AddButton");
            Click("SubmenuButton");
        });
        ASSERT_EQ(ParentOf("MenuItem3"), "MenuItem2");
        const auto designer = ActiveDesigner();
        designer->SetSelection({Component("MenuItem3")});
        Overlay().setFocus();
        Press("Ctrl+X");
        WaitFor([] { return Component("MenuItem3") == nullptr; });
        designer->SetSelection({Component("MenuItem1")});
        Overlay().setFocus();
        Press("Ctrl+V");
        WaitFor([] { return Component("MenuItem3") != nullptr; });
        EXPECT_EQ(ParentOf("MenuItem3"), "MenuItem1");
        EXPECT_EQ(ProgramOutput("Writeln(Form1.MenuItem1.Count, ' ', Form1.MenuItem2.Count);\n  "), "1 0\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A caption being typed in the Menu Designer, not yet stored with Enter, when the system ends the session is in the
/// form that the next start offers, where the window that the end closes would let it go.
TEST_F(MenusJourney, ACaptionBeingTypedAsTheSessionEndsComesBackAtTheNextStart) {
    Run({"-NS"}, [&] {
        DesignNewMainMenu([](QWidget& dialog) {
            Click("AddButton");
            StartCaption(dialog, "&Window");
            kill(getpid(), SIGTERM);
            WaitFor([] { return !MainWindow().isVisible(); });
        });
    });
    const auto copies = tavrin::RecoveryCopies();
    ASSERT_TRUE(std::ranges::any_of(copies, [](const tavrin::TRecoveryCopy& copy) {
        return copy.Kind == tavrin::TRecoveryKind::Form && ContainsStr(ReadFile(copy.Copy), "&Window");
    })) << "the caption typed before the end";

    ExpectDialog("RecoveryDialog", [](QWidget&) { Click("OpenButton"); });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        WaitForDialogs();
        ShowDesign();
        WaitFor([] { return Component("Window1") != nullptr; });
        EXPECT_EQ(Component("Window1")->GetPropValue("Caption"), "&Window");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
