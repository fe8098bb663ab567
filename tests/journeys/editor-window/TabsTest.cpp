/*
 * Runs the editor on small files and drives its tab strip through clicks, drags, menus, commands
 * and synthetic drop events. The tests compare the strip, written as text in tab order with
 * brackets round the selected page, with what each step should leave. A dialog or message is
 * announced before the step that raises it, and one announced last in a body is answered as the
 * run ends. What an event sets going gets a Settle before it is checked.
 */
#include <QDropEvent>

#include "controls/VirtualTree.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tests/journeys/editor-window/EditWindows.h"

namespace {

/// Answers whether the window took it.
bool Drop(TEditWindow& window, const QMimeData& data, QPoint point) {
    // Qt hands a drop to the widget that accepted the drag enter before it, so the enter goes
    // first; without it the drop would reach no handler and the answer would be false.
    QDragEnterEvent enter(point, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(point, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

TEST_F(EditorWindow, TabsAreSelectedMovedAndClosed) {
    Run({"-NS", A, B, C}, [&] {
        EXPECT_TRUE(Top().IsInWorkArea());
        EXPECT_EQ(Tabs(), "a.txt b.txt [c.txt]");
        ClickTab(0);
        EXPECT_EQ(Editor().PageState().LineText(), "alpha");
        EXPECT_EQ(ActiveModule()->GetFileName(), A);
        EXPECT_TRUE(Editor().hasFocus());

        DragTab(0, 1);
        EXPECT_EQ(Tabs(), "b.txt [a.txt] c.txt");
        EXPECT_EQ(Editor().PageState().LineText(), "alpha") << "the dragged page stays shown";
        // The middle button closes a page that is not the selected one, so the selection stays on
        // a.txt while the module of c.txt goes.
        ClickTab(2, Qt::MiddleButton);
        EXPECT_EQ(Tabs(), "b.txt [a.txt]");
        EXPECT_FALSE(FindDocModule(C));

        Top().WindowCommand(TWindowCommand::NextPage);
        EXPECT_EQ(Tabs(), "[b.txt] a.txt") << "wraps around";
        ExpectFileDialog({C});
        Menu("FileOpenItem");
        EXPECT_EQ(Tabs(), "b.txt [c.txt] a.txt") << "opens beside the selected one";
        // The closed page stood at index 1: b.txt on its left is selected, not a.txt, which moves
        // into its place.
        Menu("FileCloseItem");
        EXPECT_EQ(Tabs(), "[b.txt] a.txt");
        EXPECT_EQ(Editor().PageState().LineText(), "beta");

        // The close button gets a name here so that Click can find it.
        Strip().tabButton(1, QTabBar::RightSide)->setObjectName("SecondClose");
        Click("SecondClose");
        EXPECT_EQ(Tabs(), "[b.txt]");
        Menu("FileCloseAllItem");
        EXPECT_FALSE(Top().isVisible());
        ExpectFileDialog({A});
        Menu("FileOpenItem");
        EXPECT_TRUE(Top().IsInWorkArea() && Editor().isVisible() && Editor().hasFocus());
    });
}

TEST_F(EditorWindow, ClosingOtherPagesKeepsWhatTheUserKeeps) {
    Run({"-NS", A, B, C}, [&] {
        Editor().TextCommands().InsertText("x");
        Editor().KeyProcessed();
        Strip().OnContextMenu.Send(1, {});
        EXPECT_EQ(Tabs(), "a.txt [b.txt] c.txt");
        // Of the two other pages a.txt is unchanged and closes unasked; c.txt holds the typed x,
        // and Cancel keeps it open.
        ExpectMessage("c.txt", "CancelButton");
        Choose("ModuleMenu", "ecCloseAllOtherPages");
        EXPECT_EQ(Tabs(), "[b.txt] c.txt");
        ExpectMessage("c.txt", "NoButton");
    });
}

TEST_F(EditorWindow, ClosePageClosesThePageOfTheFocusedEditor) {
    Run({"-NS", A, B, C}, [&] {
        ClickTab(1);
        // The action is told no page: it takes that of the editor which the click on tab 1
        // focused.
        ASSERT_TRUE(EditorActionLists().BaseActionList->Find("ecClosePage")->Execute());
        EXPECT_FALSE(FindDocModule(B));
        EXPECT_EQ(Tabs().find("b.txt"), std::string::npos);
        EXPECT_EQ(Top().PageTabs().Count(), 2);
    });
}

TEST_F(EditorWindow, PagesOpenedWhileDebuggingCloseTogether) {
    Run({"-NS", A, B, C}, [&] {
        Top().PageTabs().EditView(1)->SetOpenedDuringDebug(true);
        Top().PageTabs().EditView(2)->SetOpenedDuringDebug(true);
        // Both b.txt and c.txt are marked, but c.txt is selected: false spares it, true closes it
        // as well.
        Top().PageTabs().CloseOpenedDuringDebug(false);
        EXPECT_EQ(Tabs(), "a.txt [c.txt]");
        Top().PageTabs().CloseOpenedDuringDebug(true);
        EXPECT_EQ(Tabs(), "[a.txt]");
        EXPECT_EQ(Editor().PageState().LineText(), "alpha");
    });
}

TEST_F(EditorWindow, DroppedFilesOpenInOrderAndOnlyTheLastIsShown) {
    Run({"-NS", A}, [&] {
        int shown = 0;
        // The handler holds a reference to the local counter, so it is removed below before the
        // counter goes out of scope.
        EditWindowEvents.SwitchViews.Add(&Strip(), [&] { ++shown; });
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(ToQt(B)), QUrl::fromLocalFile(ToQt(C))});
        EXPECT_TRUE(Drop(Top(), files, {5, 5}));
        Settle();
        EXPECT_EQ(Tabs(), "a.txt b.txt [c.txt]");
        EXPECT_EQ(shown, 1);
        EditWindowEvents.SwitchViews.Remove(&Strip());
    });
}

TEST_F(EditorWindow, TheListAndThePagesMenuAreSortedAndSelect) {
    Run({"-NS", C, A, B}, [&] {
        ExpectDialog("ExpanderForm", [](QWidget& list) {
            auto& files = *FindComponent<TVirtualTree>(&list, "vtvFiles");
            // The tabs stand as c, a, b with b.txt selected; sorted, b.txt is second, hence index
            // 1.
            EXPECT_EQ(files.FirstSelected()->Index(), 1);
            QTest::keyClick(&files, 'C');
            Screenshot("file-list");
            QTest::keyClick(&files, Qt::Key_Return);
        });
        Click("DropDownButton");
        EXPECT_EQ(Tabs(), "[c.txt] a.txt b.txt");
        // Entry 0 is a.txt, the first by name, although c.txt is the first tab.
        Choose("ecPagesAction", "ecPagesAction_0");
        EXPECT_EQ(Tabs(), "c.txt [a.txt] b.txt");
    });
}

TEST_F(EditorWindow, FurtherWindowsAreNumberedAndExchangeTabs) {
    Run({"-NS", A, B}, [&] {
        TEditWindow& first = Top();
        const TWeak second = OpenNewEditWindow(), third = OpenNewEditWindow(first.PageTabs().EditView(0));
        Settle();
        EXPECT_FALSE(second->IsDocked());
        EXPECT_EQ(third->EditWindowId(), 2);

        const TDragEditorObject dragged(*second->SelectedPage());
        EXPECT_FALSE(Drop(*third, dragged, third->rect().center())) << "over the text";
        // This point is over the strip, left of a.txt, so the page is put in front of it.
        EXPECT_TRUE(Drop(*third, dragged, {2, 5}));
        EXPECT_EQ(Tabs(Strip(*third)), "[b.txt] a.txt");
        EXPECT_FALSE(second) << "it lost its only tab";
        EXPECT_EQ(ComponentName(third.Get()), "EditWindow_1");

        third->close();
        Settle();
        EXPECT_THAT(EditWindowList(), testing::ElementsAre(&first));
        EXPECT_EQ(Tabs(), "a.txt [b.txt]");
        EXPECT_EQ(first.Caption(), first.SelectedPage()->GetCaption());
        EXPECT_EQ(first.SelectedPage()->ViewNum, 0);
    });
}

}  // namespace
