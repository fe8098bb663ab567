/*
 * Tests the tooltip that shows an expression's value and the evaluator that supplies it, against a
 * fake thread stopped in the debugger. A test puts answers into Thread().Values, asks the
 * evaluator from CurrentTipEvaluator() or opens a tip with ShowEvalToolTip, then sends a key, an
 * event or a new process state and looks at what is left. Deferred answers are delivered by hand
 * with Thread().Complete, which reaches the evaluator through the notifier it keeps on the thread
 * while it waits.
 */
#include <QScreen>
#include <QTest>

#include "base/Format.h"
#include "controls/VirtualTree.h"
#include "tavrin/debugger/views/ExpandableEvalTree.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor/control/ControlDebugger.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/views/StoppedDebugger.h"

namespace tavrin {
namespace {

struct EvalTip : TStoppedTest {
    // StartStopped comes first because it creates the process, and Thread() dereferences that
    // process.
    EvalTip() {
        Debugger->StartStopped();
        InitHighlightMgr();
        Control.resize(400, 200);
        Control.show();
    }
    ~EvalTip() override { DoneEvalToolTips(); }

    // Reads column 1, the value, of the first top row. The result is empty when no visible tip is
    // found, so a closed tip compares unequal to an expected value instead of crashing.
    static std::string Shown() {
        auto* tree = QApplication::topLevelWidgets().isEmpty() ? nullptr : FindTree();
        return tree ? tree->OnGetText(*tree->Child(nullptr, 0), 1) : "";
    }
    // A hidden tip window is passed over, so this gives null once the tip is closed. Tests that
    // dereference the result assert EvalToolTipShowing() first.
    static TVirtualTree* FindTree() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "ExpandableEvalView" && window->isVisible())
                return window->findChild<TVirtualTree*>("TooltipTree");
        return nullptr;
    }

    TEditControl Control;
};

TEST_F(EvalTip, ShowsTheValueUntilAKeyIsPressed) {
    Thread().Values["P"] = {.Result = TOTAEvaluateResult::Ok, .Text = "(1, 2)", .TypeName = "TPoint"};
    const Ref<ITipEvaluator> evaluator = CurrentTipEvaluator();
    ASSERT_TRUE(evaluator);
    const TTipValue value = evaluator->Evaluate("P", "R", "/a.pas", 3);
    ASSERT_EQ(value.Result, TTipValue::TResult::Ok);

    ShowEvalToolTip("P", value.Text, QRect(Control.mapToGlobal(QPoint(10, 10)), QSize(20, 14)),
                    Control.mapToGlobal(QPoint(10, 27)), Control);
    ASSERT_TRUE(EvalToolTipShowing());
    EXPECT_EQ(Shown(), "(1, 2)");
    QTest::keyPress(&Control, Qt::Key_Shift);
    EXPECT_TRUE(EvalToolTipShowing()) << "Shift switches between raw and visualized values";
    QTest::keyRelease(&Control, Qt::Key_Shift);
    QTest::keyPress(&Control, Qt::Key_A);
    EXPECT_FALSE(EvalToolTipShowing());
}

TEST_F(EvalTip, ALongValueWrapsInsideTheScreenFromWhereTheMouseIs) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::string value = "(";
    // The value grows to about a thousand characters, from "FField0: 0; " to "FField59: 59000; ",
    // which must not fit on one line in the rest of the screen's width.
    for (int field = 0; field < 60; ++field)
        value += Format("FField%d: %d; ", field, field * 1000);
    value += "FLast: 'end')";
    // Starting a third of the way across leaves two thirds of the width for the text, and starting
    // near the top leaves height for the wrapped lines.
    const QPoint at(screen.left() + screen.width() / 3, screen.top() + 40);
    ShowEvalToolTip("ValueEdit", value, QRect(at - QPoint(0, 17), QSize(60, 14)), at, Control);
    ASSERT_TRUE(EvalToolTipShowing());
    TVirtualTree& tree = *FindTree();
    const QRect window = tree.window()->geometry();
    // It starts where the mouse points and ends at the screen's edge: the value runs on below.
    EXPECT_EQ(window.left(), at.x());
    EXPECT_LE(window.right(), screen.right());
    // Together with the check above, the right edge may be the screen's last column or the one
    // before it, and nothing else.
    EXPECT_GE(window.right(), screen.right() - 1);
    EXPECT_GT(window.height(), 3 * tree.fontMetrics().height());
    EXPECT_LE(window.bottom(), screen.bottom());
    // Wrapping is a matter of painting: the row still returns the text without line breaks in it.
    EXPECT_EQ(Shown(), value);

    // A short one keeps one line.
    CloseEvalToolTips();
    // Lets events posted by the closing run before the next tip opens, as FindTree takes the first
    // visible tip it meets.
    QApplication::processEvents();
    ShowEvalToolTip("I", "1", QRect(at - QPoint(0, 17), QSize(10, 14)), at, Control);
    ASSERT_TRUE(EvalToolTipShowing());
    EXPECT_LT(FindTree()->window()->height(), 2 * FindTree()->fontMetrics().height() + 8);
}

TEST_F(EvalTip, AChangeOfTheProcessClosesIt) {
    ShowEvalToolTip("I", "1", QRect(0, 0, 10, 10), QPoint(0, 12), Control);
    ASSERT_TRUE(EvalToolTipShowing());
    // SetState stores the state before it tells the manager, so whoever hears of the change
    // already finds the process running.
    Debugger->SetState(TOTAProcessState::Running);
    EXPECT_FALSE(EvalToolTipShowing());
    EXPECT_FALSE(CurrentTipEvaluator()) << "a running process has no values to show";
}

TEST_F(EvalTip, ADeferredValueArrivesThroughTheEvaluator) {
    Thread().Values["S"] = {.Result = TOTAEvaluateResult::Deferred};
    const Ref<ITipEvaluator> evaluator = CurrentTipEvaluator();
    std::string arrived;
    TObject listener;
    // The handler is registered under the listener object, which is also what Remove takes to drop
    // it.
    evaluator->EvEvaluateComplete.Add(&listener, [&](const TTipValue& value) { arrived = value.Text; });
    EXPECT_EQ(evaluator->Evaluate("S", "", "", -1).Result, TTipValue::TResult::Deferred);
    Thread().Complete("S", {.Result = TOTAEvaluateResult::Ok, .Text = "'abc'"});
    EXPECT_EQ(arrived, "'abc'");
    // The evaluator must take its notifier off the thread once answered, or it would hear later
    // answers too.
    EXPECT_TRUE(Thread().Notifiers.Empty());
}

TEST_F(EvalTip, ADeferredValueReachesAnAskerThatHoldsTheEvaluatorWeakly) {
    // As the editor's hints do: they keep no evaluator alive while they wait.
    Thread().Values["S"] = {.Result = TOTAEvaluateResult::Deferred};
    // The strong reference returned here is a temporary that ends with this statement, so the
    // assertion below holds only if something besides the test keeps the evaluator alive.
    const TWeak<ITipEvaluator> evaluator = CurrentTipEvaluator().Get();
    ASSERT_TRUE(evaluator);
    std::string arrived;
    TObject listener;
    evaluator->EvEvaluateComplete.Add(&listener, [&](const TTipValue& value) { arrived = value.Text; });
    EXPECT_EQ(evaluator->Evaluate("S", "", "", -1).Result, TTipValue::TResult::Deferred);
    // A second call must hand out the same object, as a new one would not have the listener added
    // above.
    EXPECT_EQ(CurrentTipEvaluator().Get(), evaluator.Get()) << "the thread is still current";
    Thread().Complete("S", {.Result = TOTAEvaluateResult::Ok, .Text = "'abc'"});
    EXPECT_EQ(arrived, "'abc'");

    Debugger->SetState(TOTAProcessState::Running);
    EXPECT_FALSE(CurrentTipEvaluator());
    EXPECT_FALSE(evaluator) << "a running thread's evaluator is let go";
}

// A slow value asked at one frame, thread or stop: another frame chosen in the Call Stack, another thread made current
// or the program run on meanwhile, and its answer, which would be read where the program no longer stands, is not
// shown: the asker hears that it was given up.
TEST_F(EvalTip, ADeferredValueIsGivenUpWhenTheFrameThreadOrStopChanges) {
    // The second change announces a thread that is not the process's own, so Thread() still means
    // the old one and Complete below answers the question asked there.
    const std::pair<const char*, std::function<void(TStoppedDebugger&)>> changes[] = {
        {"another frame", [](TStoppedDebugger& debugger) { debugger.ProcessMemoryChanged(false); }},
        {"another thread", [](TStoppedDebugger&) { DebugMgr->EvCurrentThreadChanged.Send(New<TStoppedThread>()); }},
        {"run on", [](TStoppedDebugger& debugger) { debugger.SetState(TOTAProcessState::Running); }},
    };
    Thread().Values["S"] = {.Result = TOTAEvaluateResult::Deferred};
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        // Every round starts from a stop, as there is no evaluator while the process runs.
        Debugger->SetState(TOTAProcessState::Stopped);
        const Ref<ITipEvaluator> evaluator = CurrentTipEvaluator();
        ASSERT_TRUE(evaluator);
        // A list rather than the last result, so that a second notice would show as well.
        std::vector<TTipValue::TResult> heard;
        TObject listener;
        evaluator->EvEvaluateComplete.Add(&listener, [&](const TTipValue& value) { heard.push_back(value.Result); });
        ASSERT_EQ(evaluator->Evaluate("S", "", "", -1).Result, TTipValue::TResult::Deferred);
        make(*Debugger);
        // The answer comes after the change. Were the notifier still on the thread, an Ok would
        // follow GivenUp in the list.
        Thread().Complete("S", {.Result = TOTAEvaluateResult::Ok, .Text = "'read before'"});
        EXPECT_THAT(heard, testing::ElementsAre(TTipValue::TResult::GivenUp));
        EXPECT_TRUE(Thread().Notifiers.Empty());
        // The listener and the list end with this round, while the evaluator may outlive it, so
        // the handler is taken off first.
        evaluator->EvEvaluateComplete.Remove(&listener);
    }
}

}  // namespace
}  // namespace tavrin
