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
    EXPECT_EQ(&EvaluateModify(""), &window);

    auto* newValue = window.findChild<QComboBox*>("NewValue");
    ASSERT_TRUE(newValue && newValue->isEnabled());
    newValue->setEditText("7");
    window.DoEvaluate(true);
    EXPECT_EQ(Thread().Values["i"].Text, "7");
    EXPECT_EQ(window.ResultText(), "7");
    EXPECT_EQ(memoryChanges, 1);
}

TEST_F(Evaluate, EvaluatesTextDroppedOnTheExpression) {
    Thread().Values["Count"] = {.Result = TOTAEvaluateResult::Ok, .Text = "3"};
    TEvalDialog& window = EvaluateModify("");
    QMimeData data;
    data.setText(" Count\n");
    QLineEdit* edit = window.findChild<QComboBox*>("Expression")->lineEdit();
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
    ASSERT_TRUE(window.RequestPending());
    window.setVisible(false);
    EXPECT_TRUE(window.isVisible()) << "it must live until the debugger answers";

    Thread().Complete("i", {.Result = TOTAEvaluateResult::Ok, .Text = "1", .CanModify = true});
    EXPECT_FALSE(window.RequestPending());
    ASSERT_TRUE(WaitUntil([&] { return Thread().Values["i"].Text == "5"; }));
}

TEST_F(Evaluate, OffersHelpOnlyWhenAViewerListens) {
    TEvalDialog& window = EvaluateModify("i");
    for (const bool listening : {false, true}) {
        const auto viewer = listening ? Application().HelpRequested.Add([](int) {}) : 0;
        UpdateVisibleActions();
        EXPECT_EQ(FindComponent<QAction>(&window, "HelpAction")->isVisible(), listening);
        if (listening)
            Application().HelpRequested.Remove(viewer);
    }
}

TEST_F(Evaluate, AWindowWhoseThreadEndedCanStillBeClosed) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1"};
    TEvalDialog& window = EvaluateModify("i");
    window.SetThread(nullptr);
    EXPECT_TRUE(window.windowTitle().endsWith("<Thread terminated>"));
    window.setVisible(false);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Evaluate, AFailedModifyShowsTheErrorAndChangesNothingElse) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1", .CanModify = true};
    Thread().ModifyResult = TOTAEvaluation{.Result = TOTAEvaluateResult::Error, .Text = "Cannot assign"};
    int memoryChanges = 0;
    TObject listener;
    DebugMgr->EvProcessMemoryChanged.Add(&listener, [&] { ++memoryChanges; });
    TEvalDialog& window = EvaluateModify("i");
    window.findChild<QComboBox*>("NewValue")->setEditText("x");
    window.DoEvaluate(true);
    EXPECT_EQ(window.ResultText(), "Cannot assign");
    EXPECT_EQ(memoryChanges, 0);
}

}  // namespace
}  // namespace tavrin
