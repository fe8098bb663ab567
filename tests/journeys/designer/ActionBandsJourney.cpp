#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <optional>

#include "caddow/ActnBandItems.h"
#include "caddow/ActnBandKeys.h"
#include "caddow/CustomizeActnEdit.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/FormText.h"
#include "form-designer/SfmDesigner.h"
#include "form-designer/surface/DesignSurface.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "plugin-api/Services.h"
#include "plugin-api/StructureView.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/inspector/PropInspServices.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/ClipboardOwners.h"
#include "tests/support/DesignLibrary.h"
#include "ui/Actions.h"
#include "ui/Clipboard.h"

namespace {

using testing::HasSubstr;

/// A user who gives a form an action manager, actions and a tool bar with its editor.
class ActionBands : public PascalProjects {
protected:
    /// File > New > Application: its form, once the design library shows it.
    Ref<IRoot> NewApplicationsForm() {
        Menu("File|New|Application");
        WaitForDesignLibrary();
        const auto handler = Supports<pellam::IGetPascalCodeMgrModHandler>(Page().GetEditBuffer()->Module());
        return handler ? handler->GetModHandler()->GetRoot() : nullptr;
    }

    /// A new application's form with an action manager placed where the designer puts one from the palette.
    struct TManagedForm {
        Ref<IRoot> Root;
        Ref<IDesigner> Designer;
        Ref<IDesignComponent> Manager;
    };
    TManagedForm NewFormWithActionManager() {
        const Ref<IRoot> root = NewApplicationsForm();
        if (!root)
            throw Exception("The new application shows no form");
        const auto designer = root->GetDesigner();
        const auto manager = designer->CreateComponent("TActionManager", nullptr, std::nullopt);
        if (!manager)
            throw Exception("The form got no action manager");
        return {root, designer, manager};
    }
    /// The manager's editor, opened as its local menu's verb does.
    static caddow::TCustomizeActnEditDesigner& EditActions(IDesigner& designer, const Ref<IDesignComponent>& manager) {
        designer.GetComponentEditor(manager)->Edit();
        return Get<caddow::TCustomizeActnEditDesigner>("TCustomizeActnEditDesigner");
    }
    /// Where the surface shows the button of a bar's item, by its caption; nothing where it shows none.
    static QPoint OnBarItem(design::TDesignSurface& surface, const Ref<IDesignComponent>& bar,
                            std::string_view caption) {
        const design::TSurfaceItem* placed = surface.Layout().Find(bar);
        EXPECT_TRUE(placed);
        for (const auto* button : bar->GetWidget()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (placed && button->text().toStdString() == caption)
                return QPoint(placed->Bounds.Left, placed->Bounds.Top) + button->geometry().center();
        ADD_FAILURE() << caption;
        return {};
    }

    /// The drag of a mouse that carries the data over the widget at the point, and drops it there when asked.
    static void DragOver(QWidget& target, QPoint at, const QMimeData& data, bool drop) {
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &move);
        if (drop) {
            QDropEvent dropped(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&target, &dropped);
        }
        Settle();
    }
    static void ClickRow(QListWidget& list, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, list.visualItemRect(list.item(row)).center());
        Settle();
    }
    static bool InspectorHasTheKeyboard() {
        for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
            if (dynamic_cast<tavrin::TPropertyInspector*>(widget))
                return true;
        return false;
    }
    static void Trigger(QWidget& window, const char* name) {
        auto* action = window.findChild<QAction*>(name);
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        Settle();
    }
};

TEST_F(ActionBands, TheEditorMakesActionsAndAToolBarWhoseItemsMoveWithCtrlRightAndTheProgramRunsTheClickedOne) {
    Run({"-NS"}, [&] {
        const auto [root, designer, manager] = NewFormWithActionManager();
        // The manager's editor is its local menu's verb.
        const auto editorOfManager = designer->GetComponentEditor(manager);
        ASSERT_EQ(editorOfManager->GetVerb(0), "&Customize...");
        editorOfManager->Edit();
        auto& editor = Get<caddow::TCustomizeActnEditDesigner>("TCustomizeActnEditDesigner");
        EXPECT_EQ(editor.windowTitle().toStdString(), "Editing Form1.ActionManager1");
        // Below a main window that fills the screen it would be out of sight: it stays on the screen.
        EXPECT_TRUE(editor.screen()->availableGeometry().contains(editor.frameGeometry()));

        Trigger(editor, "NewAction");
        Trigger(editor, "NewAction");
        const auto first = designer->FindComponent("Action1"), second = designer->FindComponent("Action2");
        ASSERT_TRUE(first && second);
        first->SetPropValue("Caption", "First");
        second->SetPropValue("Caption", "Second");
        // Run, it ticks itself: what the program shows of a click.
        second->SetPropValue("AutoCheck", "True");
        designer->Modified();

        auto& tabs = *editor.findChild<QTabWidget*>("Tabs");
        QTabBar& pages = *tabs.tabBar();
        QTest::mouseClick(&pages, Qt::LeftButton, Qt::NoModifier, pages.tabRect(0).center());
        QTest::mouseClick(editor.findChild<QPushButton*>("NewActn"), Qt::LeftButton);
        Settle();
        const auto bar = designer->FindComponent("ActionToolBar1");
        ASSERT_TRUE(bar);

        // Back on the actions, both are picked with the mouse and dragged over the tool bars' tab onto the bar.
        QTest::mouseClick(&pages, Qt::LeftButton, Qt::NoModifier, pages.tabRect(1).center());
        auto& list = Get<QListWidget>("ActionsList");
        ClickRow(list, 0);
        ClickRow(list, 1, Qt::ShiftModifier);
        EXPECT_EQ(designer->GetSelection().size(), 2u);
        const std::unique_ptr<QMimeData> dragged(list.model()->mimeData(list.selectionModel()->selectedIndexes()));
        DragOver(pages, pages.tabRect(0).center(), *dragged, false);
        WaitFor([&] { return tabs.currentIndex() == 0; });
        QDragLeaveEvent left;
        QApplication::sendEvent(&pages, &left);
        auto& bars = Get<QListWidget>("ActionBarList");
        DragOver(*bars.viewport(), bars.visualItemRect(bars.item(0)).center(), *dragged, true);
        caddow::TBarItems items(designer, bar);
        EXPECT_EQ(items.Captions(), (TStrings{"Action1", "Action2"}));

        // On the form, the bar selected: Right gives its first item the keys, Ctrl+Right moves it on.
        designer->SelectComponent(bar);
        auto& surface = Get<design::TDesignSurface>("DesignSurface");
        surface.Overlay()->setFocus();
        QTest::keyClick(surface.Overlay(), Qt::Key_Right);
        QTest::keyClick(surface.Overlay(), Qt::Key_Right, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(items.Captions(), (TStrings{"Action2", "Action1"}));
        const std::string form = root->GetStream(true);
        EXPECT_LT(form.find("Action = Action2"), form.find("Action = Action1")) << form;

        // A click on the bar's second item gives it the keys and shows it in the Object Inspector.
        const QWidget* shown = bar->GetWidget();
        ASSERT_TRUE(shown);
        const QToolButton* control = nullptr;
        for (const auto* button : shown->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (button->text() == "First")
                control = button;
        ASSERT_TRUE(control);
        // What the Object Inspector shows: its rows, or the name of the component.
        const auto inspected = [] {
            const auto selection = tavrin::PropInspServices()->GetSelection();
            if (const auto instances = selection ? Supports<IOTAPropInspInstanceList>(selection) : nullptr)
                return instances->GetActiveName();
            std::string rows;
            for (int i = 0; selection && i < selection->GetCount(); ++i)
                rows += selection->GetItem(i)->GetName() + "=" + selection->GetItem(i)->GetValue() + " ";
            return rows;
        };
        const design::TSurfaceItem* placed = surface.Layout().Find(bar);
        ASSERT_TRUE(placed);
        const QPoint onSecond = QPoint(placed->Bounds.Left, placed->Bounds.Top) + control->geometry().center();
        QTest::mouseClick(surface.Overlay(), Qt::LeftButton, Qt::NoModifier, onSecond);
        Settle();
        EXPECT_EQ(caddow::FocusedItem()->Index, 1);
        EXPECT_THAT(inspected(), HasSubstr("Action=Action1 "));
        EXPECT_THAT(inspected(), HasSubstr("Caption= "));
        // The Structure view selects the item's row below the bar, not the bar.
        Menu("ViewStructureItem");
        const auto structure = Service<IOTAStructureView>();
        ASSERT_TRUE(structure);
        const auto firstSelected = [&] {
            const auto row = structure->GetFirstSelected();
            return row ? row->GetCaption() : std::string();
        };
        WaitFor([&] { return firstSelected() == "1 - Action1" && structure->GetSelectedCount() == 1; });
        // A click on the bar beside its items gives the keys and the inspector back to the bar.
        QTest::mouseClick(surface.Overlay(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(placed->Bounds.Left + placed->Bounds.Width - 4, placed->Bounds.Top + 4));
        Settle();
        EXPECT_EQ(caddow::FocusedItem()->Index, -1);
        EXPECT_THAT(inspected(), testing::StartsWith("ActionToolBar1"));
        WaitFor([&] { return firstSelected().starts_with("ActionToolBar1"); });

        // Enter in the editor gives the keyboard to the Object Inspector.
        editor.activateWindow();
        QTest::keyClick(&bars, Qt::Key_Return);
        WaitFor(InspectorHasTheKeyboard);

        // The program clicks its tool bar's first button, which runs the second action.
        editor.close();
        Project().ShowEditor(true);
        TypeBefore("Forms", "ActnCtrls, ");
        TypeBefore("Application.Run;",
                   "Form1.ActionToolBar1.ItemControls[0].Click;\n  "
                   "Writeln(Form1.ActionToolBar1.ItemControls[0].Caption, ' ', Form1.Action2.Checked, ' ', "
                   "Form1.Action1.Checked);\n  Application.Terminate;\n  ");
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_EQ(RunOffscreen(), "Second TRUE FALSE\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ActionBands, ACategoryAndABarsItemDraggedFromTheEditorOntoTheFormsMenuBarBecomeItsItems) {
    Run({"-NS"}, [&] {
        const auto [root, designer, manager] = NewFormWithActionManager();
        const auto menu = designer->CreateComponent("TActionMainMenuBar", nullptr, std::nullopt);
        ASSERT_TRUE(manager && menu);
        menu->SetPropValue("ActionManager", "ActionManager1");
        auto& editor = EditActions(*designer, manager);
        for (int i = 0; i < 3; ++i)
            Trigger(editor, "NewAction");
        for (const char* filed : {"Action1", "Action2"})
            designer->FindComponent(filed)->SetPropValue("Category", "File");
        designer->Modified();
        Settle();

        // The File row, picked with the mouse, dragged onto the menu bar on the form: a menu of its two actions.
        auto& categories = Get<QListWidget>("CatList");
        const auto rows = categories.findItems("File", Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        ClickRow(categories, categories.row(rows.front()));
        const std::unique_ptr<QMimeData> file(
            categories.model()->mimeData(categories.selectionModel()->selectedIndexes()));
        auto& surface = Get<design::TDesignSurface>("DesignSurface");
        const design::TSurfaceItem* placed = surface.Layout().Find(menu);
        ASSERT_TRUE(placed);
        const QPoint onMenu(placed->Bounds.Left + placed->Bounds.Width - 4, placed->Bounds.Top + 4);
        DragOver(*surface.Overlay(), onMenu, *file, true);
        caddow::TBarItems items(designer, menu);
        EXPECT_EQ(items.Captions(), TStrings{"File"});
        EXPECT_EQ(caddow::FocusedItem()->Index, 0);
        const std::string form = root->GetStream(true);
        EXPECT_THAT(form, HasSubstr("Caption = 'File'")) << form;
        EXPECT_LT(form.find("Action = Action1"), form.find("Action = Action2")) << form;

        // On the tool bars' page, the menu bar's item is dragged along its own bar, after a new one.
        items.Add("Action3");
        auto& tabs = *editor.findChild<QTabWidget*>("Tabs");
        QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, Qt::NoModifier, tabs.tabBar()->tabRect(0).center());
        auto& bars = Get<QListWidget>("ActionBarList");
        WaitFor([&] { return bars.count() == 1; });
        ClickRow(bars, 0);
        auto& barItems = Get<QListWidget>("BarItemsList");
        WaitFor([&] { return barItems.count() == 2; });
        ClickRow(barItems, 0);
        const std::unique_ptr<QMimeData> item(barItems.model()->mimeData(barItems.selectionModel()->selectedIndexes()));
        DragOver(*surface.Overlay(), onMenu, *item, true);
        EXPECT_EQ(items.Captions(), (TStrings{"Action3", "File"}));
        EXPECT_EQ(caddow::FocusedItem()->Index, 1);
        caddow::FocusedItem()->Clear();
        editor.close();
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ActionBands, AMenuBarsItemClickedOnTheFormOpensItsMenuWhoseItemsAreClickedInTurn) {
    Run({"-NS"}, [&] {
        const auto [root, designer, manager] = NewFormWithActionManager();
        const auto menu = designer->CreateComponent("TActionMainMenuBar", nullptr, std::nullopt);
        ASSERT_TRUE(manager && menu);
        for (const char* caption : {"Open", "Save"})
            designer->CreateComponent("TAction", nullptr, std::nullopt)->SetPropValue("Caption", caption);
        menu->SetPropValue("ActionManager", "ActionManager1");
        caddow::TBarItems items(designer, menu);
        items.InsertMenu(0, "File", {"Action1", "Action2"});
        designer->SelectComponent(menu);

        // A click on the bar's File opens its menu below it, on the form.
        auto& surface = Get<design::TDesignSurface>("DesignSurface");
        const design::TSurfaceItem* placed = surface.Layout().Find(menu);
        ASSERT_TRUE(placed);
        const QWidget* bar = menu->GetWidget();
        const QPoint onFile = OnBarItem(surface, menu, "File");
        ASSERT_FALSE(onFile.isNull());
        const QPoint origin(placed->Bounds.Left, placed->Bounds.Top);
        QTest::mouseClick(surface.Overlay(), Qt::LeftButton, Qt::NoModifier, onFile);
        Settle();
        const QToolButton* save = nullptr;
        WaitFor([&] {
            for (const auto* button : bar->parentWidget()->findChildren<QToolButton*>())
                if (button->text() == "Save" && button->isVisible())
                    save = button;
            return save != nullptr;
        });
        EXPECT_EQ(caddow::FocusedItem()->Index, 0);

        // A click on its Save, below the bar, gives that item the keys; the bar stays selected and the menu open.
        const QPoint onSave = save->mapTo(bar->parentWidget(), save->rect().center()) - bar->pos();
        QTest::mouseClick(surface.Overlay(), Qt::LeftButton, Qt::NoModifier, origin + onSave);
        Settle();
        EXPECT_EQ(caddow::FocusedItem()->Menu, std::vector<int>{1});
        ASSERT_EQ(designer->GetSelection().size(), 1u);
        EXPECT_EQ(designer->GetSelection().front()->GetName(), "ActionMainMenuBar1");
        EXPECT_TRUE(save->isVisible());
        const auto selection = tavrin::PropInspServices()->GetSelection();
        ASSERT_TRUE(selection);
        bool showsSave = false;
        for (int i = 0; i < selection->GetCount(); ++i)
            showsSave = showsSave || (selection->GetItem(i)->GetName() == "Action" &&
                                      selection->GetItem(i)->GetValue() == "Action2");
        EXPECT_TRUE(showsSave);
        // Its caption set in the Object Inspector, the menu shows it and stays open.
        for (int i = 0; i < selection->GetCount(); ++i)
            if (selection->GetItem(i)->GetName() == "Caption")
                selection->GetItem(i)->SetValue("Save as");
        Settle();
        WaitFor([&] {
            for (const auto* button : bar->parentWidget()->findChildren<QToolButton*>())
                if (button->text() == "Save as" && button->isVisible())
                    return true;
            return false;
        });

        // Up walks the menu, and Escape gives the keys back to File and closes its menu.
        save = nullptr;
        surface.Overlay()->setFocus();
        QTest::keyClick(surface.Overlay(), Qt::Key_Up);
        Settle();
        EXPECT_EQ(caddow::FocusedItem()->Menu, std::vector<int>{0});
        QTest::keyClick(surface.Overlay(), Qt::Key_Escape);
        Settle();
        EXPECT_TRUE(caddow::FocusedItem()->Menu.empty());
        EXPECT_EQ(caddow::FocusedItem()->Index, 0);
        WaitFor([&] {
            for (const auto* button : bar->parentWidget()->findChildren<QToolButton*>())
                if (button->text().startsWith("Save") && button->isVisible())
                    return false;
            return true;
        });
        caddow::FocusedItem()->Clear();
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ActionBands, AToolBarsItemDraggedWithTheMouseOntoAnotherBarOnTheFormMovesThere) {
    Run({"-NS"}, [&] {
        const auto [root, designer, manager] = NewFormWithActionManager();
        for (const char* caption : {"Open", "Save", "Print"})
            designer->CreateComponent("TAction", nullptr, std::nullopt)->SetPropValue("Caption", caption);
        const auto upper = designer->CreateComponent("TActionToolBar", nullptr, std::nullopt);
        const auto lower = designer->CreateComponent("TActionToolBar", nullptr, std::nullopt);
        ASSERT_TRUE(manager && upper && lower);
        upper->SetPropValue("ActionManager", "ActionManager1");
        lower->SetPropValue("ActionManager", "ActionManager1");
        caddow::TBarItems(designer, upper).InsertActions(0, {"Action1", "Action2"});
        caddow::TBarItems(designer, lower).InsertActions(0, {"Action3"});
        designer->SelectComponent(upper);
        Settle();

        auto& surface = Get<design::TDesignSurface>("DesignSurface");
        const auto onItem = [&](const Ref<IDesignComponent>& bar, std::string_view caption) {
            return OnBarItem(surface, bar, caption);
        };
        const QPoint open = onItem(upper, "Open"), print = onItem(lower, "Print");
        ASSERT_NE(open.y(), print.y()) << "the bars lie one below the other";

        // Open, pressed on the upper bar and dragged onto the lower bar's Print, goes before it.
        QTest::mousePress(surface.Overlay(), Qt::LeftButton, {}, open);
        QTest::mouseMove(surface.Overlay(), (open + print) / 2);
        QTest::mouseMove(surface.Overlay(), print);
        EXPECT_EQ(surface.Overlay()->cursor().shape(), Qt::DragMoveCursor);
        QTest::mouseRelease(surface.Overlay(), Qt::LeftButton, {}, print);
        Settle();
        EXPECT_EQ(caddow::TBarItems(designer, upper).ActionOf(0), "Action2");
        EXPECT_EQ(caddow::TBarItems(designer, upper).Count(), 1);
        const caddow::TBarItems below(designer, lower);
        ASSERT_EQ(below.Count(), 2);
        EXPECT_EQ(below.ActionOf(0), "Action1");
        EXPECT_EQ(below.ActionOf(1), "Action3");
        // The bar it went to is selected, the item it took has the keys, and both bars stay where they were.
        ASSERT_EQ(designer->GetSelection().size(), 1u);
        EXPECT_EQ(designer->GetSelection().front()->GetName(), lower->GetName());
        EXPECT_EQ(caddow::FocusedItem()->Bar, lower->GetName());
        EXPECT_EQ(caddow::FocusedItem()->Index, 0);
        Screenshot("action-bar-item-dragged");

        // Dragged along its own bar beyond its last item, it goes last; a plain click only gives an item the keys.
        const design::TSurfaceItem* lowerBar = surface.Layout().Find(lower);
        ASSERT_TRUE(lowerBar);
        const QPoint moved = onItem(lower, "Open");
        const QPoint last(lowerBar->Bounds.Left + lowerBar->Bounds.Width - 4, moved.y());
        QTest::mousePress(surface.Overlay(), Qt::LeftButton, {}, moved);
        QTest::mouseMove(surface.Overlay(), last);
        QTest::mouseRelease(surface.Overlay(), Qt::LeftButton, {}, last);
        Settle();
        EXPECT_EQ(below.ActionOf(0), "Action3");
        EXPECT_EQ(below.ActionOf(1), "Action1");
        QTest::mouseClick(surface.Overlay(), Qt::LeftButton, {}, onItem(lower, "Print"));
        Settle();
        EXPECT_EQ(below.ActionOf(0), "Action3");
        EXPECT_EQ(caddow::FocusedItem()->Index, 0);
        const std::string form = root->GetStream(true);
        EXPECT_LT(form.find("Action = Action3"), form.find("Action = Action1")) << form;
        caddow::FocusedItem()->Clear();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The manager's editor goes with the designers while the program runs, as "Hide designers on run" is ticked at first,
/// and comes back when the program ends.
TEST_F(ActionBands, TheEditorHidesWhileTheProgramRuns) {
    Run({"-NS"}, [&] {
        const auto [root, designer, manager] = NewFormWithActionManager();
        QPointer<QWidget> editor = &EditActions(*designer, manager);
        WaitFor([&] { return editor && editor->isVisible(); });
        Menu("RunRunItem");
        WaitUntilTheProgramRuns();
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->isVisible());
        Menu("RunResetItem");
        WaitFor([] { return DebugMgr->GetProcessCount() == 0; });
        WaitFor([&] { return editor && editor->isVisible(); });
        editor->close();
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ActionBands, DeletingSomeRowsOfALinkedListInTheEditorTakesOnlyThose) {
    Run({"-NS"}, [&] {
        // A manager that offers the three actions of an action list beside its own.
        const auto [root, designer, manager] = NewFormWithActionManager();
        const auto list = designer->CreateComponent("TActionList", nullptr, std::nullopt);
        ASSERT_TRUE(list && manager);
        manager->SetPropValue("LinkedActionLists", "<\n  item\n    ActionList = ActionList1\n  end>");
        for (int i = 0; i < 3; ++i)
            designer->CreateComponent("TAction", nullptr, std::nullopt)->SetPropValue("ActionList", "ActionList1");
        auto& editor = EditActions(*designer, manager);
        Trigger(editor, "NewAction");
        Trigger(editor, "NewAction");
        auto& rows = Get<QListWidget>("ActionsList");
        auto names = [&] {
            TStrings shown;
            for (int i = 0; i < rows.count(); ++i)
                shown.push_back(rows.item(i)->text().toStdString());
            return shown;
        };
        ASSERT_EQ(names(), (TStrings{"Action4", "Action5", "Action1", "Action2", "Action3"}));

        // Two rows of the linked list, as many as the manager's own actions: only they go, and the row below them
        // takes the selection, so that Delete again takes that one.
        ClickRow(rows, 2);
        ClickRow(rows, 3, Qt::ControlModifier);
        QTest::keyClick(&rows, Qt::Key_Delete);
        Settle();
        EXPECT_EQ(names(), (TStrings{"Action4", "Action5", "Action3"}));
        ASSERT_TRUE(rows.item(2)->isSelected());
        QTest::keyClick(&rows, Qt::Key_Delete);
        Settle();
        EXPECT_EQ(names(), (TStrings{"Action4", "Action5"}));
        for (const char* kept : {"ActionManager1", "ActionList1", "Action4", "Action5"})
            EXPECT_TRUE(designer->FindComponent(kept)) << kept;
        const std::string form = root->GetStream(true);
        EXPECT_THAT(form, HasSubstr("object ActionList1: TActionList")) << form;
        EXPECT_THAT(form, testing::Not(HasSubstr("object Action1:"))) << form;
        editor.close();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Another program on the IDE's display takes the clipboard while the editor is open, with an action on it, and
/// answers only once the editor's Paste has returned: a paste that waited for it would have given it up with nothing
/// pasted. The editor's Paste is offered once the program's formats are told, the paste leaves the window live, and the
/// action joins the manager and is the editor's selection once it comes.
TEST_F(ActionBands, AnActionPastedFromASlowProgramJoinsTheManagerWhenItComes) {
    const clipboard_owners::TServer server;
    UseDisplay(server.Display());
    std::optional<clipboard_owners::TOwner> late;
    Run({"-NS"}, [&] {
        const auto [root, designer, manager] = NewFormWithActionManager();
        auto& editor = EditActions(*designer, manager);
        auto& list = Get<QListWidget>("ActionsList");
        ASSERT_EQ(list.count(), 0);
        auto* paste = editor.findChild<QAction*>("PasteAction");
        ASSERT_TRUE(paste);
        late.emplace(server.Display(), TStrings{"TARGETS", std::string(designer::FormComponentsFormat)}, true,
                     "object Action1: TAction\n  Caption = 'Far'\nend\n", 0, clipboard_owners::UntilReleased);
        WaitFor([&] { return paste->isEnabled(); });
        Trigger(editor, "PasteAction");
        EXPECT_EQ(designer->FindComponent("Action1"), nullptr);
        late->Release();
        WaitFor([&] { return designer->FindComponent("Action1") != nullptr; });
        WaitFor([&] { return list.count() == 1; });
        const auto action = designer->FindComponent("Action1");
        ASSERT_TRUE(action);
        EXPECT_EQ(action->GetPropValue("ActionList"), "ActionManager1");
        EXPECT_EQ(action->GetPropValue("Caption"), "Far");
        ASSERT_EQ(designer->GetSelection().size(), 1u);
        EXPECT_EQ(designer->GetSelection().front()->GetName(), "Action1");
        editor.close();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The editor closed before the slow program answers: its paste puts nothing on the form, where the action would have
/// joined no manager.
TEST_F(ActionBands, AnActionPastedFromASlowProgramIntoAnEditorClosedMeanwhileGoesNowhere) {
    const clipboard_owners::TServer server;
    UseDisplay(server.Display());
    std::optional<clipboard_owners::TOwner> late;
    Run({"-NS"}, [&] {
        const auto [root, designer, manager] = NewFormWithActionManager();
        auto& editor = EditActions(*designer, manager);
        auto* paste = editor.findChild<QAction*>("PasteAction");
        ASSERT_TRUE(paste);
        late.emplace(server.Display(), TStrings{"TARGETS", std::string(designer::FormComponentsFormat)}, true,
                     "object Action1: TAction\n  Caption = 'Far'\nend\n", 0, clipboard_owners::UntilReleased);
        WaitFor([&] { return paste->isEnabled(); });
        Trigger(editor, "PasteAction");
        editor.close();
        late->Release();
        // The program answers in turn: once a read asked after the paste has its answer, the paste has had its own.
        bool answered = false;
        ReadClipboard(designer::FormComponentsFormat, nullptr,
                      [&](TClipboardRead, const std::string&) { answered = true; });
        WaitFor([&] { return answered; });
        EXPECT_EQ(designer->FindComponent("Action1"), nullptr);
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
