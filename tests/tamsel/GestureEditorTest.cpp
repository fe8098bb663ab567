/*
 * Drives the gesture editor and the gesture tester as a user would, through their actions, strokes
 * and name field, and checks what the forms then show and hold. The tests build on GestureEditors,
 * whose SetUp installs the design library before a form is made. The editor's mode ties the steps
 * together: Record leads from Recording to Editing, and the test command switches between Editing
 * and Testing. Where OK leads to a question, the answer is queued before EndModal, because the
 * checks right after that call count on its having been given.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ui/Actions.h"
#include "ui/QtText.h"
#include "tamsel/GestureConflicts.h"
#include "tamsel/GestureEditor.h"
#include "tamsel/GestureTester.h"
#include "tamsel/GestureWidgets.h"
#include "tests/tamsel/Fixture.h"

namespace tamsel {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Options, tolerances and action keep the defaults of TGestureItem. Without points the result is a
// gesture that has nothing to play.
TGestureItem NewGesture(int id, std::string name, TGesturePoints points = {}) {
    TGestureItem gesture;
    gesture.Id = id;
    gesture.Name = std::move(name);
    gesture.Points = std::move(points);
    return gesture;
}

TEST_F(GestureEditors, ARecordedLineWarnsOfItsConflictsAndOKAsksToContinue) {
    TGestureEditorForm editor;
    editor.SetMode(TGestureEditorForm::TMode::Recording);
    editor.SetGesture(NewGesture(-1, "Untitled"));
    editor.show();
    auto* record = editor.Action("RecordGestureCmd");
    // Update is called by hand so that the checked and enabled states read below are current,
    // whenever the application would have refreshed them.
    record->Update();
    EXPECT_TRUE(record->isChecked());
    EXPECT_FALSE(record->isEnabled());  // nothing recorded yet
    EXPECT_FALSE(editor.StandardButton(Ok)->isEnabled());

    // Stroke turns the two corners into 11 points, 30 pixels apart, from X 20 to X 320. The editor
    // keeps the path from 0 to 100, so neither the place nor the size of the drawing survives.
    editor.Record(Stroke({{20, 100}, {320, 100}}));
    EXPECT_EQ(editor.Mode(), TGestureEditorForm::TMode::Editing);
    ASSERT_GE(editor.Gesture().Points.size(), 3u);
    EXPECT_EQ(editor.Gesture().Points.front().X, 0);  // normalised by the run time
    EXPECT_EQ(editor.Gesture().Points.back().X, 100);
    EXPECT_TRUE(editor.StandardButton(Ok)->isEnabled());

    // A line to the right is the standard gesture Right.
    const auto& conflicts = editor.Conflicts();
    ASSERT_FALSE(conflicts.empty());
    EXPECT_TRUE(std::ranges::any_of(conflicts, [](const TGestureConflict& c) { return c.Gesture.Name == "Right"; }));
    auto* balloon = editor.findChild<QLabel*>("BalloonHint1");
    ASSERT_TRUE(balloon);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_THAT(FromQt(balloon->text()), HasSubstr(ConflictWarningText(conflicts.size())));
    auto* icon = balloon->findChild<QLabel*>("BalloonIcon");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isVisibleTo(balloon));
    // The icons are compared as images because QPixmap has no comparison of its own. Both sides
    // come from the action's icon at 16 by 16, so a different size on either side would fail here.
    EXPECT_EQ(icon->pixmap().toImage(),
              editor.Action("ShowConflictsCmd")->icon().pixmap(16, 16).toImage());
    EXPECT_TRUE(editor.Action("ShowConflictsCmd")->isEnabled());

    // Declared outside the handler, which fills it by reference: the dialog and its list are not
    // there to be read once EndModal has returned.
    std::string rightLikeness;
    OnNextDialog([&](QWidget& dialog) {
        auto& form = dynamic_cast<TGestureConflictsForm&>(dialog);
        EXPECT_FALSE(form.findChild<QPushButton*>("CloseButton")->isVisible());
        // The gestures are children of group rows such as "Standard Gestures", so a search without
        // MatchRecursive would look at the groups alone.
        const auto found = form.List()->findItems("Right", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.front()->parent()->text(0), "Standard Gestures");
        rightLikeness = FromQt(found.front()->text(1));
        ClickButton(dialog, "CancelButton");
    });
    editor.EndModal(Ok);
    EXPECT_TRUE(editor.isVisible());  // Cancel keeps the editor open
    EXPECT_THAT(rightLikeness, testing::EndsWith("%"));

    // The refused OK changed nothing in the gesture, so the second one meets the same conflicts
    // and needs an answer of its own.
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "ContinueButton"); });
    editor.EndModal(Ok);
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(GestureEditors, ANameOfAnotherGestureBlocksOKButTheGesturesOwnDoesNot) {
    TGestureEditorForm editor;
    // The list holds the edited gesture as well, under the same identifier -1. The check for a
    // taken name has to pass over that entry, or typing Swipe back in would be refused just like
    // Other.
    editor.SetGestureList({NewGesture(-1, "Swipe"), NewGesture(-2, "Other")});
    editor.SetGesture(NewGesture(-1, "Swipe", {{0, 0}, {100, 100}, {0, 100}, {100, 0}}));
    editor.show();
    auto* name = editor.findChild<QLineEdit*>("NameEdit");
    name->selectAll();
    // The keys replace the selected text. Without selectAll they would be inserted into "Swipe"
    // instead.
    QTest::keyClicks(name, "Other");
    // The gesture takes a name as it is typed, even one already in use; it is OK that refuses it.
    EXPECT_EQ(editor.Gesture().Name, "Other");
    std::string message;
    AnswerNextMessage("CloseButton", &message);
    editor.EndModal(Ok);
    EXPECT_EQ(message, "A gesture named Other already exists.");
    EXPECT_TRUE(editor.isVisible());

    name->selectAll();
    QTest::keyClicks(name, "Swipe");
    // Whether this crossing path resembles some other gesture is not the point here, so the
    // conflicts dialog gets an answer just when it is going to appear.
    if (editor.GestureConflictsExist())
        OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "ContinueButton"); });
    editor.EndModal(Ok);
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(GestureEditors, SimulationPlaysAGesturesPathAndDoesNothingWithoutPoints) {
    TGestureEditorForm imported;
    imported.SetGesture(NewGesture(-1, "Empty"));
    imported.show();
    // With no points the command reports false and must leave the form enabled, since no playback
    // would follow to enable it again.
    EXPECT_FALSE(imported.Action("SimulateGestureCmd")->Execute());
    EXPECT_FALSE(imported.Simulating());
    EXPECT_TRUE(imported.isEnabled());

    TGestureEditorForm editor;
    editor.SetGesture(NewGesture(-1, "Vee", {{0, 0}, {50, 100}, {100, 0}}));
    editor.show();
    ASSERT_TRUE(editor.Action("SimulateGestureCmd")->Execute());
    EXPECT_TRUE(editor.Simulating());
    EXPECT_FALSE(editor.isEnabled());
    // The form is disabled while the path plays. Waiting for the end of the playback shows that it
    // comes back by itself.
    EXPECT_TRUE(WaitUntil([&] { return !editor.Simulating(); }));
    EXPECT_TRUE(editor.isEnabled());
}

TEST_F(GestureEditors, PointCommandsMoveSnapInsertAndDeleteTheCurrentPoint) {
    TGestureEditorForm editor;
    editor.SetGesture(NewGesture(-1, "Zed", {{0, 0}, {100, 0}, {0, 100}, {100, 100}}));
    editor.show();
    editor.SetCurrentPoint(1);
    const auto before = editor.Gesture().Points[1];
    editor.Action("MoveDownCmd")->Execute();
    // Y grows downwards, so a move down adds one unit.
    EXPECT_EQ(editor.Gesture().Points[1].Y, before.Y + 1);
    editor.Action("SnapDownCmd")->Execute();
    EXPECT_EQ(editor.Gesture().Points[1].Y % 5, 0);
    const size_t count = editor.Gesture().Points.size();
    editor.Action("InsertPointCmd")->Execute();
    EXPECT_EQ(editor.Gesture().Points.size(), count + 1);
    // The index stays 1 after the insertion, so the deletion that follows works at the same place
    // and brings the count back.
    EXPECT_EQ(editor.CurrentPoint(), 1);
    editor.Action("DeletePointCmd")->Execute();
    EXPECT_EQ(editor.Gesture().Points.size(), count);

    for (int i = 0; i < 20; ++i)
        editor.Action("ZoomInCmd")->Execute();
    // Twenty steps must end exactly at the limit of 4, where the action is disabled. The grid size
    // of 1400 is 350 for each unit of zoom, and the paint box is 400 wider than that.
    EXPECT_DOUBLE_EQ(editor.ZoomFactor(), 4.0);
    EXPECT_EQ(editor.GridSize(), 1400);
    EXPECT_EQ(editor.findChild<QWidget*>("GesturePaintBox")->width(), 1800);
    editor.Action("ZoomInCmd")->Update();
    EXPECT_FALSE(editor.Action("ZoomInCmd")->isEnabled());
}

TEST_F(GestureEditors, TheEditorsTestAndTheTesterSayWhetherAndHowCloselyTheyRecognised) {
    const TGestureItem vee = NewGesture(-1, "Vee", {{0, 0}, {50, 100}, {100, 0}});
    TGestureTestForm tester;
    tester.SetGesture(vee);
    tester.show();
    // These corners are the vee doubled and moved by 10: (50, 100) becomes (2 * 50 + 10, 2 * 100 +
    // 10) = (110, 210). Recognition must depend on neither size nor place.
    tester.Test(Stroke({{10, 10}, {110, 210}, {210, 10}}));
    EXPECT_TRUE(tester.Result()->isVisible());
    EXPECT_THAT(FromQt(tester.Result()->text()), StartsWith("Gesture recognized ("));
    EXPECT_THAT(FromQt(tester.Result()->text()), testing::EndsWith("%)"));
    tester.Test(Stroke({{10, 10}, {210, 10}}));
    EXPECT_EQ(FromQt(tester.Result()->text()), "Gesture not recognized");
    // The result hides by itself after a while, so the test waits for that rather than checking at
    // once.
    EXPECT_TRUE(WaitUntil([&] { return !tester.Result()->isVisible(); }));

    TGestureEditorForm editor;
    editor.SetGesture(vee);
    editor.show();
    auto* preview = editor.findChild<TGesturePad*>("GesturePreview1");
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->Animating());
    editor.Action("TestGestureCmd")->Execute();
    ASSERT_EQ(editor.Mode(), TGestureEditorForm::TMode::Testing);
    // The page shows how the gesture is drawn, and holds still while it shows a result.
    EXPECT_TRUE(preview->Animating());
    // The preview has to get past 0.2 first. Only then does the later check for less than 0.2
    // prove that the animation started over rather than going on from where it stopped.
    EXPECT_TRUE(WaitUntil([&] { return preview->AnimationProgress() > 0.2; }));
    editor.Test(Stroke({{10, 10}, {110, 210}, {210, 10}}));
    auto* result = editor.findChild<QLabel*>("TestResultPanel");
    EXPECT_THAT(FromQt(result->text()), StartsWith("Gesture recognized"));
    EXPECT_FALSE(preview->Animating());
    EXPECT_TRUE(WaitUntil([&] { return !result->isVisible(); }));
    EXPECT_TRUE(preview->Animating());
    EXPECT_LT(preview->AnimationProgress(), 0.2);
    // The same command leaves the test mode again, and the preview then stands at its beginning
    // instead of at the frame it had reached.
    editor.Action("TestGestureCmd")->Execute();
    EXPECT_EQ(editor.Mode(), TGestureEditorForm::TMode::Editing);
    EXPECT_FALSE(preview->Animating());
    EXPECT_EQ(preview->AnimationProgress(), 0.0);
}

}  // namespace
}  // namespace tamsel
