/*
 * Checks what the breakpoint manager tells its listeners and when: one notice for a real change,
 * one batch for a clear, and a hint text built from the properties. A registered debugger writes
 * its notices to a log that TakeLog reads and empties, so each check covers only what happened
 * since the one before.
 */
#include "base/Scope.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tests/tavrin/debugger/Debuggers.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using BreakpointMgr = TDebuggerTest;

TEST_F(BreakpointMgr, DebuggersHearOfEachRealChangeOnce) {
    Register("a");
    TBreakpointManager& breakpoints = DebugMgr->Breakpoints;
    const auto breakpoint = As<TManagedBreakpoint>(breakpoints.Add("/a.pas", 3, {.Expression = "x", .PassCount = 2}));
    breakpoint->SetLineNumber(3);
    EXPECT_THAT(TakeLog(), ElementsAre("added"));
    {
        // Both changes made while the guard lives reach the debugger as a single changed notice.
        const auto update = Updating(*breakpoint);
        breakpoint->SetLineNumber(4);
        breakpoint->SetProperties({});
    }
    breakpoints.Toggle("/a.pas", 4);
    // The breakpoint is already deleted here, so disabling it is told to nobody.
    breakpoint->SetEnabled(false);
    EXPECT_THAT(TakeLog(), ElementsAre("changed", "deleted"));

    // With true, toggling goes through a disabled state: the first call adds the breakpoint
    // disabled, the second enables it instead of deleting it.
    breakpoints.Toggle("/a.pas", 9, true);
    EXPECT_FALSE(breakpoints.Find("/a.pas", 9)->GetEnabled());
    breakpoints.Toggle("/a.pas", 9, true);
    EXPECT_TRUE(breakpoints.Find("/a.pas", 9)->GetEnabled());
    EXPECT_THAT(TakeLog(), ElementsAre("added", "changed", "changed"));
}

TEST_F(BreakpointMgr, OfTwoOnALineEachDeletesItself) {
    const auto first = DebugMgr->Breakpoints.Add("/a.pas", 3);
    DebugMgr->Breakpoints.Add("/a.pas", 3)->Destruct();
    EXPECT_THAT(DebugMgr->Breakpoints.Items(), ElementsAre(first));
}

// Clearing tells of each once, from the first to the last, in one batch; one added while they are being told of goes
// too, and one that a listener deletes meanwhile is told of once, in its place.
TEST_F(BreakpointMgr, ClearingTellsOfEachOnceFromTheFirstToTheLast) {
    TBreakpointManager& breakpoints = DebugMgr->Breakpoints;
    std::vector<Ref<IOTASourceBreakpoint>> added;
    for (const int line : {1, 2, 3, 4})
        added.push_back(breakpoints.Add("/a.pas", line));
    std::vector<int> told;
    const auto heard = breakpoints.EvSourceBreakpointDeleted.Add([&](const Ref<IOTASourceBreakpoint>& deleted) {
        told.push_back(deleted->GetLineNumber());
        EXPECT_TRUE(breakpoints.InBatch());
        // Acts on the first notice only; otherwise each notice would add yet another breakpoint
        // for Clear to remove.
        if (told.size() == 1) {
            breakpoints.Delete(added[2]);
            breakpoints.Add("/a.pas", 5);
        }
    });
    // The handler refers to locals of this test, so it must be taken off before they go.
    const TFinally unheard([&] { breakpoints.EvSourceBreakpointDeleted.Remove(heard); });
    breakpoints.Clear();
    EXPECT_THAT(told, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_THAT(breakpoints.Items(), testing::IsEmpty());
    EXPECT_FALSE(breakpoints.InBatch());
}

TEST_F(BreakpointMgr, TheHintListsItsActions) {
    const auto breakpoint = As<TManagedBreakpoint>(DebugMgr->Breakpoints.Add(
        "/a.pas", 3,
        {.Expression = "i > 2", .PassCount = 3, .StackFramesToLog = -1, .EvalExpression = "i", .LogResult = false}));
    breakpoint->SetCurPassCount(1);
    EXPECT_THAT(SplitLines(breakpoint->GetHintText()),
                ElementsAre("Condition: i > 2", "Thread: ", "Action: Break,", "  Evaluate Expression 'i',",
                            "  Log all stack frames", "Group: ", "Pass Count: 1 of 3"));
}

TEST_F(BreakpointMgr, OneSetInTheEditorMovesAndGoesWithItsLine) {
    TEditBuffer& buffer = Open("a\nb\nc\n");
    buffer.DebugMarks().ToggleBreakpoint(2, false);
    Replace(buffer, 0, 0, "x\n");
    EXPECT_TRUE(DebugMgr->FindBreakpoint(buffer.FileName(), 3));
    EXPECT_TRUE(buffer.GetEkView().Editor->LineFlags(3) & lfEnabledBreak);
    Replace(buffer, 4, 6, "");
    EXPECT_TRUE(DebugMgr->Breakpoints.Items().empty());
}

}  // namespace
}  // namespace tavrin
