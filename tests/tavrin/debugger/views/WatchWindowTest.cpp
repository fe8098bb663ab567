#include <QComboBox>
#include <QLineEdit>

#include "base/IniFile.h"
#include "controls/VirtualTree.h"
#include "debug-interface/ValueComing.h"
#include "plugin-api/DebugVisualizers.h"
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/views/StoppedDebugger.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

struct WatchWindow : TStoppedTest {
    WatchWindow() {
        Debugger->StartStopped();
        Window = std::make_unique<TWatchWindow>();
    }
    ~WatchWindow() override {
        Window.reset();
        WatchGroups().Clear();
    }

    TStrings Expressions(int group) {
        TStrings result;
        for (const auto& watch : WatchGroups()[group].Watches)
            result.push_back(watch->Expr);
        return result;
    }
    std::string Cell(int row, int column) {
        return Window->Tree().OnGetText(*Window->Tree().Child(nullptr, row), column);
    }

    std::unique_ptr<TWatchWindow> Window;
};

TEST_F(WatchWindow, ShowsEachWatchsStateInItsValue) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "42"};
    Window->AddWatch("i");
    Window->AddWatch("j");
    Window->Show();
    ASSERT_TRUE(WaitUntil([&] { return Cell(1, 1) == "unknown"; }));
    EXPECT_EQ(Cell(0, 1), "42");
    Window->Tree().SetChecked(Window->Tree().Child(nullptr, 1), false);
    Window->Tree().OnChecked.Send(*Window->Tree().Child(nullptr, 1));
    EXPECT_EQ(Cell(1, 1), "<disabled>");
    Debugger->SetState(TOTAProcessState::Terminated);
    EXPECT_EQ(Cell(0, 1), "[process not accessible]");
}

// A step shows the value of the stop before until the new one has come, and a run that lasts longer than a step shows
// that the process cannot be read while it runs.
TEST_F(WatchWindow, ARunKeepsTheValueOfTheStopBeforeForAsLongAsAStepTakes) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "42"};
    Window->AddWatch("i");
    Window->Show();
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == "42"; }));
    Thread().Values["i"].Text = "43";
    Debugger->SetState(TOTAProcessState::Running);
    EXPECT_EQ(Cell(0, 1), "42");
    Debugger->SetState(TOTAProcessState::Stopped);
    EXPECT_EQ(Cell(0, 1), "42");
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == "43"; }));
    Debugger->SetState(TOTAProcessState::Running);
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == "[process not accessible]"; }));
}

// A watch disabled while a step runs shows so at once, not the value of the stop before.
TEST_F(WatchWindow, AWatchDisabledWhileAStepRunsShowsItIsDisabled) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "42"};
    Window->AddWatch("i");
    Window->Show();
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == "42"; }));
    Debugger->SetState(TOTAProcessState::Running);
    Window->Tree().SetChecked(Window->Tree().Child(nullptr, 0), false);
    Window->Tree().OnChecked.Send(*Window->Tree().Child(nullptr, 0));
    EXPECT_EQ(Cell(0, 1), "<disabled>");
}

// A watch changed in its properties while a step runs, to another expression, count of values or digits, never shows
// what it showed at the stop before, which was another value's text.
TEST_F(WatchWindow, AWatchChangedWhileAStepRunsNeverShowsWhatItShowedAtTheStopBefore) {
    for (const char* field : {"edExpression", "edRepeatCount", "edDigits"}) {
        Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "42"};
        Window->AddWatch("i");
        Window->Show();
        ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == "42"; })) << field;
        Debugger->SetState(TOTAProcessState::Running);
        ASSERT_EQ(Cell(0, 1), "42") << field;
        OnNextDialog([&](QWidget& dialog) {
            if (std::string_view(field) == "edExpression")
                dialog.findChild<QComboBox*>(field)->setEditText("j");
            else
                dialog.findChild<QLineEdit*>(field)->setText("2");
            ClickButton(dialog, "OKButton");
        });
        Window->Tree().SelectOnly(Window->Tree().Child(nullptr, 0));
        Window->EditWatch();
        EXPECT_NE(Cell(0, 1), "42") << field;
        Debugger->SetState(TOTAProcessState::Stopped);
        EXPECT_NE(Cell(0, 1), "42") << field;
        Window->DeleteWatch();
    }
}

// The names of the stop spelled at last (as when their declarations are read after the stop) have the values read
// again while the rows show those of the stop, but for a watch that may call a function, which is called once a stop;
// the thread that the values were read in, told again as current, does the same, and another thread's are read anew.
TEST_F(WatchWindow, TheStopsNamesSpelledAtLastKeepTheRowsAndCallNoFunctionAgain) {
    Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = "42"};
    Thread().Values["Next"] = {.Result = TOTAEvaluateResult::Ok, .Text = "1"};
    Window->AddWatch("i");
    Window->AddWatch("Next");
    WatchGroups()[0].Watches[1]->AllowSideEffects = true;
    Window->Show();
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == "42" && Cell(1, 1) == "1"; }));
    const auto calls = [&] { return std::ranges::count(Thread().Evaluated, std::string("Next")); };
    const auto atTheStop = calls();
    for (const bool toldAgain : {false, true}) {
        const std::string before = Cell(0, 1), after = before + "0";
        Thread().Values["i"] = {.Result = TOTAEvaluateResult::Deferred};
        if (toldAgain)
            DebugMgr->EvCurrentThreadChanged.Send(Debugger->Process->Thread);
        else
            DebugMgr->EvDeclaredSpellingChanged.Send();
        ASSERT_TRUE(WaitUntil([&] { return !Thread().Notifiers.Empty(); })) << toldAgain;
        EXPECT_EQ(Cell(0, 1), before) << toldAgain;
        EXPECT_EQ(Cell(1, 1), "1") << toldAgain;
        Thread().Complete("i", {.Result = TOTAEvaluateResult::Ok, .Text = after});
        ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == after; })) << toldAgain;
        Thread().Values["i"] = {.Result = TOTAEvaluateResult::Ok, .Text = after};
        EXPECT_EQ(Cell(1, 1), "1") << toldAgain;
        EXPECT_EQ(calls(), atTheStop) << "a function is called once a stop";
    }
    DebugMgr->EvCurrentThreadChanged.Send(New<TStoppedThread>());
    EXPECT_EQ(Cell(0, 1), vorn::CallValueComing);
}

// Another frame chosen while the stop's values are read again, one of them still on its way: no row shows a text of
// the frame before, neither held nor answered late, and each row shows what it reads at the frame chosen.
TEST_F(WatchWindow, AnotherFrameChosenShowsNoValueReadAtTheFrameBefore) {
    Thread().Values["AName"] = {.Result = TOTAEvaluateResult::Ok, .Text = "'rent'"};
    Thread().Values["I"] = {.Result = TOTAEvaluateResult::Ok, .Text = "7"};
    Window->AddWatch("AName");
    Window->AddWatch("I");
    Window->Show();
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == "'rent'" && Cell(1, 1) == "7"; }));
    Thread().Values["I"] = {.Result = TOTAEvaluateResult::Deferred};
    DebugMgr->EvDeclaredSpellingChanged.Send();
    ASSERT_TRUE(WaitUntil([&] { return !Thread().Notifiers.Empty(); }));
    ASSERT_EQ(Cell(0, 1), "'rent'");

    // The caller's frame, where AName is not known and I is another variable.
    const std::string unknown = "Unknown identifier: AName";
    Thread().Values["AName"] = {.Result = TOTAEvaluateResult::Error, .Text = unknown};
    DebugMgr->EvProcessMemoryChanged.Send(false);
    EXPECT_TRUE(Thread().Notifiers.Empty()) << "the answer asked at the frame before is given up";
    EXPECT_EQ(Cell(0, 1), vorn::CallValueComing);
    EXPECT_EQ(Cell(1, 1), vorn::CallValueComing);
    ASSERT_TRUE(WaitUntil([&] { return !Thread().Notifiers.Empty(); }));
    EXPECT_EQ(Cell(0, 1), unknown);
    EXPECT_EQ(Cell(1, 1), vorn::CallValueComing);
    Thread().Complete("I", {.Result = TOTAEvaluateResult::Ok, .Text = "3"});
    ASSERT_TRUE(WaitUntil([&] { return Cell(1, 1) == "3"; }));
    EXPECT_EQ(Cell(0, 1), unknown);
}

// A value asked at a stop and answered once the program runs on is given up: the next stop reads it again.
TEST_F(WatchWindow, AValueAnsweredOnceTheProgramRunsOnIsGivenUp) {
    Thread().Values["slow"] = {.Result = TOTAEvaluateResult::Deferred};
    Window->AddWatch("slow");
    Window->Show();
    ASSERT_TRUE(WaitUntil([&] { return !Thread().Notifiers.Empty(); }));
    Debugger->SetState(TOTAProcessState::Running);
    EXPECT_TRUE(Thread().Notifiers.Empty());
    Thread().Values["slow"] = {.Result = TOTAEvaluateResult::Ok, .Text = "7"};
    Debugger->SetState(TOTAProcessState::Stopped);
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, 1) == "7"; }));
}

TEST_F(WatchWindow, TakesInputAgainWhenTheProcessEndsBeforeADeferredValue) {
    Thread().Values["slow"] = {.Result = TOTAEvaluateResult::Deferred};
    Window->Show();
    Window->AddWatch("slow");
    ASSERT_TRUE(WaitUntil([&] { return !Window->Tree().isEnabled(); }));
    Debugger->SetState(TOTAProcessState::Terminated);
    EXPECT_TRUE(Window->Tree().isEnabled());
    EXPECT_TRUE(Thread().Notifiers.Empty());
}

TEST_F(WatchWindow, AMovedWatchStaysInItsNewGroupWhenTheDesktopIsReloaded) {
    Window->AddWatch("a");
    Window->AddWatch("b");
    Window->AddWatchGroup("Other");
    Window->SelectGroup(0);
    Window->Tree().SelectOnly(Window->Tree().Child(nullptr, 0));
    Window->MoveWatchesToGroup(1);
    EXPECT_EQ(Window->CurrentGroup(), 1);

    TMemIniFile desktop;
    SaveWatchItems(desktop, true);
    LoadWatchItems(desktop);
    EXPECT_THAT(Expressions(0), ElementsAre("b"));
    EXPECT_THAT(Expressions(1), ElementsAre("a"));
}

TEST_F(WatchWindow, PastedLinesMakeOneWatchOnOneLine) {
    SetClipboardText("Items[\n  I]\n");
    ASSERT_TRUE(Window->EditAction(TEditAction::Paste));
    EXPECT_THAT(Expressions(0), ElementsAre("Items[   I]"));
    TMemIniFile desktop;
    SaveWatchItems(desktop, true);
    EXPECT_EQ(desktop.ReadString("Watches", "Watch0").find('\n'), std::string::npos);
}

TEST_F(WatchWindow, DeletingTakesEachSelectedWatchOnceAndFocusesTheNext) {
    for (const char* expression : {"a", "b", "c", "d"})
        Window->AddWatch(expression);
    TVirtualTree& tree = Window->Tree();
    // A row below a watch stands for a part of it: selecting both must not delete it twice, nor a neighbour.
    TVirtualNode* member = tree.AddChild(tree.Child(nullptr, 1));
    tree.SelectOnly(tree.Child(nullptr, 1));
    tree.SetSelected(member, true);
    Window->DeleteWatch();
    EXPECT_THAT(Expressions(0), ElementsAre("a", "c", "d"));
    EXPECT_EQ(Window->GetCurrentWatch()->Expr, "c");

    tree.SelectOnly(tree.Child(nullptr, 2));
    Window->DeleteWatch();
    EXPECT_EQ(Window->GetCurrentWatch()->Expr, "c");
}

TEST_F(WatchWindow, AnExpressionEditedInPlaceMustNotBeBlank) {
    Window->AddWatch("a");
    TVirtualNode& row = *Window->Tree().Child(nullptr, 0);
    std::string message;
    AnswerNextMessage("OKButton", &message);
    Window->Tree().OnNewText(row, 0, "  ");
    EXPECT_EQ(message, "Expression must not be blank");
    EXPECT_THAT(Expressions(0), ElementsAre("a"));
    WatchGroups()[0].Watches[0]->Evaluated = true;
    Window->Tree().OnNewText(row, 0, "b");
    EXPECT_THAT(Expressions(0), ElementsAre("b"));
    EXPECT_FALSE(WatchGroups()[0].Watches[0]->Evaluated);
}

TEST_F(WatchWindow, GroupsCycleAndTheFirstStays) {
    Window->AddWatchGroup("R&D");
    EXPECT_EQ(WatchGroups().Count(), 2);
    Window->CycleGroups(false);
    EXPECT_EQ(Window->CurrentGroup(), 0);
    Window->CycleGroups(true);
    EXPECT_EQ(Window->CurrentGroup(), 1);
    Window->DeleteGroup();
    ASSERT_EQ(WatchGroups().Count(), 1);
    EXPECT_EQ(Window->CurrentGroup(), 0);

    // The first group is never deleted, even beside others, and keeps its watches without asking.
    Window->AddWatch("kept");
    Window->AddWatchGroup("Other");
    Window->SelectGroup(0);
    Window->LocalMenu()->Update();
    EXPECT_FALSE(FindComponent<QAction>(Window.get(), "DeleteGroup")->isEnabled());
    Window->DeleteGroup();
    ASSERT_EQ(WatchGroups().Count(), 2);
    EXPECT_EQ(WatchGroups()[0].Name, "Watches");
    EXPECT_THAT(Expressions(0), ElementsAre("kept"));
}

TEST_F(WatchWindow, DeleteGroupAsksFirstAndNoKeepsTheWatches) {
    Window->AddWatchGroup("G");
    Window->AddWatch("x");
    AnswerNextMessage("NoButton");
    Window->DeleteGroup();
    EXPECT_EQ(WatchGroups().Count(), 2);
    EXPECT_THAT(Expressions(1), ElementsAre("x"));
}

/// Walks a value once the test says the walk has come, and names its type only then.
struct TLaterInspector : IOTAExpressionInspector {
    explicit TLaterInspector(Ref<IOTAThread> thread) : Thread(std::move(thread)) {}
    int AddNotifier(Ref<IOTAInspectorNotifier> notifier) override { return Notifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { Notifiers.Remove(index); }
    std::string GetTitleLine() override { return {}; }
    TExpressionInspectorStatusFlags GetStatusFlags() override { return {}; }
    TExpressionInspectorDisplayFlags GetDisplayFlags() override { return {}; }
    void SetDisplayFlags(TExpressionInspectorDisplayFlags) override {}
    int GetCurrentRange() override { return 0; }
    int SetCurrentRange(int) override { return 0; }
    int GetMemberCount(TExpressionInspectorMemberType) override { return 0; }
    std::string GetMemberName(TExpressionInspectorMemberType, int) override { return {}; }
    std::string GetMemberValue(TExpressionInspectorMemberType, int) override { return {}; }
    TExpressionInspectorMemberFlags GetMemberFlags(TExpressionInspectorMemberType, int) override { return {}; }
    std::string GetMemberType(TExpressionInspectorMemberType, int) override { return {}; }
    TOTAAddress GetMemberAddress(TExpressionInspectorMemberType, int) override { return 0; }
    bool GetMemberError(TExpressionInspectorMemberType, int) override { return false; }
    std::string GetMemberFullExpression(TExpressionInspectorMemberType, int) override { return {}; }
    bool ChangeMemberValue(TExpressionInspectorMemberType, int, std::string_view) override { return false; }
    Ref<IOTAExpressionInspector> SubInspectMember(TExpressionInspectorMemberType, int,
                                                  TOTAEvaluateResult& result) override {
        result = TOTAEvaluateResult::Error;
        return nullptr;
    }
    bool GetCanExpand() override { return false; }
    bool GetExpanded() override { return false; }
    void SetExpanded(bool) override {}
    std::string GetErrorMessage() override { return {}; }
    int GetFrameNumber() override { return -1; }
    TOTAEvaluateResult SetFrameNumber(int) override { return TOTAEvaluateResult::Error; }
    Ref<IOTAThread> GetThread() override { return Thread; }
    TOTAEvaluateResult Refresh(bool) override { return TOTAEvaluateResult::Ok; }
    TOTAAddress GetAddress() override { return 0; }
    std::string GetTypeName() override { return Type; }
    std::string GetValue() override { return {}; }
    std::string GetFullExpression() override { return {}; }
    bool GetUseVisualizer() override { return true; }
    void SetUseVisualizer(bool) override {}

    void Walked(std::string type) {
        Type = std::move(type);
        for (const auto& notifier : Notifiers.Items())
            notifier->InspectComplete(Ref<IOTAExpressionInspector>(this));
    }

    Ref<IOTAThread> Thread;
    std::string Type;
    TNotifierList<IOTAInspectorNotifier> Notifiers;
};

/// A debugger whose walks of values answer later, as the real one's do.
struct TWalkingDebugger : TStoppedDebugger, IOTADebuggerInspectorLater {
    using TStoppedDebugger::TStoppedDebugger;
    TOTAEvaluateResult CreateInspectorLater(std::string_view, std::string_view, int,
                                            Ref<IOTAExpressionInspector>& inspector) override {
        Walk = New<TLaterInspector>(Process->Thread);
        inspector = Walk;
        return TOTAEvaluateResult::Deferred;
    }
    Ref<TLaterInspector> Walk;
};

/// Shows points as "<x, y>".
struct TPointReplacer : IOTADebuggerVisualizerValueReplacer {
    std::string GetVisualizerIdentifier() override { return "points"; }
    std::string GetVisualizerName() override { return "Points"; }
    std::string GetVisualizerDescription() override { return {}; }
    std::vector<TOTAVisualizedType> GetSupportedTypes() override { return {{"TPoint"}}; }
    std::string GetReplacementValue(const TOTAVisualizedValue&) override { return "<21, 2>"; }
};

struct WatchVisualizers : TStoppedTest {
    WatchVisualizers() {
        Walking = New<TWalkingDebugger>("walking", Log);
        Debugger = Walking;
        DebugMgr->RegisterDebugger(Debugger);
        DebugMgr->ActivateDebugger(Debugger);
        Debugger->StartStopped();
        DebugMgr->DebuggerVisualizers.Add(Points);
        Window = std::make_unique<TWatchWindow>();
    }
    ~WatchVisualizers() override {
        Window.reset();
        WatchGroups().Clear();
        DebugMgr->DebuggerVisualizers.Remove(Points);
    }
    std::string Value() { return Window->Tree().OnGetText(*Window->Tree().Child(nullptr, 0), 1); }

    Ref<TWalkingDebugger> Walking;
    Ref<IOTADebuggerVisualizer> Points = New<TPointReplacer>();
    std::unique_ptr<TWatchWindow> Window;
};

// A record's evaluation names no type, and its walk does: the watch shows through the visualizer of that type however
// the two come, even where the stop's names are spelled at last while the walk is on its way, so that the value is
// read again after the walk has come.
TEST_F(WatchVisualizers, AWatchShowsThroughTheVisualizerOfTheTypeThatItsWalkNames) {
    Thread().Values["P"] = {.Result = TOTAEvaluateResult::Ok, .Text = "(X: 21; Y: 2)"};
    for (const bool spelledMeanwhile : {false, true}) {
        Window->AddWatch("P");
        Window->Show();
        ASSERT_TRUE(WaitUntil([&] { return Walking->Walk && !Walking->Walk->Notifiers.Empty(); })) << spelledMeanwhile;
        if (spelledMeanwhile)
            DebugMgr->EvDeclaredSpellingChanged.Send();
        const auto evaluations = Thread().Evaluated.size();
        Walking->Walk->Walked("TPoint");
        ASSERT_TRUE(WaitUntil([&] { return Value() == "<21, 2>"; })) << spelledMeanwhile << " " << Value();
        if (spelledMeanwhile)
            ASSERT_TRUE(WaitUntil([&] { return Thread().Evaluated.size() > evaluations; }));
        EXPECT_EQ(Value(), "<21, 2>") << spelledMeanwhile;
        Window->Tree().SelectOnly(Window->Tree().Child(nullptr, 0));
        Window->DeleteWatch();
        Walking->Walk = nullptr;
    }
}

}  // namespace
}  // namespace tavrin
