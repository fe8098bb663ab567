/*
 * Drives the gesture tools from end to end: a stroke is drawn with mouse events, kept by a gesture
 * manager on a form, assigned to a button and recognised again, in a built program or in the
 * tester. Each dialog's handler is registered before the click or menu command that opens the
 * dialog, and handlers nest as the dialogs do. WaitForDialogs comes before the checks that need
 * their results. The first test makes two runs that share files on disk, the second one run with a
 * gesture file it writes itself.
 */
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "base/Files.h"
#include "design-runtime/DesignLibrary.h"
#include "tamsel/GestureDesign.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who gives a form's button a gesture of their own: records it in the gesture manager's Custom Gestures,
/// keeps it in a file, ticks it under the button's Touch, and draws it in the running program.
class GesturesJourney : public DesignerUser {
protected:
    /// Draws a line to the right on the gesture editor's recorder, or another pad of the window, as the mouse does.
    static void DrawLine(QWidget& editor, std::string_view padName = "GestureRecorder1") {
        // A failed assertion here leaves only this helper, not the calling test, which goes on and
        // fails at its later checks.
        auto* pad = FindComponent<QWidget>(&editor, padName);
        ASSERT_TRUE(pad && pad->isVisible());
        // The stroke runs from 20,100 to 300,103 in 28 moves of 10 pixels. Integer division lets
        // it sink a pixel at x = 100, 200 and 300, so the release at 300,103 falls on the last
        // move's point.
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(20, 100));
        for (int x = 30; x <= 300; x += 10)
            QTest::mouseMove(pad, QPoint(x, 100 + x / 100));
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(300, 103));
        Settle();
    }

    // Counts top-level rows only, from 0, and needs the row in view, since it does not scroll.
    static void ClickRow(QTreeWidget& list, int row) {
        auto* item = list.topLevelItem(row);
        ASSERT_TRUE(item);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
        Settle();
    }

    /// Clicks the check box of an owner-drawn row of the Object Inspector, which stands first in its value.
    static void ClickRowCheckBox(std::string_view path) {
        TInspListBox& list = Inspector().PropList();
        // Retried until the inspector has the property. Success also makes it the current row,
        // which the next line relies on.
        WaitFor([&] { return list.SetSelectedPropertyPath(path); });
        const QRect value = list.visualRect(list.currentIndex().siblingAtColumn(1));
        // The box is taken as a square as high as the row, 2 pixels in from the value's left edge.
        // With a value starting at 100 and 20 high, the click lands at x = 112, the middle of the
        // box.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(value.left() + 2 + value.height() / 2, value.center().y()));
        Settle();
    }
};

TEST_F(GesturesJourney, ARecordedGestureKeptInAFileAndTickedForAButtonFiresItsOnGestureInTheProgram) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ExpectFileDialog({Path("Touch/Unit1.pas")});
        SaveProjectAs("Touch/Project1.sproj");
        ShowDesign();
        const auto manager = Place("TGestureManager", QPoint(240, 40));
        ASSERT_TRUE(manager);
        EXPECT_EQ(manager->GetName(), "GestureManager1");

        // Nothing in this handler runs yet: it waits for the verb chosen from the component's
        // local menu further down.
        ExpectDialog("Custom Gestures - GestureManager1", [&](QWidget& dialog) {
            auto& list = *FindComponent<QTreeWidget>(&dialog, "ListView1");
            ExpectDialog("Custom Gesture Designer", [&](QWidget& editor) {
                DrawLine(editor);
                // A line to the right is taken for the standard gesture Right as well.
                auto* balloon = FindComponent<QLabel>(&editor, "BalloonHint1");
                ASSERT_TRUE(balloon);
                EXPECT_TRUE(balloon->isVisible());
                EXPECT_THAT(FromQt(balloon->text()), HasSubstr("potential conflict"));
                // The conflict question comes up when OK is clicked, so its answer has to be ready
                // first.
                ExpectDialog("Gesture Conflicts", [](QWidget&) { Click("ContinueButton"); });
                Click("OKButton");
            });
            Click("CreateButton");
            ASSERT_EQ(list.topLevelItemCount(), 1);
            EXPECT_EQ(FromQt(list.topLevelItem(0)->text(0)), "Untitled");

            ClickRow(list, 0);
            ExpectFileDialog({Path("line.sgf")});
            Click("ExportButton");
            // The file just exported is imported into the same list, so the gesture meets its own
            // twin: the conflict question comes again, and the taken name Untitled becomes
            // Untitled1.
            ExpectFileDialog({Path("line.sgf")});
            ExpectDialog("Import Custom Gesture", [&](QWidget&) {
                ExpectDialog("Gesture Conflicts", [](QWidget&) { Click("ContinueButton"); });
                Click("OKButton");
            });
            Click("ImportButton");
            ASSERT_EQ(list.topLevelItemCount(), 2);
            EXPECT_EQ(FromQt(list.topLevelItem(1)->text(0)), "Untitled1");
            Click("OKButton");
        });
        ChooseFromLocalMenu(Where(manager), "ComponentVerb0");
        WaitForDialogs();
        EXPECT_TRUE(FileExists(Path("line.sgf")));
        // Reads the component itself, to show that OK carried the dialog's list over to it.
        EXPECT_THAT(manager->GetPropValue("Gestures"), HasSubstr("Name = 'Untitled1'"));

        const auto button = Place("TButton", QPoint(40, 40));
        ASSERT_TRUE(button);
        InspectorPage(0);
        // The manager is assigned first, since the custom gestures offered under Touch.Gestures
        // are its own.
        Enter("Touch.GestureManager", "GestureManager1");
        EXPECT_EQ(button->GetPropValue("Touch.GestureManager"), "GestureManager1");
        ClickRowCheckBox("Touch.Gestures.Custom.Untitled");
        // The same -1 must come back after the project is reopened and in the output of the built
        // program.
        EXPECT_THAT(button->GetPropValue("Touch.Gestures"), HasSubstr("GestureID = -1"));
        Menu("FileSaveItem");
    });
    // The stored points fit a stroke moved to 0,0 and scaled to a width of 100: steps of 10 in 280
    // pixels give 3.57 and 7.14, kept as 4 and 7.
    EXPECT_THAT(Read("Touch/Unit1.sfm"), testing::AllOf(HasSubstr("object GestureManager1: TGestureManager"),
                                                        HasSubstr("'0,0 4,0 7,0"), HasSubstr("Touch.GestureManager = GestureManager1")));

    // The program draws the line on the button with the right mouse button, as a user would.
    Write("Touch/Strokes.pas", R"(unit Strokes;

interface

uses
  Controls;

procedure DrawLine(Control: TControl);

implementation

uses
  TesselQt;

type
  TControlAccess = class(TControl);

procedure Send(Control: TControl; Kind, X, Y: Integer);
var
  Event: TTqEvent;
begin
  Event := Default(TTqEvent);
  Event.Kind := Kind;
  Event.Button := TQ_BUTTON_RIGHT;
  Event.Shift := TQ_RIGHT;
  Event.X := X;
  Event.Y := Y;
  Event.Result := 1;
  TControlAccess(Control).HandleEvent(Event);
end;

procedure DrawLine(Control: TControl);
var
  X: Integer;
begin
  Send(Control, TQ_EV_MOUSEDOWN, 10, 10);
  X := 20;
  while X <= 300 do
  begin
    Send(Control, TQ_EV_MOUSEMOVE, X, 10 + X div 100);
    Inc(X, 10);
  end;
  Send(Control, TQ_EV_MOUSEUP, 300, 13);
end;

end.
)");
    // Opens the project saved by the first run, with Strokes.pas now beside it for the build. That
    // unit's stroke goes from 10,10 to 300,13, so it starts elsewhere and is 290 pixels wide, not
    // 280: recognition cannot rest on equal pixels.
    Run({"-NS", Path("Touch/Project1.sproj")}, [&] {
        ExpectFileDialog({Path("Touch/Unit1.pas")});
        Menu("FileOpenItem");
        const auto designer = ShowDesign();
        const auto button = designer->FindComponent("Button1");
        ASSERT_TRUE(button);
        EXPECT_THAT(button->GetPropValue("Touch.Gestures"), HasSubstr("GestureID = -1"));
        EXPECT_EQ(button->GetPropValue("Touch.GestureManager"), "GestureManager1");
        // Five pixels inside the button, which was placed at 40,40.
        ClickForm(QPoint(45, 45));
        WaitFor([&] { return Inspector().GetActiveComponentName() == "Button1"; });
        DoubleClickEvent("OnGesture");
        // Typing goes to whatever has the focus, so the handler's text must wait until the code
        // page has replaced the designer.
        WaitFor([] { return FromQt(Get<QTabBar>("ViewBar").tabText(Get<QTabBar>("ViewBar").currentIndex())) == "Code"; });
        Type("Writeln('gesture ', EventInfo.GestureID);");

        Project().ShowEditor(true);
        TypeBefore("Unit1 in", "Strokes,\n  ");
        // The stroke is sent before the message loop starts, and Terminate is already called when
        // Run is reached, so the program ends by itself and its output can be read.
        TypeBefore("Application.Run;", "DrawLine(Form1.Button1);\n  Application.Terminate;\n  ");
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_THAT(Output(), HasSubstr("gesture -1"));
        ExpectMessage("Save changes", "NoButton");
    });
}

// A gesture file from elsewhere may hold a gesture without points: it can be imported, but there is nothing to
// play. A recorded one is recognised by the tester, which says how closely.
TEST_F(GesturesJourney, TheTesterRecognisesARecordedGestureAndAnImportedOneWithoutPointsDoesNotPlay) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto manager = Place("TGestureManager", QPoint(240, 40));
        ASSERT_TRUE(manager);
        // Only the name is set, so the file holds a gesture with an empty list of points.
        WriteFile(Path("empty.sgf"), tamsel::GestureLibrary().WriteGestureFile({design::TGesture{.Name = "Empty"}}));

        ExpectDialog("Custom Gestures - GestureManager1", [&](QWidget& dialog) {
            auto& list = *FindComponent<QTreeWidget>(&dialog, "ListView1");
            ExpectFileDialog({Path("empty.sgf")});
            ExpectDialog("Import Custom Gesture", [&](QWidget& editor) {
                auto* simulate = FindComponent<QAction>(&editor, "SimulateGestureCmd");
                ASSERT_TRUE(simulate);
                EXPECT_FALSE(simulate->isEnabled());
                // QAction ignores a trigger while it is disabled; the editor must still be enabled
                // once pending events have run.
                simulate->trigger();
                Settle();
                EXPECT_TRUE(editor.isEnabled());
                // Too few points to keep.
                EXPECT_FALSE(FindComponent<QAction>(&editor, "CommitChangesCmd")->isEnabled());
                Click("CancelButton");
            });
            Click("ImportButton");
            // Cancel in the import editor must leave the list as it was, so the gesture created
            // next is the only one.
            EXPECT_EQ(list.topLevelItemCount(), 0);

            ExpectDialog("Custom Gesture Designer", [&](QWidget& editor) {
                DrawLine(editor);
                ExpectDialog("Gesture Conflicts", [](QWidget&) { Click("ContinueButton"); });
                Click("OKButton");
            });
            Click("CreateButton");
            ASSERT_EQ(list.topLevelItemCount(), 1);
            Click("OKButton");
        });
        ChooseFromLocalMenu(Where(manager), "ComponentVerb0");
        WaitForDialogs();

        ASSERT_TRUE(Place("TButton", QPoint(40, 40)));
        Enter("Touch.GestureManager", "GestureManager1");
        GoTo("Touch.Gestures");
        Press("Ctrl+Return");
        // The selector is not handled through ExpectDialog: it stays open beside the Object
        // Inspector while the test works with both.
        WaitFor([] { return FromQt(FrontWindow().windowTitle()) == "Select Gestures - Button1"; });
        auto& selector = FrontWindow();
        auto& gestures = *FindComponent<QTreeWidget>(&selector, "ListView1");
        // The gesture is not a top-level row here, and without the recursive flag findItems looks
        // at top-level rows only.
        const auto found = gestures.findItems("Untitled", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        // The item's rectangle is relative to the viewport, so the row must be scrolled into view
        // before it can be clicked.
        gestures.scrollToItem(found.front());
        QTest::mouseClick(gestures.viewport(), Qt::LeftButton, {}, gestures.visualItemRect(found.front()).center());
        Settle();
        // The selected gesture is what the Object Inspector shows.
        WaitFor([] { return Inspector().PropList().SetSelectedPropertyPath("GestureID"); });
        EXPECT_TRUE(Inspector().PropList().SetSelectedPropertyPath("Action"));

        // The result is copied out because the label belongs to the dialog, which is closed before
        // the check. If the label is not found, the handler returns early and the empty text fails
        // the match.
        std::string said;
        ExpectDialog("Test Gesture", [&](QWidget& tester) {
            DrawLine(tester, "GesturePreview1");
            auto* result = FindComponent<QLabel>(&tester, "ResultPanel");
            ASSERT_TRUE(result);
            said = FromQt(result->text());
            Click("CloseButton");
        });
        QTest::mouseDClick(gestures.viewport(), Qt::LeftButton, {}, gestures.visualItemRect(found.front()).center());
        WaitForDialogs();
        EXPECT_THAT(said, testing::MatchesRegex("Gesture recognized \\([0-9]+%\\)"));
        selector.close();
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
