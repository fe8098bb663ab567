/*
 * Tests the window that evaluates an expression and gives a variable a new value. EvaluateModify
 * opens the window or returns the one already open, and DoEvaluate(true) evaluates first and then
 * modifies with the text in the NewValue box. The fake thread answers at once, later through
 * Complete, or as busy until Free, and the tests change the frame or the process state between
 * question and answer. What reached the debugger is read back from Thread().Values, where a
 * successful Modify leaves its text.
 */
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include "tavrin/debugger/views/EvalMod.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/views/StoppedDebugger.h"
#include "ui/Actions.h"
#include "ui/Application.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

// The window is shared between calls of EvaluateModify, so the destructor closes it for the next
// test. Its body runs before the base fixture is torn down, while the debugger still exists.
struct Evaluate : TStoppedTest {
    Evaluate() { Debugger->StartStopped(); }
    ~Evaluate() override { DoneEvalMod(); }
};

TEST_F(Evaluate, ModifiesAVariableAndTellsTheOtherViews) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1", .CanModify = true};
    int memoryChanges = 0;
    TObject listener;
    DebugMgr->EvProcessMemoryChanged.Add(&listener, [&] { ++memoryChanges; });
    TEvalDialog& window = EvaluateModify("i");
    EXPECT_EQ(window.ResultText(), "1");
    // Asking again while the window is open gives the same window and leaves its expression and
    // result alone.
    EXPECT_EQ(&EvaluateModify(""), &window);

    auto* newValue = window.findChild<QComboBox*>("NewValue");
    ASSERT_TRUE(newValue && newValue->isEnabled());
    newValue->setEditText("7");
    // The fake's Modify writes to the expression evaluated last, so the evaluation of "i" has to
    // come before it for "7" to land there.
    window.DoEvaluate(true);
    EXPECT_EQ(Thread().Values["i"].Text, "7");
    EXPECT_EQ(window.ResultText(), "7");
    EXPECT_EQ(memoryChanges, 1);
}

TEST_F(Evaluate, EvaluatesTextDroppedOnTheExpression) {
    Thread().Values["Count"] = {.Result = TOTAEvaluateResult::Ok, .Text = "3"};
    TEvalDialog& window = EvaluateModify("");
    QMimeData data;
    // The space and the line break must be stripped before evaluating: the fake looks expressions
    // up by their exact text, and " Count\n" would give "unknown".
    data.setText(" Count\n");
    QLineEdit* edit = window.findChild<QComboBox*>("Expression")->lineEdit();
    // The drop is sent to the combo box's inner line edit, and an enter event goes before it, as
    // in a real drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(edit, &drop);
    EXPECT_EQ(window.ResultText(), "3");
}

TEST_F(Evaluate, AModifyAskedDuringADeferredEvaluationFollowsItsResult) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Deferred};
    TEvalDialog& window = EvaluateModify("");
    window.SetExpression("i");
    window.findChild<QComboBox*>("NewValue")->setEditText("5");
    window.DoEvaluate(true);
    // The evaluation is still unanswered, so the new value cannot have been given yet.
    ASSERT_TRUE(window.RequestPending());
    window.setVisible(false);
    EXPECT_TRUE(window.isVisible()) << "it must live until the debugger answers";

    // Complete tells the notifiers but leaves the map as it is, so "i" stays Deferred there until
    // Modify writes "5" over it.
    Thread().Complete("i", {.Result = TOTAEvaluateResult::Ok, .Text = "1", .CanModify = true});
    EXPECT_FALSE(window.RequestPending());
    // The new value is given from the event loop after the answer, not inside Complete, hence the
    // wait.
    ASSERT_TRUE(WaitUntil([&] { return Thread().Values["i"].Text == "5"; }));
}

// A new value asked with an evaluation still on its way is given only where that value was read: another frame
// chosen, or the program run on, before the answer came, leaves the variable as it was.
TEST_F(Evaluate, AModifyAskedDuringADeferredEvaluationIsGivenUpWhereTheFrameChanges) {
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "run on" : "another frame");
        // Set again for each round. This entry doubles as the marker checked below: a Modify would
        // replace Deferred with Ok.
        Thread().Values["i"] = {.Result = TOTAEvaluateResult::Deferred};
        TEvalDialog& window = EvaluateModify("");
        window.SetExpression("i");
        window.findChild<QComboBox*>("NewValue")->setEditText("5");
        window.DoEvaluate(true);
        ASSERT_TRUE(window.RequestPending());
        if (run)
            Debugger->SetState(TOTAProcessState::Running);
        else
            DebugMgr->EvProcessMemoryChanged.Send(false);
        // The answer arrives after the change. It is still shown as the result, but the modify
        // that was waiting for it is dropped.
        Thread().Complete("i", {.Result = TOTAEvaluateResult::Ok, .Text = "1", .CanModify = true});
        EXPECT_FALSE(window.RequestPending());
        // A modify wrongly left in the queue would run here, before the checks.
        QApplication::processEvents();
        EXPECT_EQ(Thread().Values["i"].Result, TOTAEvaluateResult::Deferred) << "no new value was given";
        EXPECT_EQ(window.ResultText(), "1");
        EXPECT_EQ(window.findChild<QComboBox*>("NewValue")->currentText(), "5") << "the new value is kept";
        if (run)
            Debugger->SetState(TOTAProcessState::Stopped);
    }
}

// The answer came, and the new value waits for its turn to be given, when another frame is chosen: the value is not
// given, and the window takes the user's input again with the new value still in its box.
TEST_F(Evaluate, AModifyGivenUpOnceItsEvaluationHasBeenAnsweredLeavesTheWindowOpenToInput) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Deferred};
    TEvalDialog& window = EvaluateModify("");
    window.SetExpression("i");
    auto* newValue = window.findChild<QComboBox*>("NewValue");
    newValue->setEditText("5");
    window.DoEvaluate(true);
    ASSERT_TRUE(window.RequestPending());
    Thread().Complete("i", {.Result = TOTAEvaluateResult::Ok, .Text = "1", .CanModify = true});
    // The order matters: the answer has been taken and the modify is queued, but no events have
    // run since. Processing events before this line would give the value before the frame changes.
    DebugMgr->EvProcessMemoryChanged.Send(false);
    QApplication::processEvents();
    EXPECT_EQ(Thread().Values["i"].Result, TOTAEvaluateResult::Deferred) << "no new value was given";
    EXPECT_EQ(window.ResultText(), "1");
    // Giving up the modify must also end the waiting state, or the window would stay closed to
    // input with no answer left to come.
    EXPECT_TRUE(window.Ready());
    EXPECT_TRUE(newValue->isEnabled());
    EXPECT_EQ(newValue->currentText(), "5");
}

// A new value given while the thread is busy, as once a step has been asked with the stop still showing, is given once
// it is free, where the program still stands, and given up where the program was run on meanwhile.
TEST_F(Evaluate, AModifyAnsweredBusyIsGivenOnceTheThreadIsFreeUnlessTheProgramRanOn) {
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "run on" : "still stopped");
        // Restored in each round, because the first one ends with "5" in the map.
        Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1", .CanModify = true};
        TEvalDialog& window = EvaluateModify("i");
        auto* newValue = window.findChild<QComboBox*>("NewValue");
        newValue->setEditText("5");
        // Set after the window has evaluated "i". The fake's Evaluate ignores Busy; Modify and
        // WhenEvaluatorFree heed it.
        Thread().Busy = true;
        window.DoModify();
        EXPECT_FALSE(newValue->isEnabled()) << "greyed while it waits";
        if (run)
            Debugger->SetState(TOTAProcessState::Running);
        // Runs the callbacks left with WhenEvaluatorFree. The check follows without an event loop
        // in between, so the value has to be given during this call.
        Thread().Free();
        EXPECT_EQ(Thread().Values["i"].Text, run ? "1" : "5");
        if (run) {
            Debugger->SetState(TOTAProcessState::Stopped);
            EXPECT_EQ(newValue->currentText(), "5") << "the new value is kept";
        }
        // Closes the window so that the second round opens a fresh one.
        DoneEvalMod();
    }
}

// The debugger tells once the names that such an answer waited for have been read.
TEST_F(Evaluate, AnAnswerThatAsksToBeEvaluatedAgainIsOnceTheNamesAreReadAndNoOtherIs) {
    // Both this answer and "unknown identifier" below are errors, so it is the text alone that
    // tells the window which of them is worth asking again.
    const TOTAEvaluation later{.Result = TOTAEvaluateResult::Error,
                               .Text =
                                   "Edit1.Text: the declarations of TEdit are still being read; evaluate it again "
                                   "in a moment"};
    Thread().Values["Edit1.Text"] = later;
    Thread().Values["Missing"] = {.Result = TOTAEvaluateResult::Error, .Text = "unknown identifier"};
    const Ref<IOTAThread> thread = Debugger->Process->Thread;
    TEvalDialog& window = EvaluateModify("Missing");
    DebugMgr->EvDeclaredSpellingChanged.Send();
    EXPECT_EQ(Thread().Evaluated.size(), 1u) << "an answer that asks nothing is not evaluated again";

    // The count of 3 below is made up of "Missing" at opening, "Edit1.Text" asked here, and
    // "Edit1.Text" once more after the first event. The second event adds nothing, as the answer
    // then is a value.
    window.SetExpression("Edit1.Text");
    window.DoEvaluate(false);
    EXPECT_EQ(window.ResultText(), later.Text);
    Thread().Values["Edit1.Text"] = {.Result = TOTAEvaluateResult::Ok, .Text = "'typed here'"};
    DebugMgr->EvDeclaredSpellingChanged.Send();
    EXPECT_EQ(window.ResultText(), "'typed here'");
    DebugMgr->EvDeclaredSpellingChanged.Send();
    EXPECT_EQ(Thread().Evaluated.size(), 3u) << "an answer is evaluated again once";

    // Told while the answer was on its way, the window evaluates again once it has come.
    Thread().Values["Edit1.Text"] = {.Result = TOTAEvaluateResult::Deferred};
    window.DoEvaluate(false);
    ASSERT_TRUE(window.RequestPending());
    DebugMgr->EvDeclaredSpellingChanged.Send();
    // The map now holds the answer for the next evaluation, while Complete delivers the old one to
    // the evaluation still pending. The value can therefore appear only if the window asks again.
    Thread().Values["Edit1.Text"] = {.Result = TOTAEvaluateResult::Ok, .Text = "'typed here'"};
    Thread().Complete("Edit1.Text", later);
    EXPECT_TRUE(WaitUntil([&] { return window.ResultText() == "'typed here'"; }));
}

TEST_F(Evaluate, OffersHelpOnlyWhenAViewerListens) {
    TEvalDialog& window = EvaluateModify("i");
    for (const bool listening : {false, true}) {
        const auto viewer = listening ? Application().HelpRequested.Add([](int) {}) : 0;
        // Visibility is worked out when the actions are updated, so adding or removing a listener
        // shows only after this call.
        UpdateVisibleActions();
        EXPECT_EQ(FindComponent<QAction>(&window, "HelpAction")->isVisible(), listening);
        if (listening)
            Application().HelpRequested.Remove(viewer);
    }
}

TEST_F(Evaluate, AWindowWhoseThreadEndedCanStillBeClosed) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1"};
    TEvalDialog& window = EvaluateModify("i");
    // Stands for the end of the thread. With no request pending, hiding the window is not refused
    // as it is during a deferred evaluation.
    window.SetThread(nullptr);
    EXPECT_TRUE(window.windowTitle().endsWith("<Thread terminated>"));
    window.setVisible(false);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Evaluate, AFailedModifyShowsTheErrorAndChangesNothingElse) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1", .CanModify = true};
    // ModifyResult replaces what the fake's Modify returns, so the window sees a refusal even
    // though "i" can be modified.
    Thread().ModifyResult = TOTAEvaluation{.Result = TOTAEvaluateResult::Error, .Text = "Cannot assign"};
    int memoryChanges = 0;
    TObject listener;
    DebugMgr->EvProcessMemoryChanged.Add(&listener, [&] { ++memoryChanges; });
    TEvalDialog& window = EvaluateModify("i");
    window.findChild<QComboBox*>("NewValue")->setEditText("x");
    window.DoEvaluate(true);
    EXPECT_EQ(window.ResultText(), "Cannot assign");
    // The other views are told of a change in memory only after a modify that succeeded.
    EXPECT_EQ(memoryChanges, 0);
}

// Enter in the new value's box presses Modify, which does nothing while the program runs or the box is empty.
TEST_F(Evaluate, EnterInTheNewValueDoesNothingWhereModifyIsDisabled) {
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "no new value");
        Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1", .CanModify = true};
        TEvalDialog& window = EvaluateModify("i");
        // A widget has the focus only in the active window, so the window is activated before the
        // box is focused.
        QApplication::setActiveWindow(window.window());
        auto* newValue = window.findChild<QComboBox*>("NewValue");
        newValue->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(newValue->hasFocus());
        newValue->setEditText(running ? "7" : "");
        // Changed behind the window's back so that either action leaves a trace: evaluating again
        // would show "2", and modifying would replace "2" in the map.
        Thread().Values["i"].Text = "2";
        if (running)
            Debugger->SetState(TOTAProcessState::Running);
        FindComponent<QAction>(&window, "DefaultAction")->trigger();
        EXPECT_EQ(window.ResultText(), "1");
        EXPECT_EQ(Thread().Values["i"].Text, "2");
        if (running)
            Debugger->SetState(TOTAProcessState::Stopped);
    }
}

}  // namespace
}  // namespace tavrin
