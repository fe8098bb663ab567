/*
 * Checks what the editor does when the mouse rests on a name or clicks in the gutter while a
 * debugger is attached. A hint asks the debugger's evaluator for a value, which may come at once,
 * later through an event, or not until the hint asks again. The fakes hold the answers in plain
 * fields, so a test changes a field between two asks and waits for the tip that follows. The last
 * test leaves out the direct call and moves the mouse over real lines instead.
 */
#include "Controls.h"
#include "tavrin/editor/control/EditorHints.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/OfferedService.h"

namespace tavrin {
namespace {

// An ask that names a file gets Scoped, one without a file gets Answer. Tests that set only Answer
// still see it in the tip, so the hint goes on to the ask without a file when the scoped one gives
// no value.
struct TThread : ITipEvaluator {
    TTipValue Evaluate(std::string_view, std::string_view, std::string_view fileName, int) override {
        return fileName.empty() ? Answer : Scoped;
    }
    TTipValue Answer{TTipValue::TResult::Ok, "7"};
    /// What an ask in the scope of the hint's place answers.
    TTipValue Scoped;
};

struct TDebugger : IEditorDebugger, IControlDebugger {
    std::vector<Ref<IOTASourceBreakpoint>> GetSourceBreakpoints() override { return {}; }
    // Notes only the line, which is enough to tell which clicks reached the debugger.
    void ToggleBreakpoint(std::string_view, int line, bool) override { Toggled.push_back(line); }
    void DeleteBreakpoint(const Ref<IOTASourceBreakpoint>&) override {}
    Ref<IOTASourceBreakpoint> RestoreBreakpoint(const Ref<IOTASourceBreakpoint>&, std::string_view, int) override {
        return {};
    }
    TBreakpointValidity GetValidity(const Ref<IOTASourceBreakpoint>&) override { return {}; }
    // The thread doubles as the process: while Thread is null no process exists, and hints fall
    // back to declarations.
    Ref<IInterface> GetCurrentProcess() override { return Thread; }
    std::optional<std::vector<int>> GetSourceLines(std::string_view) override { return {}; }
    bool GetReadOnlyOnRun() override { return false; }
    bool GetRearrangeLocalMenu() override { return false; }
    void AddWatch(std::string_view) override {}
    void Inspect(std::string_view, std::string_view, int) override {}

    bool CanMoveExecutionPoint() override { return false; }
    bool CanSetNextStatement(std::string_view, int) override { return false; }
    bool SetNextStatement(std::string_view, int) override { return false; }
    void CopyBreakpoint(const Ref<IOTASourceBreakpoint>&, int) override {}
    std::string GetBreakpointHint(const Ref<IOTASourceBreakpoint>&) override { return {}; }
    Ref<ITipEvaluator> GetTipEvaluator() override { return Thread; }
    bool EvalToolTipShowing() override { return false; }
    // Returning false tells the hint that the tip was not shown. Tip then keeps its old text, so a
    // test can wait for the attempt that succeeds.
    bool ShowEvalToolTip(TCustomEditControl&, const TEvalTip& tip) override {
        if (Inspecting)
            return false;
        Tip = tip.Expression + "=" + tip.Value;
        return true;
    }

    // The evaluator handed out for new asks. Replacing it does not affect an ask that already
    // holds the earlier one.
    Ref<TThread> Thread;
    std::vector<int> Toggled;
    std::string Tip;
    /// Busy answering another window, it cannot inspect a value yet.
    bool Inspecting = false;
};

// Attaches the fake through the global EditorDebugger, which the destructor resets so that no
// later test finds it. "Count" covers cells 1 to 5 and the comment cells 7 to 14, so cell 2 is on
// a name and cell 10 inside the comment.
struct Debugging : TControlTest {
    Debugging() {
        AddTestLanguage();
        Show("Count { Note }\nend");
        EditorDebugger = Debugger;
    }
    ~Debugging() override { EditorDebugger = nullptr; }

    // Asks for the hint directly, without waiting for the mouse to rest. The text returned is the
    // window's own hint; a value shown by the debugger lands in Tip.
    std::string HintAt(int cell) {
        ActivateHint(Client(), At(1, cell));
        return Control->ZombieLastHintText;
    }

    Ref<TDebugger> Debugger = New<TDebugger>();
    // Refers to the control of the base class, which is built before this member and destroyed
    // after it.
    TEditorHints Hints{*Control};
};

TEST_F(Debugging, AClickBesideALineTogglesItsBreakpoint) {
    Click(InGutter(2));
    // The text has two lines, so row 9 is empty and toggles nothing. The drag that follows ends on
    // another line and does not count as a click either.
    Click(InGutter(9));
    Drag(InGutter(1), InGutter(2));
    EXPECT_THAT(Debugger->Toggled, testing::ElementsAre(2));
}

TEST_F(Debugging, HintsGiveDeclarationsUntilAProcessHasValues) {
    struct TDeclarations : IEditorCodeInsight {
        void Invoke(TCustomEditControl&, char32_t, bool) override {}
        void Hotlink(TCustomEditControl&) override {}
        std::string GetHotlinkHint(TCustomEditControl&, int, int) override { return "var Count"; }
    };
    const TOfferedService offered(New<TDeclarations>());
    // Thread is still null here, so the declaration is shown.
    EXPECT_EQ(HintAt(2), "var Count");
    EXPECT_EQ(HintAt(10), "");

    Debugger->Thread = New<TThread>();
    // Even with a process, a word inside a comment is not evaluated.
    HintAt(10);
    EXPECT_EQ(Debugger->Tip, "");
    HintAt(2);
    EXPECT_EQ(Debugger->Tip, "Count=7");
}

TEST_F(Debugging, ADeferredValueComesFromTheThreadThatWasAsked) {
    // Keeps the first thread reachable after Debugger->Thread is replaced. The second thread would
    // answer 7, so a tip of 42 proves that the value came from the first.
    const Ref<TThread> asked = Debugger->Thread = New<TThread>();
    asked->Answer = {TTipValue::TResult::Deferred};
    EXPECT_EQ(HintAt(2), "[Evaluating...]");
    Debugger->Thread = New<TThread>();
    asked->EvEvaluateComplete.Send({TTipValue::TResult::Ok, "42"});
    // The hint listens for one answer only and has let go of the thread by the time Send returns.
    EXPECT_FALSE(asked->EvEvaluateComplete.HasHandlers());
    EXPECT_TRUE(WaitUntil([&] { return Debugger->Tip == "Count=42"; }));
}

TEST_F(Debugging, AValueGivenUpBecauseAnotherFrameWasChosenIsAskedForAgainWhereTheProgramStands) {
    const Ref<TThread> thread = Debugger->Thread = New<TThread>();
    thread->Answer = {TTipValue::TResult::Deferred};
    EXPECT_EQ(HintAt(2), "[Evaluating...]");
    // Set before the event is sent, because the hint may ask again as soon as it hears that the
    // value was given up.
    thread->Answer = {TTipValue::TResult::Ok, "3"};
    thread->EvEvaluateComplete.Send({TTipValue::TResult::GivenUp, {}});
    EXPECT_TRUE(WaitUntil([&] { return Debugger->Tip == "Count=3"; })) << Debugger->Tip;
}

TEST_F(Debugging, ADeferredErrorInThePlacesScopeAsksAgainWhereTheThreadStands) {
    const Ref<TThread> thread = Debugger->Thread = New<TThread>();
    // Only the scoped ask is deferred. When it ends in an error, the plain ask returns the default
    // 7, and the error text never becomes the tip.
    thread->Scoped = {TTipValue::TResult::Deferred};
    EXPECT_EQ(HintAt(2), "[Evaluating...]");
    thread->EvEvaluateComplete.Send({TTipValue::TResult::Error, "No symbol \"Count\" in current context."});
    EXPECT_TRUE(WaitUntil([&] { return Debugger->Tip == "Count=7"; })) << Debugger->Tip;
}

TEST_F(Debugging, WhileTheDebuggerAnswersAnotherWindowTheHintWaitsAndAsksAgain) {
    const Ref<TThread> thread = Debugger->Thread = New<TThread>();
    // A busy debugger sends no event when it is free again, so the hint has to repeat the ask by
    // itself.
    thread->Answer = {TTipValue::TResult::Busy};
    EXPECT_EQ(HintAt(2), "[Evaluating...]");
    thread->Answer = {TTipValue::TResult::Ok, "8"};
    EXPECT_TRUE(WaitUntil([&] { return Debugger->Tip == "Count=8"; })) << Debugger->Tip;
}

TEST_F(Debugging, AValueThatTheDebuggerCannotInspectYetIsAskedForAgain) {
    Debugger->Thread = New<TThread>();
    // Here the value is known at once and only showing it is refused. The waiting text stays until
    // a later attempt gets true from ShowEvalToolTip.
    Debugger->Inspecting = true;
    EXPECT_EQ(HintAt(2), "[Evaluating...]");
    Debugger->Inspecting = false;
    EXPECT_TRUE(WaitUntil([&] { return Debugger->Tip == "Count=7"; })) << Debugger->Tip;
}

// A user who rests the mouse, without clicking first, on a name in any line the window shows, the last one (partly
// shown) included, in a window that had lost the focus to the program and got it back.
TEST_F(Debugging, RestingTheMouseOnANameShowsItsValueOnEveryVisibleLine) {
    Show(NumberedLines(100));
    Debugger->Thread = New<TThread>();
    // The division gives the number of whole rows, so top + shown is the row after them, the one
    // cut off by the lower edge.
    const int top = Control->PageState().TopLine(),
              shown = Control->viewport()->height() / Control->Geometry().CharHeight();
    QWidget elsewhere;
    for (const int line : {top, top + shown / 2, top + shown - 1, top + shown}) {
        // Without this the tip of the previous line, which has the same text, would satisfy the
        // wait.
        Debugger->Tip.clear();
        // Takes the activation away and gives it back for each line, waiting both times, since the
        // window system may answer late.
        elsewhere.show();
        elsewhere.activateWindow();
        WaitUntil([&] { return elsewhere.isActiveWindow(); });
        Control->activateWindow();
        WaitUntil([&] { return Control->isActiveWindow(); });
        // Two moves without a button: first onto the indent, then to cell 4 inside "Item", so the
        // pointer really travels onto the name.
        MoveTo(At(line, 1), {}, Qt::NoButton);
        MoveTo(At(line, 4), {}, Qt::NoButton);
        EXPECT_TRUE(WaitUntil([&] { return Debugger->Tip == "Item=7"; })) << "line " << line;
        // Ends the current hint, so the next line starts without one.
        tessel::CancelHint();
    }
}

}  // namespace
}  // namespace tavrin
