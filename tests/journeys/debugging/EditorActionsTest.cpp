#include <QComboBox>

#include "debug-interface/KernelHolder.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/EvalMod.h"
#include "tavrin/debugger/views/WatchItems.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/plugins/Trace.h"
#include "ui/Actions.h"
#include "ui/QtText.h"

namespace {

using EditorDebugActions = PascalProjects;

TEST_F(EditorDebugActions, TheLocalMenuTogglesABreakpointAtTheCaret) {
    Run({"-NS", WriteProgram("App/App.spr", "WriteLn('x');")}, [&] {
        TypeBefore("WriteLn", "");
        TAction& toggle = *EditorActionLists().DebugActionList->Find("ecToggleBreakpoint");
        toggle.Update();
        EXPECT_FALSE(toggle.isChecked());
        toggle.trigger();
        Settle();
        const std::string file = Page().GetFileName();
        ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 1u);
        EXPECT_EQ(DebugMgr->Breakpoints.Items().front()->GetFileName(), file);
        toggle.Update();
        EXPECT_TRUE(toggle.isChecked());
        // Without a program stopped there, the native debugger cannot set the next statement.
        TAction& next = *EditorActionLists().DebugActionList->Find("ecSetNextStatement");
        next.Update();
        EXPECT_FALSE(next.isEnabled());
        // The commands of the debugger stand just before Run to Cursor, in both of the editor's lists.
        const auto names = [](const TActionList& list) {
            TStrings names;
            for (const TAction* action : list.Actions())
                names.push_back(action->Name());
            return names;
        };
        EXPECT_THAT(names(*EditorActionLists().DebugActionList),
                    testing::ElementsAre("DebugAction", "ecToggleBreakpoint", "ecEvaluateModify", "ecAddWatchAtCursor",
                                         "ecSetNextStatement", "ecGotoAddress", "ecViewCPU", "ecGotoCursor"));
        EXPECT_THAT(names(*EditorActionLists().DebugDebugActionList),
                    testing::ElementsAre("DebugToggleBreakpoint", "DebugEvaluateModify", "DebugAddWatchAtCursor",
                                         "DebugSetNextStatement", "DebugGotoAddress", "DebugViewCPU",
                                         "DebugGotoCursor"));
        EXPECT_FALSE(toggle.icon().isNull());
    });
}

TEST_F(EditorDebugActions, EvaluateAndWatchesTakeWhatStandsAtTheCaret) {
    WithSettings([](auto& settings) { settings.WriteString("Known IDE Packages", TestPackage("Stepper"), "Stepper"); });
    Run({"-NS", WriteProgram("App/App.spr", "Total := Count;")}, [&] {
        Settle();
        const uint64_t waits = vorn::MainThreadWaits();
        TypeBefore("Total", "");
        Menu("RunEvalModItem");
        auto* evaluator = dynamic_cast<TEvalDialog*>(DebugMgr->Evaluators.Find(nullptr));
        ASSERT_TRUE(evaluator);
        // Without a program, the window shows at once and says that what evaluates is starting; then it answers. A gdb
        // started ahead may have answered already as the menu's step settled.
        EXPECT_TRUE(evaluator->isVisible());
        EXPECT_TRUE(evaluator->ResultText() == "Starting the debugger to evaluate..." ||
                    evaluator->ResultText().starts_with("No symbol"))
            << evaluator->ResultText();
        Settle();
        EXPECT_TRUE(evaluator->isVisible());
        WaitFor([&] { return evaluator->ResultText() != "Starting the debugger to evaluate..."; });
        EXPECT_TRUE(evaluator->ResultText().starts_with("No symbol")) << evaluator->ResultText();
        const auto expression = [evaluator] {
            return FromQt(evaluator->findChild<QComboBox*>("Expression")->currentText());
        };
        EXPECT_EQ(expression(), "Total");
        // The local menu's command asks the same of the IDE.
        TypeBefore("Count", "");
        TAction& evaluate = *EditorActionLists().DebugActionList->Find("ecEvaluateModify");
        evaluate.Update();
        ASSERT_TRUE(evaluate.isEnabled());
        evaluate.trigger();
        WaitFor([&] { return expression() == "Count"; });
        // The window waits for gdb's answer, greyed, and the IDE goes on meanwhile.
        WaitFor([&] { return evaluator->Ready(); });
        EXPECT_TRUE(evaluator->ResultText().starts_with("No symbol")) << evaluator->ResultText();
        // Neither the start of what evaluates nor its answers held the window.
        EXPECT_EQ(vorn::MainThreadWaits(), waits);

        TypeBefore("Total", "");
        TAction& watch = *EditorActionLists().DebugActionList->Find("ecAddWatchAtCursor");
        watch.Update();
        ASSERT_TRUE(watch.isEnabled());
        watch.trigger();
        WaitFor([] { return WatchGroups().WatchCount() == 1; });
        EXPECT_EQ(WatchGroups()[0].Watches[0]->Expr, "Total");

        // From the Run menu a watch begins empty, in its dialog.
        ExpectDialog("Watch Properties", [](QWidget&) {
            Fill("edExpression", "Total + 1");
            Click("OKButton");
        });
        Menu("RunAddWatchItem");
        WaitFor([] { return WatchGroups().WatchCount() == 2; });
        EXPECT_EQ(WatchGroups()[0].Watches[1]->Expr, "Total + 1");

        // The key that the menu item shows does what the item does: it asks, with the word at the caret.
        TypeBefore("Count", "");
        ExpectDialog("Watch Properties", [](QWidget&) {
            EXPECT_EQ(Text(&Get("edExpression")), "Count");
            Click("OKButton");
        });
        Press("Ctrl+F5");
        WaitFor([] { return WatchGroups().WatchCount() == 3; });
        EXPECT_EQ(WatchGroups()[0].Watches[2]->Expr, "Count");

        // What the dialog fills in is selected: what the user types replaces it, and Enter keeps it.
        TypeBefore("Count", "");
        ExpectDialog("Watch Properties", [](QWidget&) {
            Type("Total");
            Press("Return");
        });
        Press("Ctrl+F5");
        WaitFor([] { return WatchGroups().WatchCount() == 4; });
        EXPECT_EQ(WatchGroups()[0].Watches[3]->Expr, "Total");
        TypeBefore("Count", "");
        ExpectDialog("Watch Properties", [](QWidget&) { Press("Return"); });
        Press("Ctrl+F5");
        WaitFor([] { return WatchGroups().WatchCount() == 5; });
        EXPECT_EQ(WatchGroups()[0].Watches[4]->Expr, "Count");
        // A reserved word at the caret is taken as it stands, and is as easily typed over.
        TypeBefore("begin", "");
        ExpectDialog("Watch Properties", [](QWidget&) {
            EXPECT_EQ(Text(&Get("edExpression")), "begin");
            Type("Total");
            Press("Return");
        });
        Press("Ctrl+F5");
        WaitFor([] { return WatchGroups().WatchCount() == 6; });
        EXPECT_EQ(WatchGroups()[0].Watches[5]->Expr, "Total");

        // So it is in Evaluate/Modify, opened again on another word.
        TypeBefore("Total", "");
        Press("Ctrl+F7");
        WaitFor([&] { return expression() == "Total" && evaluator->Ready(); });
        Type("Count");
        EXPECT_EQ(expression(), "Count");
    });
}

}  // namespace
