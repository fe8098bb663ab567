/*
 * Plays a user at the window that customizes toolbars and checks what the toolbars hold
 * afterwards. Small helpers read a toolbar as a list of names, find its row in the window and play
 * a drop by sending the drag events straight to the toolbar. The tests that call Run more than
 * once are chains: one start changes the toolbars by drag, tick or reset, and the next reads back
 * what was kept, so the runs of a test cannot be reordered or taken alone.
 */
#include <QComboBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "plugin-api/Services.h"
#include "tavrin/workbench/toolbars/CustomizeDialog.h"
#include "tavrin/workbench/toolbars/IDEToolbarForm.h"
#include "tavrin/workbench/toolbars/ToolbarStore.h"
#include "tavrin/workbench/views/ViewToolbars.h"
#include "tests/journeys/desktop/DesktopJourney.h"

namespace {

using namespace tavrin;
using testing::Contains;
using testing::Not;

// The names come in the order of the toolbar's actions, so front() is its first button and back()
// its last. Each is read from the widget that shows the action, not from the action itself: the
// command FileExitCommand is found here as FileExitButton.
TStrings ButtonsOf(const QToolBar& toolbar) {
    TStrings names;
    for (QAction* item : toolbar.actions())
        names.push_back(ComponentName(toolbar.widgetForAction(item)));
    return names;
}

// The result serves both as an index for ToolbarModified and as a row of ToolbarList, so the two
// must keep the order of Toolbars(). It is -1 when no toolbar has the name, and the tests use it
// unchecked, so they must name a toolbar the window lists.
int RowOf(const TCustomizeDlg& dialog, std::string_view toolbar) {
    for (size_t row = 0; row < dialog.Toolbars().size(); ++row)
        if (ComponentName(dialog.Toolbars()[row]) == toolbar)
            return static_cast<int>(row);
    return -1;
}

/// Drops what the mime data carries onto the toolbar, at a point in its coordinates, as the mouse would.
bool DropOn(QToolBar& toolbar, QMimeData* data, QPoint at) {
    // Takes over the data, since the events below only point to it. It has to live until the drop
    // has been handled, and is freed on the early return too.
    std::unique_ptr<QMimeData> owned(data);
    // Both actions are offered, so the toolbar may take the data as a copy or as a move.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(&toolbar, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(&toolbar, &drop);
    return drop.isAccepted();
}

TEST_F(DesktopJourney, CustomizedToolbarsStayUntilReset) {
    Run({"-NS"}, [&] {
        Menu("View|Toolbars|Customize...");
        auto& dialog = Get<TCustomizeDlg>("CustomizeDlg");
        // The window is already open, so asking for a second one gets null. The main menu stays
        // disabled for as long as it is open.
        EXPECT_EQ(Service<INTAServices>()->CustomizeToolbar(ToolBarsOf(*QuorvelIDE->GetMainForm()), {}), nullptr);
        EXPECT_FALSE(QuorvelIDE->GetMainMenu()->isEnabled());

        auto& edit = Get<QToolBar>("EditToolBar");
        auto& standard = Get<QToolBar>("StandardToolBar");
        TAction& exit = *QuorvelIDE->GetActionList()->Find("FileExitCommand");
        // Onto the left half of the first button: the new one goes before it.
        const QRect first = edit.actionGeometry(edit.actions().front());
        // The point lies a quarter of the width left of the centre. For a button 24 wide starting
        // at x = 4, the centre is 15 and the drop lands at 9, well inside the left half.
        ASSERT_TRUE(DropOn(edit, dialog.CommandData(&exit), first.center() - QPoint(first.width() / 4, 0)));
        EXPECT_EQ(ButtonsOf(edit).front(), "FileExitButton");
        // Something of another program is no command.
        EXPECT_FALSE(DropOn(edit, new QMimeData, first.center()));

        // Dragged off the toolbar, and let go over the window.
        QWidget& cut = Get("EditCutButton");
        QTest::mousePress(&cut, Qt::LeftButton, {}, cut.rect().center());
        // Queued before the move because a drag runs its own event loop until the button is
        // released. A release written after the move would come too late to end it.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTest::mouseRelease(dialog.windowHandle(), Qt::LeftButton, {}, dialog.rect().center());
        });
        // Goes well past the distance at which a press becomes a drag: with a distance of 10 the
        // pointer moves 30 pixels down.
        QTest::mouseMove(&cut, cut.rect().center() + QPoint(0, 3 * QApplication::startDragDistance()));
        Settle();
        QAction& save = *QuorvelIDE->GetActionList()->Find("FileSaveCommand");
        // With null for the item to go before, the button is put at the end, where the next run
        // finds it as back(). The move changes both toolbars, and the debug toolbar stands for
        // those left untouched.
        dialog.MoveItem(standard, save, edit, nullptr);
        EXPECT_TRUE(dialog.ToolbarModified(RowOf(dialog, "EditToolBar")));
        EXPECT_TRUE(dialog.ToolbarModified(RowOf(dialog, "StandardToolBar")));
        EXPECT_FALSE(dialog.ToolbarModified(RowOf(dialog, "DebugToolBar")));

        Get<QTabWidget>("PageControl1").setCurrentIndex(1);
        auto& categories = Get<QListWidget>("CategoryList");
        categories.setCurrentRow(categories.count() - 1);
        auto& commands = Get<QListWidget>("CommandList");
        // Makes sure the loop below has neighbours to compare. They are compared without regard to
        // case, and equal captions may follow each other.
        EXPECT_GT(commands.count(), 20);
        for (int row = 1; row < commands.count(); ++row)
            EXPECT_LE(CompareText(FromQt(commands.item(row - 1)->text()), FromQt(commands.item(row)->text())), 0);
        Screenshot("customize-commands");
        Click("CloseButton");
        WaitFor([] { return CustomizeDialog() == nullptr; });
        EXPECT_TRUE(QuorvelIDE->GetMainMenu()->isEnabled());
    });
    Run({"-NS"}, [&] {
        const auto& edit = Get<QToolBar>("EditToolBar");
        EXPECT_EQ(ButtonsOf(edit).front(), "FileExitButton");
        EXPECT_THAT(ButtonsOf(edit), Not(Contains("EditCutButton")));
        EXPECT_EQ(ButtonsOf(edit).back(), "FileSaveButton");
        EXPECT_THAT(ButtonsOf(Get<QToolBar>("StandardToolBar")), Not(Contains("FileSaveButton")));

        QuorvelIDE->GetMainForm()->createPopupMenu()->findChild<QAction*>("ToolbarCustomizeItem")->trigger();
        auto& dialog = Get<TCustomizeDlg>("CustomizeDlg");
        auto& list = Get<QListWidget>("ToolbarList");
        // There is nothing to reset until a toolbar is selected in the list.
        EXPECT_FALSE(Get("ResetButton").isEnabled());
        list.item(RowOf(dialog, "EditToolBar"))->setSelected(true);
        // The answer has to be lined up before the click that raises the question.
        ExpectMessage("reset the changes made to the 'Edit' toolbar", "YesButton");
        Click("ResetButton");
        WaitForDialogs();
        dialog.Show();
        // The key goes to the active window, so Escape has to wait until the dialog is that window
        // again.
        WaitFor([&] { return dialog.isActiveWindow(); });
        Press("Escape");
        WaitFor([] { return CustomizeDialog() == nullptr; });
    });
    // The reset has lasted as well: the cut button is back and the added exit button is gone.
    Run({"-NS"}, [&] {
        const TStrings buttons = ButtonsOf(Get<QToolBar>("EditToolBar"));
        EXPECT_EQ(buttons.front(), "EditUndoButton");
        EXPECT_THAT(buttons, Contains("EditCutButton"));
        EXPECT_THAT(buttons, Not(Contains("FileExitButton")));
    });
}

TEST_F(DesktopJourney, CustomizeMovesTheDesktopPickerAsAButtonAndAResetPutsItBack) {
    // Gives the action that holds the picker on this toolbar, or null when the picker is not
    // there. The action is what ItemData needs to describe the item being dragged.
    auto pickerOn = [](const QToolBar& toolbar) -> QAction* {
        for (QAction* item : toolbar.actions())
            if (ComponentName(toolbar.widgetForAction(item)) == "cbDesktop")
                return item;
        return nullptr;
    };
    Run({"-NS"}, [&] {
        Menu("View|Toolbars|Customize...");
        auto& dialog = Get<TCustomizeDlg>("CustomizeDlg");
        auto& edit = Get<QToolBar>("EditToolBar");
        auto& desktop = Get<QToolBar>("DesktopToolBar");
        ASSERT_NE(pickerOn(desktop), nullptr);
        // Onto the left half of the first button of another toolbar: the picker goes before it.
        const QRect first = edit.actionGeometry(edit.actions().front());
        // The data names the toolbar the item comes from as well as the item, so the drop moves
        // the picker and leaves none behind on the desktop toolbar.
        ASSERT_TRUE(DropOn(edit, TCustomizeDlg::ItemData(desktop, *pickerOn(desktop)),
                           first.center() - QPoint(first.width() / 4, 0)));
        EXPECT_EQ(ButtonsOf(edit).front(), "cbDesktop");
        EXPECT_EQ(pickerOn(desktop), nullptr);
        Settle();  // The toolbar lays its items out when it next may.
        EXPECT_TRUE(Get("cbDesktop").isVisible());
        EXPECT_TRUE(dialog.ToolbarModified(RowOf(dialog, "DesktopToolBar")));
        Click("CloseButton");
        WaitFor([] { return CustomizeDialog() == nullptr; });
    });
    Run({"-NS"}, [&] {
        ASSERT_EQ(ButtonsOf(Get<QToolBar>("EditToolBar")).front(), "cbDesktop");
        EXPECT_EQ(pickerOn(Get<QToolBar>("DesktopToolBar")), nullptr);

        // Putting its own toolbar back takes it from the other, which is then changed too.
        Menu("View|Toolbars|Customize...");
        auto& dialog = Get<TCustomizeDlg>("CustomizeDlg");
        Get<QListWidget>("ToolbarList").item(RowOf(dialog, "DesktopToolBar"))->setSelected(true);
        ExpectMessage("reset the changes made to the 'Desktop' toolbar", "YesButton");
        Click("ResetButton");
        WaitForDialogs();
        EXPECT_NE(pickerOn(Get<QToolBar>("DesktopToolBar")), nullptr);
        EXPECT_EQ(pickerOn(Get<QToolBar>("EditToolBar")), nullptr);
        EXPECT_TRUE(Get("cbDesktop").isVisible());
        EXPECT_TRUE(dialog.ToolbarModified(RowOf(dialog, "EditToolBar")));
        Service<INTAServices>()->CloseCustomize();
    });
    // Starts from the reset of the run before: the picker must be on its own toolbar before it can
    // be dragged off.
    Run({"-NS"}, [&] {
        auto& desktop = Get<QToolBar>("DesktopToolBar");
        ASSERT_NE(pickerOn(desktop), nullptr);
        EXPECT_EQ(pickerOn(Get<QToolBar>("EditToolBar")), nullptr);

        Menu("View|Toolbars|Customize...");
        auto& dialog = Get<TCustomizeDlg>("CustomizeDlg");
        // Pressed and dragged off, and let go over the window: the picker leaves every toolbar.
        auto& picker = Get<QComboBox>("cbDesktop");
        QTest::mousePress(&picker, Qt::LeftButton, {}, picker.rect().center());
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTest::mouseRelease(dialog.windowHandle(), Qt::LeftButton, {}, dialog.rect().center());
        });
        QTest::mouseMove(&picker, picker.rect().center() + QPoint(0, 3 * QApplication::startDragDistance()));
        Settle();
        EXPECT_EQ(pickerOn(desktop), nullptr);
        // The picker is only hidden, not destroyed, so the reference is still good here and the
        // next run can still look it up by name.
        EXPECT_FALSE(picker.isVisible());
        EXPECT_FALSE(picker.view()->isVisible());  // Pressing it while customizing opens no list.
        Click("CloseButton");
        WaitFor([] { return CustomizeDialog() == nullptr; });
    });
    Run({"-NS"}, [&] {
        EXPECT_EQ(pickerOn(Get<QToolBar>("DesktopToolBar")), nullptr);
        EXPECT_FALSE(Get("cbDesktop").isVisible());
    });
}

TEST_F(DesktopJourney, CustomizeHidesAToolbarByItsTick) {
    Run({"-NS"}, [&] {
        Menu("View|Toolbars|Customize...");
        auto& dialog = Get<TCustomizeDlg>("CustomizeDlg");
        auto& list = Get<QListWidget>("ToolbarList");
        const int row = RowOf(dialog, "DebugToolBar");
        ASSERT_EQ(list.item(row)->checkState(), Qt::Checked);
        // The tick works at once, while the window is still open. The run below shows that the
        // toolbar stays hidden at the next start.
        list.item(row)->setCheckState(Qt::Unchecked);
        EXPECT_FALSE(Get("DebugToolBar").isVisible());
        Service<INTAServices>()->CloseCustomize();
        EXPECT_EQ(CustomizeDialog(), nullptr);
    });
    Run({"-NS"}, [&] { EXPECT_FALSE(Get("DebugToolBar").isVisible()); });
}

TEST_F(DesktopJourney, AViewsToolbarsAreCustomizedFromItsLocalMenuAndFollowedByItsLikes) {
    // Supplies the one command and the one toolbar that both control bars below are set up from.
    struct TCommands : TIDEToolbarForm {
        TCommands() : TIDEToolbarForm("ChartCommands") {
            TAction* zoom = ActionList->Add({.Name = "ChartZoom", .Caption = "Zoom", .Category = "Chart"});
            auto* pattern = ToolBar("ChartToolBar", {zoom});
            pattern->setParent(this);
            pattern->setWindowTitle("Chart");
            Setup();
        }
    };
    Run({"-NS"}, [&] {
        TCommands commands;
        // Both bars carry the same name, which is what they have in common for a change to one to
        // reach the other. They are declared after the commands and so are destroyed before them.
        TViewControlBar first("Chart"), second("Chart");
        for (auto* bar : {&first, &second})
            bar->InitToolbars(commands);
        std::unique_ptr<QMenu> local(first.createPopupMenu());
        local->findChild<QAction*>("ToolbarCustomizeItem")->trigger();
        auto& dialog = Get<TCustomizeDlg>("CustomizeDlg");
        // The window lists only the toolbar of the bar whose menu opened it, not the one of its
        // like.
        ASSERT_EQ(dialog.Toolbars().size(), 1u);
        EXPECT_EQ(dialog.Toolbars()[0], first.Toolbars()[0]);
        // Only the view's own commands are offered.
        auto& categories = Get<QListWidget>("CategoryList");
        ASSERT_EQ(categories.count(), 2);
        EXPECT_EQ(categories.item(0)->text(), "Chart");

        QToolBar& toolbar = *first.Toolbars()[0];
        dialog.RemoveItem(toolbar, *toolbar.actions().front());
        EXPECT_EQ(second.Toolbars()[0]->actions().size(), 1);  // Nothing is told before the window goes.
        Click("CloseButton");
        WaitFor([] { return CustomizeDialog() == nullptr; });
        // Closing the window passes the change on: the second bar goes from one button to none,
        // though only the first was edited.
        EXPECT_TRUE(second.Toolbars()[0]->actions().empty());
    });
}

}  // namespace
