/*
 * Tests how watch groups are written to and read from a desktop file, and how TWatchEvaluator
 * works through the watches of those groups. The evaluator is driven by hand: Step runs a pass
 * until it ends or meets a busy or deferred answer, and callbacks tell the test what the evaluator
 * wants next. No window or timer takes part, so each further Step is the test's own call.
 */
#include "base/IniFile.h"
#include "tavrin/debugger/views/WatchEvaluator.h"
#include "tests/tavrin/debugger/views/StoppedDebugger.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using WatchItems = TStoppedTest;

// The group's name is set on the watch itself, as putting the watch into a group's list in these
// tests does not fill it in.
PWatchItem Watch(std::string expression, std::string group = "Watches") {
    auto watch = NewWatch(std::move(expression));
    watch->TabName = std::move(group);
    return watch;
}

TEST(WatchExpressions, PastedLinesBecomeOne) {
    // Each line break, "\r\n" or "\n", becomes one space and the last one is dropped. The three
    // spaces after "+" are that one and the two that indented "b".
    EXPECT_EQ(OneLineExpression("a +\r\n  b\nc\n"), "a +   b c");
    // A single ampersand in a caption would mark a shortcut key, so it is doubled.
    EXPECT_EQ(GroupCaption("R&D"), "R&&D");
}

TEST_F(WatchItems, GroupsAndTheirOrderReturnFromTheDesktop) {
    // A new TWatchGroups already has its first group at index 0, so only "Second" has to be added.
    TWatchGroups groups;
    groups[0].Watches = {Watch("a'b"), Watch("i")};
    groups[groups.Add("Second")].Watches = {Watch("x", "Second")};
    groups[0].Watches[1]->Enabled = false;
    groups[0].Watches[1]->Format = TWatchFormat::Hexadecimal;
    TMemIniFile desktop;
    groups.Save(desktop, true);
    // Watches are numbered on across the groups: two in the first and one in the second make 3,
    // and Watch2 is the second group's only one.
    EXPECT_EQ(desktop.ReadInteger("Watches", "Count"), 3);
    // A quote inside the expression is doubled, which is how "a'b" survives the quoting on the way
    // back.
    EXPECT_EQ(desktop.ReadString("Watches", "Watch0"), "'a''b',256,0,18,1,0,'Watches',1");
    EXPECT_EQ(desktop.ReadString("Watches", "Watch2"), "'x',256,0,18,1,0,'Second',1");

    TWatchGroups loaded;
    // Loading replaces what was there, so this group must be gone afterwards and the count must be
    // 2, not 3.
    loaded.Add("Stale");
    loaded.Load(desktop);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded[1].Name, "Second");
    ASSERT_EQ(loaded[0].Watches.size(), 2u);
    EXPECT_EQ(loaded[0].Watches[0]->Expr, "a'b");
    EXPECT_FALSE(loaded[0].Watches[1]->Enabled);
    EXPECT_TRUE(loaded[0].Watches[1]->Format.Has(TWatchFormat::Hexadecimal));
}

TEST_F(WatchItems, ALineThatCannotBeReadLosesOnlyItsWatch) {
    TMemIniFile desktop;
    // Four are promised and three written. Watch0 is skipped, Watch1 is kept with its unreadable
    // digits as 0, the gap at Watch2 does not end the loading, and Watch3 brings its group "G"
    // with it.
    desktop.WriteInteger("Watches", "Count", 4);
    desktop.WriteString("Watches", "Watch0", "'a',256,0,18,1,0");         // no group
    desktop.WriteString("Watches", "Watch1", "'b',x,y,z,1,0,'Watches',1");  // no numbers
    desktop.WriteString("Watches", "Watch3", "'c',256,0,18,1,0,'G',0");  // Watch2 is missing
    TWatchGroups groups;
    groups.Load(desktop);
    ASSERT_EQ(groups.Count(), 2);
    ASSERT_EQ(groups[0].Watches.size(), 1u);
    EXPECT_EQ(groups[0].Watches[0]->Expr, "b");
    EXPECT_EQ(groups[0].Watches[0]->Digits, 0);
    EXPECT_EQ(groups[1].Watches[0]->Expr, "c");
}

TEST_F(WatchItems, TheIDEsOwnDesktopGetsNoWatchesUnlessAsked) {
    TWatchGroups groups;
    groups[0].Watches = {Watch("a")};
    TMemIniFile desktop;
    groups.Save(desktop, false);
    EXPECT_FALSE(desktop.SectionExists("Watches"));
}

struct TEvaluatorTest : TStoppedTest {
    TEvaluatorTest() {
        Debugger->StartStopped();
        Groups[0].Watches = {Watch("a"), Watch("b"), Watch("c")};
    }

    TWatchGroups Groups;
    TStrings Repainted;
    int Retries = 0, Continues = 0;
    bool Waiting = false;
    // Declared after Groups and the fields its callbacks write to, so that it is built after them
    // and destroyed before them. The watches are put in later, by the constructor's body.
    TWatchEvaluator Evaluator{Groups,
                              {.Repaint = [this](const PWatchItem& watch) { Repainted.push_back(watch->Expr); },
                               .SetWaiting = [this](bool waiting) { Waiting = waiting; },
                               .RetryWhenIdle = [this] { ++Retries; },
                               .Continue = [this] { ++Continues; }}};
    PWatchItem At(int index) { return Groups[0].Watches[index]; }
};

TEST_F(TEvaluatorTest, EvaluatesEachEnabledWatchOnce) {
    Thread().Values["a"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1"};
    At(1)->Enabled = false;
    // One call covers the whole list when no answer is busy or deferred.
    Evaluator.Step();
    EXPECT_THAT(Thread().Evaluated, ElementsAre("a", "c"));
    EXPECT_EQ(At(0)->Value, "1");
    EXPECT_TRUE(At(2)->EvalErr);
    EXPECT_EQ(At(2)->Value, "unknown");
    EXPECT_FALSE(At(1)->Evaluated);
}

TEST_F(TEvaluatorTest, ABusyEvaluatorIsAskedAgainFromTheSameWatch) {
    Thread().Values["b"] = {.Result = TOTAEvaluateResult::Busy};
    Evaluator.Step();
    EXPECT_EQ(Retries, 1);
    EXPECT_FALSE(At(1)->Evaluated);
    // Busy is no error: the watch stays unevaluated, and a retry is asked for.
    EXPECT_FALSE(At(1)->EvalErr);
    Thread().Values["b"] = {.Result = TOTAEvaluateResult::Ok, .Text = "2"};
    Evaluator.Step();
    // The first pass stopped at "b". The second resumes there, so "b" is asked twice and "a" once.
    EXPECT_THAT(Thread().Evaluated, ElementsAre("a", "b", "b", "c"));
}

TEST_F(TEvaluatorTest, ADeferredResultGoesToTheWatchItWasAskedFor) {
    Thread().Values["b"] = {.Result = TOTAEvaluateResult::Deferred};
    Evaluator.Step();
    EXPECT_TRUE(Waiting);
    // Another event starts the pass over before the result arrives.
    Evaluator.Restart();
    Thread().Complete("b", {.Result = TOTAEvaluateResult::Ok, .Text = "late"});
    EXPECT_FALSE(Waiting);
    EXPECT_EQ(At(1)->Value, "late");
    EXPECT_EQ(At(0)->Value, "unknown");
    EXPECT_TRUE(Thread().Notifiers.Empty());
    // The evaluator does not go on by itself after a late answer but asks its owner to continue
    // the pass.
    EXPECT_EQ(Continues, 1);
}

TEST_F(TEvaluatorTest, TheRowsArePaintedTogetherOnceEveryValueHasCome) {
    Thread().Values["a"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1"};
    Thread().Values["b"] = {.Result = TOTAEvaluateResult::Deferred};
    Evaluator.Step();
    EXPECT_TRUE(Repainted.empty());
    Thread().Values["c"] = {.Result = TOTAEvaluateResult::Ok, .Text = "3"};
    // "b" has its value now, but "c" has not been asked, so the rows must still wait for the next
    // Step.
    Thread().Complete("b", {.Result = TOTAEvaluateResult::Ok, .Text = "2"});
    EXPECT_TRUE(Repainted.empty());
    Evaluator.Step();
    EXPECT_THAT(Repainted, ElementsAre("a", "b", "c"));
}

TEST_F(TEvaluatorTest, TheWaitEndsWhenTheThreadOrTheWatchGoes) {
    Thread().Values["b"] = {.Result = TOTAEvaluateResult::Deferred};
    Evaluator.Step();
    // Told directly, while the thread object lives on, so that its notifier list can still be
    // checked for leftovers.
    Evaluator.ThreadDestroyed(Debugger->Process->Thread);
    EXPECT_FALSE(Waiting);
    EXPECT_TRUE(Thread().Notifiers.Empty());

    Evaluator.Restart();
    Evaluator.Step();
    ASSERT_TRUE(Waiting);
    // Held here so that its value can be read after the evaluator has let the watch go.
    const PWatchItem gone = At(1);
    Evaluator.WatchRemoved(gone);
    EXPECT_FALSE(Waiting);
    // Nobody waits for this any more, so the removed watch must keep its empty value.
    Thread().Complete("b", {.Result = TOTAEvaluateResult::Ok, .Text = "late"});
    EXPECT_EQ(gone->Value, "");
}

TEST_F(TEvaluatorTest, WithoutAStoppedProcessValuesAreCleared) {
    At(0)->Value = "old";
    // Written directly, without an announcement, so it is Step itself that must notice that the
    // process is not stopped.
    Debugger->Process->State = TOTAProcessState::Running;
    Evaluator.Step();
    EXPECT_TRUE(Thread().Evaluated.empty());
    EXPECT_EQ(At(0)->Value, "");
    // The rows are repainted though nothing was evaluated, as their old values have been cleared.
    EXPECT_THAT(Repainted, ElementsAre("a", "b", "c"));
}

}  // namespace
}  // namespace tavrin
