/*
 * Exercises the expression inspector from its flag conversions and range dialog up to whole
 * inspector windows, against a scripted kernel. A TFakeInspect stands for one kernel walk: a test
 * fills it, hands it over through OnInspect, Wrap or CreateDebugInspector, and checks what the
 * inspector or window shows. Deferred reads follow one order: the fake reports DeferredResult(n),
 * the test sets Last to Ok, then sends EvApiComplete with the same n in ErrNum, and for a window
 * pumps before it looks. Tests that open inspector windows close them with DoneDbgInsp, since the
 * windows are listed globally by InspectorWindows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "debug-interface/Kernel.h"
#include "debug-interface/KernelHolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <thread>

#include "tests/drossel/engine/Engine.h"
#include "tests/support/Gui.h"

#include "base/Format.h"
#include "drossel/engine/VornDebugOpts.h"
#include "jostrin/DbgInsp.h"
#include "jostrin/Range.h"
#include "jostrin/VornInspector.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "ui/QtText.h"

namespace jostrin {
namespace {

using testing::ElementsAre;
using enum TExpressionInspectorMemberFlag;
using TMember = vorn::TInspectMember;

// Flags passed here replace the default instead of adding to it, so Member("Inner", "(...)",
// MemberCanInspect) can be inspected but not modified.
TMember Member(std::string name, std::string value, uint32_t flags = kernel_bits::MemberCanChange) {
    return {.Name = std::move(name), .Type = "Integer", .Value = std::move(value), .Flags = flags};
}

/// A kernel walk whose members and children the test sets.
struct TFakeInspect : vorn::IVornInspect {
    // By default the walk has succeeded: GetError goes by ErrorText being non-empty, so setting
    // that text is how a test makes the expression fail while the call itself still returns Ok.
    std::string Expr = "x", Type = "TThing", Value = "(...)", ErrorText;
    uint32_t Kind = KindWithMembers, Status = 0;
    std::vector<TMember> Data;
    // An ancestor claims a run of Data through MemberStart and MemberCount: start 0 and count 2
    // take the first two members as inherited.
    std::vector<vorn::TInspectAncestor> Ancestors;
    /// The walks of data members, by kernel index; a missing one fails.
    std::map<uint32_t, Ref<TFakeInspect>> Children;
    // Reported by GetLastResult and by Refresh alike. While it is deferred the walk counts no
    // members, so a test that finishes a read sets it to Ok before sending the notice; in the
    // other order the listener would still find nothing.
    vorn::TResult Last = vorn::Ok;
    // Call counters, from which tests tell that a walk was let go or read again, and how often.
    int Closed = 0, Refreshes = 0;
    /// The kernel answers each member later, when the test lets it.
    bool MembersLater = false;

    vorn::TResult GetLastResult() override { return Last; }
    uint32_t GetKind() override { return Kind; }
    uint32_t GetStatus() override { return Status; }
    bool GetError() override { return !ErrorText.empty(); }
    std::string GetExpression() override { return Expr; }
    std::string GetFullExpression() override { return Expr; }
    std::string GetTypeName() override { return Type; }
    std::string GetAddress() override { return "$1000"; }
    std::string GetValue() override { return Value; }
    std::string GetErrorText() override { return ErrorText; }
    /// Until it has read, as the kernel's walks, it has no members.
    uint32_t GetMemberCount(vorn::TMemberList list) override {
        // Only a deferred Last hides the members; with an error in Last the count is still
        // Data.size(). Lists other than Data are empty here.
        return list == vorn::TMemberList::Data && !vorn::IsDeferred(Last) ? static_cast<uint32_t>(Data.size()) : 0;
    }
    uint32_t GetAncestorCount() override { return static_cast<uint32_t>(Ancestors.size()); }
    // An index at or past GetAncestorCount makes at() throw instead of returning an error result,
    // so callers have to stay within the count.
    vorn::TResult GetAncestor(uint32_t index, vorn::TInspectAncestor& ancestor) override {
        ancestor = Ancestors.at(index);
        return vorn::Ok;
    }
    // Unlike GetMemberCount this does not look at Last. The index is checked before MembersLater,
    // so a bad index fails at once and a good one gives deferred call 6 with member left
    // untouched; the notice that ends such a wait must therefore carry ErrNum 6.
    vorn::TResult GetMember(vorn::TMemberList list, uint32_t index, TMember& member) override {
        if (list != vorn::TMemberList::Data || index >= Data.size())
            return vorn::ErrorResult(9);
        if (MembersLater)
            return vorn::DeferredResult(6);
        member = Data[index];
        return vorn::Ok;
    }
    // Leaves Data alone: a test changes the values first, and the refresh makes the inspector
    // fetch them again. For a deferred re-read, Last has to be set before the refresh is asked
    // for.
    vorn::TResult Refresh() override {
        ++Refreshes;
        return Last;
    }
    // Fails unless a test sets BindResult to Ok. The call is counted either way, so a bind that
    // came too early would show in Binds.
    vorn::TResult Bind() override {
        ++Binds;
        return BindResult;
    }
    uint32_t SetDisplayFlags(uint32_t) override { return 0; }
    // Finds the child by index alone, whatever the list. It returns Ok even when the child's own
    // Last is deferred, so the caller has to ask the child whether it has finished reading. An
    // index without an entry fails and leaves inspect unchanged.
    vorn::TResult Inspect(vorn::TMemberList, uint32_t index, Ref<vorn::IVornInspect>& inspect) override {
        const auto found = Children.find(index);
        if (found == Children.end())
            return vorn::ErrorResult(9);
        inspect = found->second;
        return vorn::Ok;
    }
    // Refused unless the test gave the walk StatusHasRange. An accepted range replaces Data with
    // generated members: SetRange(40, 2) leaves "[40]" with value 0 and "[41]" with value 1.
    // RangesSet grows after the check, so it counts accepted ranges only.
    vorn::TResult SetRange(int32_t start, uint32_t count) override {
        if (!(Status & kernel_bits::StatusHasRange))
            return vorn::ErrorResult(9);
        ++RangesSet;
        RangeStart = start;
        RangeCount = count;
        Status |= kernel_bits::StatusRangeLimited;
        Data.clear();
        // The index is cast to int before it is added, which keeps the sum signed: a start of -1
        // names its elements [-1], [0] and so on.
        for (uint32_t index = 0; index < count; ++index)
            Data.push_back(Member(Format("[%d]", start + static_cast<int>(index)), std::to_string(index)));
        return vorn::Ok;
    }
    int32_t GetRangeStart() override { return RangeStart; }
    void Close() override { ++Closed; }

    int32_t RangeStart = 0;
    uint32_t RangeCount = 0;
    int RangesSet = 0;
    vorn::TResult BindResult = vorn::ErrorResult(9);
    int Binds = 0;
};

// Counts the two completions apart, so a test can tell a finished inspection from a refresh and
// see that a repeated notice adds nothing.
struct TNotes : IOTAInspectorNotifier {
    int Inspected = 0, Refreshed = 0;
    void InspectComplete(const Ref<IOTAExpressionInspector>&) override { ++Inspected; }
    void RefreshComplete(const Ref<IOTAExpressionInspector>&) override { ++Refreshed; }
};

// Starts the scripted engine and stops thread 1 at Line4, so test bodies begin with a current
// thread and a place to evaluate at. DoneDebugOptions in the destructor pairs with
// InitDebugOptions in the constructor, which has to come before the options are first used.
struct Inspector : drossel::test::TEngineTest {
    Inspector() {
        drossel::InitDebugOptions();
        // The options outlive each test: every test starts from their defaults.
        drossel::GlobalVornDebuggerOptions()->Assign(drossel::TVornDebugOptions());
        Start();
        Proc().StopThread(1, vorn::stop::Plain, Line4);
        Pump();
    }
    ~Inspector() override { drossel::DoneDebugOptions(); }

    // Dereferences the current thread unchecked, so it is for use while the process is still
    // listed; a test that removes the process has to call Wrap before that.
    drossel::TThread& Thread() { return *Debugger->ProcessList().CurrentThread(); }
    // Builds an inspector straight from a prepared walk on the current thread, without an
    // expression being evaluated, so OnInspect is not involved. Grouping gathers inherited members
    // under one entry per ancestor that has some.
    Ref<TDebuggerExpressionInspector> Wrap(const Ref<TFakeInspect>& inspect, bool group = true) {
        return TDebuggerExpressionInspector::Wrap(inspect, Thread(), {.GroupAncestors = group});
    }
    // The kernel's side of the same thread. Its OnInspect answers the inspections that Create and
    // Inspect start, and so has to be set before either is called.
    drossel::test::TScriptedThread& KernelThread() { return *Proc().Threads.at(1); }
};

TEST(InspectorFlags, KernelBitsBecomeTheSetsOfThePlugInInterface) {
    using enum TExpressionInspectorStatusFlag;
    EXPECT_EQ(StatusFlagsFromKernel(0x8 | 0x2 | 0x10 | 0x4 | 0x20),
              TExpressionInspectorStatusFlags({CanModify, HasRange, RangeLimited, Invalid, Blank}));
    // These two bits have no counterpart in the status set; they are dropped and do not make the
    // conversion fail.
    EXPECT_EQ(StatusFlagsFromKernel(0x1 | 0x40), TExpressionInspectorStatusFlags{});
    EXPECT_EQ(MemberFlagsFromKernel(0x1 | 0x2 | 0x800),
              TExpressionInspectorMemberFlags({Modifiable, Inspectable, OnDemand}));
    // Display bits go both ways unchanged.
    for (const uint32_t bits : {0x1u, 0x80u, 0x40u, 0x2u, 0x4u, 0x8u, 0xCFu})
        EXPECT_EQ(DisplayFlagsToKernel(DisplayFlagsFromKernel(bits)), bits) << bits;
    // The round trip above would also hold if two flags were swapped in both directions; this ties
    // one bit to its flag.
    EXPECT_EQ(DisplayFlagsFromKernel(0x80),
              TExpressionInspectorDisplayFlags(TExpressionInspectorDisplayFlag::FullyQualifiedNames));
}

// The list goes "a", then "B", "a"; the empty name is skipped; "A" matches "a" without regard to
// case, so the older entry goes and the new spelling moves to the front, leaving "A", "B".
TEST(InspectorHistory, KeepsTheNewestFirstOnceWithoutCaseAndAtMostAHundred) {
    std::vector<std::string> history;
    for (const char* name : {"a", "B", "", "A"})
        AddToHistory(history, name);
    EXPECT_THAT(history, ElementsAre("A", "B"));
    // Two names and the numbers 0 to 149 make 152 additions; the cap leaves 100 entries, with the
    // number added last in front.
    for (int index = 0; index < 150; ++index)
        AddToHistory(history, std::to_string(index));
    EXPECT_EQ(history.size(), 100u);
    EXPECT_EQ(history.front(), "149");
}

// The first argument picks the evaluator. Evaluators 0, 8 and PascalEvaluator share the call-like
// form; 7 puts parentheses round both the type and the operand, so that a type such as dog* stays
// in one piece. One without a cast form, here 4, yields nullopt, which callers have to expect.
TEST(InspectorTypeCast, EachLanguageHasItsForm) {
    EXPECT_EQ(TypeCastExpression(0, "TDog", "Pet"), "TDog(Pet)");
    EXPECT_EQ(TypeCastExpression(8, "TDog", "Pet"), "TDog(Pet)");
    EXPECT_EQ(TypeCastExpression(vorn::PascalEvaluator, "TDog", "Pet"), "TDog(Pet)");
    EXPECT_EQ(TypeCastExpression(7, "dog*", "pet"), "(dog*)(pet)");
    EXPECT_EQ(TypeCastExpression(4, "T", "p"), std::nullopt);
}

// SetEndVal takes a count, not a last index. A start is held within -32768 to 32767 and a count
// within 1 to 32767, so 40000 and 0 become 32767 and 1. The setters clamp at once, and the edit
// box shows the clamped number too.
TEST(InspectorRange, TheDialogKeepsItsNumbersInItsLimits) {
    // Qt widgets can be built only once an application object exists, so this comes before the
    // dialog is constructed.
    NeedApplication();
    TRangeDlg dialog;
    const struct {
        int Start, Count, ShownStart, ShownCount;
    } cases[] = {{40000, 0, 32767, 1}, {-40000, 40000, -32768, 32767}, {5, 10, 5, 10}};
    for (const auto& [start, count, shownStart, shownCount] : cases) {
        dialog.SetStartVal(start);
        dialog.SetEndVal(count);
        EXPECT_EQ(dialog.GetStartVal(), shownStart);
        EXPECT_EQ(dialog.GetEndVal(), shownCount);
        EXPECT_EQ(FromQt(dialog.findChild<QLineEdit*>("StartVal")->text()), std::to_string(shownStart));
    }
}

// The dialog asks for the start first and for the count only after the start has been answered.
// Keeping the answer callbacks in asked lets the test reply late and to a check that has been
// given up.
TEST(InspectorRange, OkWaitsForTheDebuggersAnswersAndHearsOnlyThoseOfItsLastCheck) {
    NeedApplication();
    using TAnswer = std::function<void(std::optional<std::string>, std::string)>;
    std::vector<std::pair<std::string, TAnswer>> asked;
    TRangeDlg dialog([&](std::string expression, TAnswer answer) { asked.emplace_back(expression, answer); });
    std::vector<std::string> errors;
    bool greyed = false, openAfterStaleAnswers = false, openAfterRefusal = false;
    // The script has to be registered before Execute, which does not return until the dialog has
    // closed. The flags live outside the lambda so that they can be checked afterwards.
    OnNextDialog([&](QWidget& shown) {
        auto* ok = shown.findChild<QPushButton*>("OKButton");
        // QLineEdit::setText does not emit textEdited, which Qt sends for the user's own edits;
        // emitting it here makes the change pass for typing, and that is what gives up a running
        // check.
        const auto type = [&](const char* box, const char* text) {
            auto* edit = shown.findChild<QLineEdit*>(box);
            edit->setText(text);
            Q_EMIT edit->textEdited(text);
        };
        type("StartVal", "First");
        type("EndVal", "Size");
        ClickButton(shown, "OKButton");
        greyed = !ok->isEnabled();
        // Typing meanwhile gives that check up; OK asks again, of what is typed now.
        type("EndVal", "Size div 2");
        ClickButton(shown, "OKButton");
        // Two checks have run so far and each has asked for its start alone, so both questions are
        // "First"; neither count has been asked yet.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].first, "First");
        EXPECT_EQ(asked[1].first, "First");
        // The first check's answer is not heard: the second check still waits for its own.
        asked[0].second("3", {});
        // Had the late "3" been heard, the dialog would have gone on to ask for a count and asked
        // would hold three entries.
        openAfterStaleAnswers = shown.isVisible() && !ok->isEnabled() && asked.size() == 2;
        // A count out of its limits is refused, and the dialog stays open.
        asked[1].second("4", {});
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_EQ(asked[2].first, "Size div 2");
        // The reply to the message has to be in place before the refusing answer is given, because
        // the message comes up during that call. The pointer into errors stays valid as nothing
        // else is added to the vector.
        AnswerNextMessage("OKButton", &errors.emplace_back());
        asked[2].second("0", {});
        openAfterRefusal = shown.isVisible() && ok->isEnabled();
        // A refusal ends the whole check, so OK starts over with the start: asked[3] is answered
        // with 4, asked[4] with the count 7, and that last answer closes the dialog.
        ClickButton(shown, "OKButton");
        ASSERT_EQ(asked.size(), 4u);
        asked[3].second("4", {});
        ASSERT_EQ(asked.size(), 5u);
        asked[4].second("7", {});
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(openAfterStaleAnswers);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(dialog.GetStartVal(), 4);
    EXPECT_EQ(dialog.GetEndVal(), 7);
}

// An answer of nullopt means that the evaluation failed, and the string beside it is the reason,
// which the dialog shows word for word.
TEST(InspectorRange, AnExpressionThatCannotBeEvaluatedSaysWhyAndCancelNeedsNoAnswer) {
    NeedApplication();
    std::function<void(std::optional<std::string>, std::string)> pending;
    TRangeDlg dialog([&](std::string, auto answer) { pending = std::move(answer); });
    std::string error;
    OnNextDialog([&](QWidget& shown) {
        ClickButton(shown, "OKButton");
        AnswerNextMessage("OKButton", &error);
        // std::exchange empties pending before the callback runs, so the next OK puts a fresh
        // callback there and the one used up cannot be called a second time.
        std::exchange(pending, nullptr)(std::nullopt, "Unknown identifier 'Nothing'");
        // This OK leaves a question open on purpose: Cancel has to close the dialog without
        // waiting for the reply.
        ClickButton(shown, "OKButton");
        ClickButton(shown, "CancelButton");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(error, "Unknown identifier 'Nothing'");
    // An answer after the dialog has closed changes nothing.
    std::exchange(pending, nullptr)("5", {});
    // The late "5" would have become the start if the closed dialog still listened; it keeps the 0
    // it had.
    EXPECT_EQ(dialog.GetStartVal(), 0);
}

TEST_F(Inspector, APlugInsWaitForTheKernelEndsAtItsNoticeAndServesNothingElse) {
    // The kernel's notice comes from its own thread; the completion is delivered on this one.
    bool served = false, completed = false;
    // Posted before the wait begins, so it is ready to run throughout; if WaitForKernel served
    // ordinary posted calls, served would be true by the time it returns.
    Post(nullptr, [&] { served = true; });
    // The completion is queued first and EventsPending is called after it, so the waiting thread
    // has something to fetch when it is woken.
    std::thread kernel([this, &completed] {
        Synchronize([&] {
            Kernel.Session->Queue.push_back([&completed] {
                completed = true;
                vorn::TErrInfo info{.Kind = vorn::TErrInfoKind::InspectMember};
                drossel::DebuggerKernel()->ApiComplete(info);
            });
        });
        drossel::DebuggerKernel()->EventsPending();
    });
    WaitForKernel([&] { return completed; });
    // The thread refers to locals of this test, and destroying a std::thread that is still
    // joinable terminates the program, so the join comes before any of them goes out of scope.
    kernel.join();
    EXPECT_TRUE(completed);
    // Neither the windows nor posted calls ran inside the wait.
    EXPECT_FALSE(served);
    // The posted call was held back, not lost: the first pump after the wait runs it.
    Pump();
    EXPECT_TRUE(served);
}

TEST_F(Inspector, AnInspectorOfTheShownPlaceFollowsTheFrameThatTheUserChooses) {
    // Frames run from the innermost outwards and are chosen by numbers from 1, so ChooseFrame(2)
    // goes to PASCALMAIN at Line3.
    KernelThread().Frames = {"app.Inner", "PASCALMAIN"};
    KernelThread().FramePcs = {Line4, Line3};
    std::vector<Ref<TFakeInspect>> walks;
    KernelThread().OnInspect = [&walks](std::string_view expr, Ref<vorn::IVornInspect>& inspect) {
        const auto walk = New<TFakeInspect>();
        walk->Expr = std::string(expr);
        // N takes the ordinal of its walk as its value, so reading "1" or "2" tells which walk the
        // inspector is using.
        walk->Data = {Member("N", std::to_string(walks.size() + 1))};
        walks.push_back(walk);
        inspect = walk;
        return vorn::Ok;
    };
    TOTAEvaluateResult result;
    const auto inspector = TDebuggerExpressionInspector::Create("x", result, {});
    ASSERT_EQ(result, TOTAEvaluateResult::Ok);
    EXPECT_EQ(inspector->GetMemberValue(TMemberType::DataMembers, 0), "1");

    // At the same place its walk is read again.
    EXPECT_EQ(inspector->Refresh(true), TOTAEvaluateResult::Ok);
    EXPECT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0]->Refreshes, 1);

    // In the caller's frame it walks the expression there, and lets the old walk go.
    Debugger->Frames().ChooseFrame(2);
    EXPECT_EQ(inspector->Refresh(true), TOTAEvaluateResult::Ok);
    ASSERT_EQ(walks.size(), 2u);
    EXPECT_EQ(walks[0]->Closed, 1);
    EXPECT_EQ(inspector->GetMemberValue(TMemberType::DataMembers, 0), "2");
    // The new frame is now the remembered place, so another refresh reuses the second walk and
    // opens no third.
    EXPECT_EQ(inspector->Refresh(true), TOTAEvaluateResult::Ok);
    EXPECT_EQ(walks.size(), 2u);
}

// Create still returns an object when it fails: it has no members and its Refresh reports Error,
// so a caller has to judge by result and not by the pointer. Presetting result to Ok shows that
// Create wrote to it.
TEST_F(Inspector, WithoutAProgramTheSetUpFails) {
    tavrin::DebugMgr->UnregisterDebugger(Debugger);
    TOTAEvaluateResult result = TOTAEvaluateResult::Ok;
    const auto inspector = TDebuggerExpressionInspector::Create("x", result, {});
    EXPECT_EQ(result, TOTAEvaluateResult::Error);
    EXPECT_EQ(inspector->GetMemberCount(TMemberType::DataMembers), 0);
    EXPECT_EQ(inspector->Refresh(true), TOTAEvaluateResult::Error);
    // Puts back the registration that the fixture made, so that teardown finds the debugger as it
    // was set up.
    tavrin::DebugMgr->RegisterDebugger(Debugger);
}

// TBase claims Base1 and Base2, which leaves A, B and C as the value's own members. The range
// count of 2 caps those to A and B, and with the entry for TBase that makes three. TObject has no
// members and gets no entry.
TEST_F(Inspector, InheritedMembersGatherUnderTheirAncestorAndOwnOnesAreCapped) {
    const auto walk = New<TFakeInspect>();
    walk->Data = {Member("Base1", "1"), Member("Base2", "2"), Member("A", "3"), Member("B", "4"), Member("C", "5")};
    walk->Ancestors = {{.Name = "TObject"}, {.Name = "TBase", .MemberStart = 0, .MemberCount = 2}};
    drossel::GlobalVornDebuggerOptions()->SetDefaultInspectorRangeCount(2);
    const auto inspector = Wrap(walk);

    ASSERT_EQ(inspector->GetMemberCount(TMemberType::DataMembers), 3);
    EXPECT_EQ(inspector->GetMemberName(TMemberType::DataMembers, 0), "TBase");
    EXPECT_EQ(inspector->GetMemberName(TMemberType::DataMembers, 1), "A");
    EXPECT_EQ(inspector->GetMemberValue(TMemberType::DataMembers, 2), "4");
    // An ancestor without methods gives the methods no entry.
    EXPECT_EQ(inspector->GetMemberCount(TMemberType::Methods), 0);

    TOTAEvaluateResult result;
    // Opening an ancestor's entry gives an inspector over just its run of members, with the
    // ancestor's name as its full expression.
    const auto base = inspector->SubInspectMember(TMemberType::DataMembers, 0, result);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->GetMemberCount(TMemberType::DataMembers), 2);
    EXPECT_EQ(base->GetMemberName(TMemberType::DataMembers, 1), "Base2");
    EXPECT_EQ(base->GetFullExpression(), "TBase");
}

// Inner has a child walk with a member, so it is expandable. Broken claims that it can be
// inspected, but its walk fails, and then it loses Inspectable as well. N was not marked for
// inspection and keeps just Modifiable. A member's full expression comes from its own walk, hence
// the empty string for N.
TEST_F(Inspector, AMemberIsExpandableOnlyWhenItsOwnWalkSucceedsAndHasMembers) {
    const auto walk = New<TFakeInspect>();
    const auto inner = New<TFakeInspect>();
    inner->Expr = "x.Inner";
    inner->Data = {Member("Count", "7")};
    walk->Data = {Member("Inner", "(...)", kernel_bits::MemberCanInspect),
                  Member("Broken", "?", kernel_bits::MemberCanInspect), Member("N", "1")};
    walk->Children = {{0, inner}};
    const auto inspector = Wrap(walk);

    EXPECT_EQ(inspector->GetMemberFlags(TMemberType::DataMembers, 0),
              TExpressionInspectorMemberFlags({Inspectable, Expandable}));
    EXPECT_EQ(inspector->GetMemberFullExpression(TMemberType::DataMembers, 0), "x.Inner");
    EXPECT_EQ(inspector->GetMemberFlags(TMemberType::DataMembers, 1), TExpressionInspectorMemberFlags{});
    EXPECT_EQ(inspector->GetMemberFlags(TMemberType::DataMembers, 2), TExpressionInspectorMemberFlags(Modifiable));
    EXPECT_EQ(inspector->GetMemberFullExpression(TMemberType::DataMembers, 2), "");
    EXPECT_TRUE(inspector->GetCanExpand());
}

// Member values and member inspectors are both cached. Refresh drops the values but keeps the
// inspector objects, so a caller holding one goes on using it, and it passes the refresh down: the
// inner walk is read again once.
TEST_F(Inspector, ARefreshReadsTheMembersAgainAndKeepsTheirInspectors) {
    const auto walk = New<TFakeInspect>();
    const auto inner = New<TFakeInspect>();
    inner->Data = {Member("Count", "7")};
    walk->Data = {Member("Inner", "(...)", kernel_bits::MemberCanInspect), Member("N", "1")};
    walk->Children = {{0, inner}};
    const auto inspector = Wrap(walk);
    TOTAEvaluateResult result;
    const auto before = inspector->SubInspectMember(TMemberType::DataMembers, 0, result);
    EXPECT_EQ(before->GetMemberValue(TMemberType::DataMembers, 0), "7");
    EXPECT_EQ(inspector->GetMemberValue(TMemberType::DataMembers, 1), "1");

    walk->Data[1].Value = "2";
    inner->Data[0].Value = "8";
    EXPECT_EQ(inspector->GetMemberValue(TMemberType::DataMembers, 1), "1");  // cached until the refresh
    EXPECT_EQ(inspector->Refresh(true), TOTAEvaluateResult::Ok);
    EXPECT_EQ(inspector->GetMemberValue(TMemberType::DataMembers, 1), "2");
    EXPECT_EQ(inspector->SubInspectMember(TMemberType::DataMembers, 0, result), before);
    EXPECT_EQ(before->GetMemberValue(TMemberType::DataMembers, 0), "8");
    EXPECT_EQ(inner->Refreshes, 1);

    walk->Last = vorn::ErrorResult(3);
    EXPECT_EQ(inspector->Refresh(true), TOTAEvaluateResult::Error);
}

// A walk is closed through its thread. When the thread's end is announced while the thread is
// still listed, the inspector closes the walk and drops thread and members; once the process has
// been removed it lets the walk go without calling Close.
TEST_F(Inspector, WhenTheThreadEndsItHoldsNothingAndTheGoneThreadIsNotAskedToClose) {
    const auto walk = New<TFakeInspect>();
    walk->Data = {Member("N", "1")};
    auto inspector = Wrap(walk);
    inspector->ThreadDestroyed(Ref<IOTAThread>(&Thread()));
    EXPECT_EQ(walk->Closed, 1);  // its thread is still there
    EXPECT_EQ(inspector->GetMemberCount(TMemberType::DataMembers), 0);
    EXPECT_FALSE(inspector->GetThread());

    const auto other = New<TFakeInspect>();
    inspector = Wrap(other);
    // The Ref keeps the process object alive beyond its removal from the list, so the reference
    // given to Remove stays valid.
    const Ref<drossel::TProcess> process(Debugger->ProcessList().Current());
    Debugger->ProcessList().Remove(*process);
    inspector = nullptr;
    EXPECT_EQ(other->Closed, 0);
}

// Create returns at once with Deferred and keeps the evaluator held until the notice for its own
// call comes. Both the kind and ErrNum have to match: InspectMember with 4 and InspectResult with
// 9 each fit in one of them and change nothing.
TEST_F(Inspector, ADeferredInspectionTellsItsNotifiersAndReleasesTheEvaluatorOnce) {
    const auto walk = New<TFakeInspect>();
    walk->Last = vorn::DeferredResult(4);
    walk->Data = {Member("N", "1"), Member("M", "2")};
    KernelThread().OnInspect = [walk](std::string_view, Ref<vorn::IVornInspect>& inspect) {
        inspect = walk;
        return vorn::DeferredResult(4);
    };
    TOTAEvaluateResult result;
    const auto inspector = TDebuggerExpressionInspector::Create("x", result, {});
    EXPECT_EQ(result, TOTAEvaluateResult::Deferred);
    EXPECT_TRUE(Debugger->Evaluator().Held());
    const auto notes = New<TNotes>();
    inspector->AddNotifier(notes);
    // Members asked for while the walk reads are none, and are counted again once it has read.
    EXPECT_EQ(inspector->GetMemberCount(TMemberType::DataMembers), 0);

    // Neither a notice of another kind nor another call's of the same kind is its own.
    for (vorn::TErrInfo other : {vorn::TErrInfo{.Kind = vorn::TErrInfoKind::InspectMember, .ErrNum = 4},
                                 vorn::TErrInfo{.Kind = vorn::TErrInfoKind::InspectResult, .ErrNum = 9}}) {
        drossel::DebuggerKernel()->EvApiComplete.Send(other);
        EXPECT_TRUE(Debugger->Evaluator().Held());
        EXPECT_EQ(notes->Inspected, 0);
    }

    // Set before the notice goes out, because the handler asks the walk for its members and would
    // otherwise still be told that there are none.
    walk->Last = vorn::Ok;
    vorn::TErrInfo done{.Kind = vorn::TErrInfoKind::InspectResult, .ErrNum = 4};
    drossel::DebuggerKernel()->EvApiComplete.Send(done);
    EXPECT_FALSE(Debugger->Evaluator().Held());
    EXPECT_EQ(notes->Inspected, 1);
    EXPECT_EQ(inspector->GetMemberCount(TMemberType::DataMembers), 2);
    EXPECT_EQ(inspector->GetMemberName(TMemberType::DataMembers, 1), "M");
    // Sending the same notice twice must not complete the inspection twice: a second release could
    // free an evaluator that something else holds by then.
    drossel::DebuggerKernel()->EvApiComplete.Send(done);
    EXPECT_EQ(notes->Inspected, 1);
}

// Dropping the last reference has to release the evaluator, or it would stay held for a result
// that nobody takes. The inspector must also stop listening, since the notice sent afterwards
// would otherwise reach a destroyed object.
TEST_F(Inspector, AnInspectorFreedWhilePendingLetsTheEvaluatorGoAndHearsNothingMore) {
    KernelThread().OnInspect = [](std::string_view, Ref<vorn::IVornInspect>& inspect) {
        const auto walk = New<TFakeInspect>();
        walk->Last = vorn::DeferredResult(5);
        inspect = walk;
        return vorn::DeferredResult(5);
    };
    TOTAEvaluateResult result;
    auto inspector = TDebuggerExpressionInspector::Create("x", result, {});
    ASSERT_EQ(result, TOTAEvaluateResult::Deferred);
    const auto notes = New<TNotes>();
    inspector->AddNotifier(notes);
    inspector = nullptr;
    EXPECT_FALSE(Debugger->Evaluator().Held());
    vorn::TErrInfo done{.Kind = vorn::TErrInfoKind::InspectResult, .ErrNum = 5};
    drossel::DebuggerKernel()->EvApiComplete.Send(done);
    EXPECT_EQ(notes->Inspected, 0);
}

TEST_F(Inspector, AnExpressionUnknownAtTheLineIsInspectedWhereTheProgramStands) {
    int asked = 0;
    KernelThread().OnInspect = [&asked](std::string_view expr, Ref<vorn::IVornInspect>& inspect) {
        const auto walk = New<TFakeInspect>();
        walk->Expr = std::string(expr);
        walk->Data = {Member("N", "1")};
        // The post-increment gives the error to the first walk alone. OnInspect still returns Ok
        // for it, so the failure can be seen only in the walk's error text.
        if (asked++ == 0)
            walk->ErrorText = "Undeclared identifier";
        inspect = walk;
        return vorn::Ok;
    };
    Inspect("x", nullptr, {.FileIndex = 1, .LineNo = 3}, false);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(InspectorWindows().size(), 1u);
    TDebugInspector& window = *InspectorWindows().front();
    EXPECT_THAT(window.Rows(), ElementsAre(testing::Field(&TInspectRow::Name, "N")));
    EXPECT_EQ(window.HeaderText(), "x: TThing $1000");
    DoneDbgInsp();
}

// In a narrow window the header's start, the expression or the routine, stays in view as rows are chosen.
TEST_F(Inspector, TheHeaderShowsFromItsStart) {
    KernelThread().OnInspect = [](std::string_view expr, Ref<vorn::IVornInspect>& inspect) {
        const auto walk = New<TFakeInspect>();
        walk->Expr = std::string(expr);
        walk->Data = {Member("N", "1"), Member("M", "2")};
        inspect = walk;
        return vorn::Ok;
    };
    Inspect("ConverterForm.DirectionCombo.Items", nullptr, {}, false);
    ASSERT_EQ(InspectorWindows().size(), 1u);
    TDebugInspector& window = *InspectorWindows().front();
    const auto* header = window.findChild<QLineEdit*>("InstanceLabel");
    EXPECT_EQ(FromQt(header->text()), "ConverterForm.DirectionCombo.Items: TThing $1000");
    // QLineEdit scrolls to keep its cursor in view, and setText leaves the cursor at the end; a
    // long header shows its beginning only if the cursor is put back to 0.
    EXPECT_EQ(header->cursorPosition(), 0);
    window.SelectRow(1);
    EXPECT_EQ(header->cursorPosition(), 0);
    DoneDbgInsp();
}

// Here the walk itself is finished, so the number of members is known, but fetching any one of
// them is deferred. The window therefore opens with two rows whose names are still empty.
TEST_F(Inspector, MembersThatTheKernelAnswersLaterShowInTheWindowOnceTheyAreThereWithoutAWait) {
    NeedApplication();
    const auto walk = New<TFakeInspect>();
    walk->Data = {Member("N", "1"), Member("M", "2")};
    walk->MembersLater = true;
    KernelThread().OnInspect = [walk](std::string_view, Ref<vorn::IVornInspect>& inspect) {
        inspect = walk;
        return vorn::Ok;
    };
    const auto notice = [] {
        vorn::TErrInfo info{.Kind = vorn::TErrInfoKind::InspectMember, .ErrNum = 6};
        drossel::DebuggerKernel()->EvApiComplete.Send(info);
    };
    const auto names = [](const TDebugInspector& window) {
        TStrings texts;
        for (const auto& row : window.Rows())
            texts.push_back(row.Name);
        return texts;
    };

    // The window comes at once, its rows unread, and the evaluator is held for the member on its way.
    Inspect("x", nullptr, {}, false);
    ASSERT_EQ(InspectorWindows().size(), 1u);
    TDebugInspector& window = *InspectorWindows().front();
    EXPECT_THAT(names(window), ElementsAre("", ""));
    EXPECT_TRUE(Debugger->Evaluator().Held());

    // Cleared before the notice, which makes the window fetch the members again; were they still
    // deferred, the rows would stay empty. One notice is enough for both rows.
    walk->MembersLater = false;
    notice();
    Pump();
    EXPECT_THAT(names(window), ElementsAre("N", "M"));
    EXPECT_FALSE(Debugger->Evaluator().Held());
    DoneDbgInsp();
}

/// While the kernel reads the value again its walk shows nothing: the window keeps the rows that it shows, whatever
/// asks it to list them meanwhile, and shows the new ones once the read tells of them.
TEST_F(Inspector, AWindowKeepsItsRowsWhileTheValueIsReadAgain) {
    NeedApplication();
    const auto walk = New<TFakeInspect>();
    walk->Data = {Member("N", "1"), Member("M", "2")};
    KernelThread().OnInspect = [walk](std::string_view, Ref<vorn::IVornInspect>& inspect) {
        inspect = walk;
        return vorn::Ok;
    };
    const auto texts = [](const TDebugInspector& window) {
        TStrings shown;
        for (const auto& row : window.Rows())
            shown.push_back(row.Name + " = " + row.Value);
        return shown;
    };
    Inspect("x", nullptr, {}, false);
    ASSERT_EQ(InspectorWindows().size(), 1u);
    TDebugInspector& window = *InspectorWindows().front();
    ASSERT_THAT(texts(window), ElementsAre("N = 1", "M = 2"));

    walk->Data[0].Value = "5";
    // From here the walk counts no members, so a window that rebuilt its rows now would go empty.
    // SetCategory is called as well because it asks for the rows to be listed even though the
    // category stays the same.
    walk->Last = vorn::DeferredResult(8);
    window.UpdateInspector();
    window.SetCategory(TMemberType::DataMembers);
    EXPECT_THAT(texts(window), ElementsAre("N = 1", "M = 2"));
    walk->Last = vorn::Ok;
    vorn::TErrInfo info{.Kind = vorn::TErrInfoKind::InspectResult, .ErrNum = 8};
    drossel::DebuggerKernel()->EvApiComplete.Send(info);
    Pump();
    EXPECT_THAT(texts(window), ElementsAre("N = 5", "M = 2"));
    DoneDbgInsp();
}

// A bind asked while the value is read again, or while the evaluator reads something else, waits for that read and
// binds then: the window is never told that it cannot be bound because it was busy.
TEST_F(Inspector, ABindAskedWhileTheValueIsReadOrTheEvaluatorIsBusyBindsOnceItIsOver) {
    // Both passes expect the same: BindToObject returns without having called the walk's Bind, and
    // the bind follows by itself once the obstacle is gone, exactly once.
    NeedApplication();
    for (const bool rereading : {true, false}) {
        SCOPED_TRACE(rereading ? "while the value is read again" : "while the evaluator is busy");
        const auto walk = New<TFakeInspect>();
        walk->Data = {Member("N", "1")};
        // Bind fails by default in the fake, so without this Bound would stay false even after the
        // postponed bind had run.
        walk->BindResult = vorn::Ok;
        TDebugInspector* window = CreateDebugInspector(Ref<vorn::IVornInspect>(walk), nullptr, {}, NoPoint, 0, false);
        ASSERT_TRUE(window);
        // A call number that nothing else in this test uses. Its entry in Pending makes the
        // evaluator busy with work that is not the window's, and erasing the entry ends that work.
        constexpr uint16_t readAside = 999;
        if (rereading) {
            walk->Last = vorn::DeferredResult(8);
            window->UpdateInspector();
        } else {
            Kernel.Session->Pending[readAside] = {.Kind = vorn::TErrInfoKind::EvalResult};
        }
        window->BindToObject();
        EXPECT_EQ(walk->Binds, 0);
        EXPECT_FALSE(window->Bound());
        if (rereading) {
            walk->Last = vorn::Ok;
            vorn::TErrInfo info{.Kind = vorn::TErrInfoKind::InspectResult, .ErrNum = 8};
            drossel::DebuggerKernel()->EvApiComplete.Send(info);
        } else {
            Kernel.Session->Pending.erase(readAside);
        }
        Pump();
        // The bind asked again waits with the debugger's other actions for the idle time.
        tavrin::DebugMgr->DebuggerActionQueue.InvokeItems();
        Pump();
        EXPECT_EQ(walk->Binds, 1);
        EXPECT_TRUE(window->Bound());
        DoneDbgInsp();
    }
}

TEST_F(Inspector, AWindowsInspectorWaitsForNoMembersWalkAndHearsOfEachLevelOnceItHasCome) {
    // Shape.Origin.Corner: each member's own walk answers later.
    const auto shape = New<TFakeInspect>(), origin = New<TFakeInspect>(), corner = New<TFakeInspect>();
    shape->Data = {Member("Origin", "(...)", kernel_bits::MemberCanInspect)};
    origin->Data = {Member("Corner", "(...)", kernel_bits::MemberCanInspect)};
    corner->Data = {Member("X", "1")};
    shape->Children[0] = origin;
    origin->Children[0] = corner;
    // Separate call numbers let the test finish the two levels one at a time: the notice for 21
    // must not complete the walk of Corner, which waits for 22.
    origin->Last = vorn::DeferredResult(21);
    corner->Last = vorn::DeferredResult(22);
    const auto arrive = [](TFakeInspect& walk, int call) {
        walk.Last = vorn::Ok;
        vorn::TErrInfo info{.Kind = vorn::TErrInfoKind::InspectResult, .ErrNum = call};
        drossel::DebuggerKernel()->EvApiComplete.Send(info);
    };
    const auto notes = New<TNotes>();
    // Taken before the inspector is made and compared at the end: an unchanged count shows that no
    // step in between made the main thread wait for the kernel.
    const uint64_t waits = vorn::MainThreadWaits();
    const auto inspector = TDebuggerExpressionInspector::Wrap(shape, Thread(), {.AnswerLater = true});
    inspector->AddNotifier(notes);
    // The member's value shows at once; it expands once its walk is there, which the window hears of.
    EXPECT_EQ(inspector->GetMemberValue(TMemberType::DataMembers, 0), "(...)");
    // Origin's walk is still deferred and so counts no members, which leaves the member without
    // Expandable for now.
    EXPECT_FALSE(inspector->GetMemberFlags(TMemberType::DataMembers, 0).Has(Expandable));
    arrive(*origin, 21);
    // A member's walk that arrives is reported to the notifier of the inspector above as a
    // refresh, since the members shown there may have changed.
    EXPECT_EQ(notes->Refreshed, 1);
    ASSERT_TRUE(inspector->GetMemberFlags(TMemberType::DataMembers, 0).Has(Expandable));
    TOTAEvaluateResult result;
    const auto member = inspector->SubInspectMember(TMemberType::DataMembers, 0, result);
    ASSERT_TRUE(member);
    EXPECT_FALSE(member->GetMemberFlags(TMemberType::DataMembers, 0).Has(Expandable));
    // A level further down reaches the window through the level above it.
    arrive(*corner, 22);
    // The notifier was added to the top inspector only, so the second count shows that Corner's
    // arrival travelled up through the inspector of Origin.
    EXPECT_EQ(notes->Refreshed, 2);
    EXPECT_TRUE(member->GetMemberFlags(TMemberType::DataMembers, 0).Has(Expandable));
    EXPECT_EQ(vorn::MainThreadWaits(), waits);
}

// Follows one window through a wait, a cancel and a new expression, and then closes a second
// window in the middle of its wait. At each end the evaluator has to be released, or the next
// inspection could not start.
TEST_F(Inspector, AWindowWaitsForTheKernelWithoutHoldingTheUserAndCancelLeavesItUsable) {
    NeedApplication();
    std::vector<Ref<TFakeInspect>> walks;
    KernelThread().OnInspect = [&walks](std::string_view expr, Ref<vorn::IVornInspect>& inspect) {
        const auto walk = New<TFakeInspect>();
        walk->Expr = std::string(expr);
        walk->Data = {Member("N", "1")};
        // Each walk's reading is a call of its own.
        walk->Last = vorn::DeferredResult(static_cast<uint16_t>(4 + walks.size()));
        walks.push_back(walk);
        inspect = walk;
        return walk->Last;
    };
    const auto notice = [](vorn::TErrInfoKind kind, int call) {
        vorn::TErrInfo info{.Kind = kind, .ErrNum = call};
        drossel::DebuggerKernel()->EvApiComplete.Send(info);
    };

    // The call comes back at once: the window shows its busy row while the kernel works.
    Inspect("x", nullptr, {}, false);
    ASSERT_EQ(InspectorWindows().size(), 1u);
    TDebugInspector& window = *InspectorWindows().front();
    auto* busy = window.findChild<QWidget*>("BusyRow");
    EXPECT_TRUE(window.Awaiting());
    EXPECT_TRUE(busy->isVisible());
    // The type and the value's location come with the walk, so until then the header holds just
    // the expression as typed.
    EXPECT_EQ(window.HeaderText(), "x");
    EXPECT_TRUE(Debugger->Evaluator().Held());

    // Posted calls and the kernel's notices of other calls are served, and the wait goes on.
    bool served = false;
    Post(nullptr, [&served] { served = true; });
    // The first notice has the right number but another kind, the second the right kind but
    // another number; neither may end the wait.
    notice(vorn::TErrInfoKind::InspectMember, 4);
    notice(vorn::TErrInfoKind::InspectResult, 40);
    Pump();
    EXPECT_TRUE(served);
    EXPECT_TRUE(window.Awaiting());

    // Cancel lets the walk go; its answer, should it still come, changes nothing.
    ClickButton(window, "CancelButton");
    EXPECT_FALSE(window.Awaiting());
    EXPECT_FALSE(busy->isVisible());
    EXPECT_FALSE(Debugger->Evaluator().Held());
    EXPECT_EQ(walks[0]->Closed, 1);
    // The late answer is made as convincing as possible, with the walk finished and both kind and
    // number matching, so rows that stay empty show that the window no longer uses this walk.
    walks[0]->Last = vorn::Ok;
    notice(vorn::TErrInfoKind::InspectResult, 4);
    Pump();
    EXPECT_TRUE(window.Rows().empty());

    // The window takes the next expression, and shows it once the kernel has answered.
    Inspect("y", &window, {}, false);
    // Passing &window reuses the cancelled window, and a new walk is opened for it instead of the
    // closed one being taken up again.
    ASSERT_EQ(walks.size(), 2u);
    EXPECT_TRUE(window.Awaiting());
    walks[1]->Last = vorn::Ok;
    notice(vorn::TErrInfoKind::InspectResult, 5);
    Pump();
    EXPECT_FALSE(window.Awaiting());
    EXPECT_FALSE(Debugger->Evaluator().Held());
    EXPECT_THAT(window.Rows(), ElementsAre(testing::Field(&TInspectRow::Name, "N")));
    EXPECT_EQ(window.HeaderText(), "y: TThing $1000");
    // The second walk supplies the rows on display and so must stay open, unlike the cancelled
    // one.
    EXPECT_EQ(walks[1]->Closed, 0);

    // A window that goes while it waits lets its walk go too.
    Inspect("z", nullptr, {}, false);
    ASSERT_EQ(walks.size(), 3u);
    // Closes the windows while the third walk is still deferred; closing has to do what Cancel
    // did, which is to close the walk and release the evaluator.
    DoneDbgInsp();
    EXPECT_EQ(walks[2]->Closed, 1);
    EXPECT_FALSE(Debugger->Evaluator().Held());
}

// Another frame chosen, the memory changed or the names spelled anew while the window waits for a walk read before:
// once the walk has come, the window reads its value again, as it does for such a notice at any other time.
TEST_F(Inspector, AChangeToldWhileTheWindowWaitsForItsWalkIsReadOnceTheWalkHasCome) {
    NeedApplication();
    const auto walk = New<TFakeInspect>();
    walk->Data = {Member("N", "1")};
    KernelThread().OnInspect = [walk](std::string_view, Ref<vorn::IVornInspect>& inspect) {
        inspect = walk;
        return walk->Last;
    };
    // The first expression is read at once, so the window already has a value and a thread. Last
    // is made deferred only after that, which leaves the window waiting for "y" alone.
    Inspect("x", nullptr, {}, false);
    ASSERT_EQ(InspectorWindows().size(), 1u);
    TDebugInspector& window = *InspectorWindows().front();
    walk->Last = vorn::DeferredResult(4);
    Inspect("y", &window, {}, false);
    ASSERT_TRUE(window.Awaiting());
    Debugger->ProcessMemoryChanged(false);
    Debugger->EvDeclaredSpellingChanged.Send();
    Pump();
    ASSERT_TRUE(window.Awaiting());
    // A refresh during the wait would act on a walk that has not been read yet, so the notices are
    // only remembered; both together lead to a single refresh later.
    ASSERT_EQ(walk->Refreshes, 0);

    walk->Last = vorn::Ok;
    vorn::TErrInfo info{.Kind = vorn::TErrInfoKind::InspectResult, .ErrNum = 4};
    drossel::DebuggerKernel()->EvApiComplete.Send(info);
    Pump();
    EXPECT_FALSE(window.Awaiting());
    EXPECT_EQ(walk->Refreshes, 1) << "read again once, for both notices";
    EXPECT_THAT(window.Rows(), ElementsAre(testing::Field(&TInspectRow::Name, "N")));
    DoneDbgInsp();
}

// The same for a window's very first walk, before the window knows the thread it shows: the value it shows at last is
// read after the change.
TEST_F(Inspector, AChangeToldWhileANewWindowWaitsForItsFirstWalkIsReadOnceTheWalkHasCome) {
    NeedApplication();
    const auto walk = New<TFakeInspect>();
    walk->Data = {Member("N", "1")};
    // Deferred from the start, so unlike in the test before, the window has no earlier value or
    // thread by which it could match the notice to itself.
    walk->Last = vorn::DeferredResult(4);
    KernelThread().OnInspect = [walk](std::string_view, Ref<vorn::IVornInspect>& inspect) {
        inspect = walk;
        return walk->Last;
    };
    Inspect("x", nullptr, {}, false);
    ASSERT_EQ(InspectorWindows().size(), 1u);
    TDebugInspector& window = *InspectorWindows().front();
    ASSERT_TRUE(window.Awaiting());
    Debugger->ProcessMemoryChanged(false);
    Pump();
    ASSERT_TRUE(window.Awaiting());

    walk->Last = vorn::Ok;
    vorn::TErrInfo info{.Kind = vorn::TErrInfoKind::InspectResult, .ErrNum = 4};
    drossel::DebuggerKernel()->EvApiComplete.Send(info);
    Pump();
    EXPECT_FALSE(window.Awaiting());
    EXPECT_EQ(walk->Refreshes, 1) << "read again after the memory changed";
    EXPECT_THAT(window.Rows(), ElementsAre(testing::Field(&TInspectRow::Name, "N")));
    DoneDbgInsp();
}

TEST_F(Inspector, TheRangeCommandListsTheChosenElementsAndIgnoresTheSameRangeAgain) {
    NeedApplication();
    const auto walk = New<TFakeInspect>();
    // Without this status the fake's SetRange refuses, and no range would reach the walk.
    walk->Status = kernel_bits::StatusHasRange;
    walk->Data = {Member("[0]", "7"), Member("[1]", "8"), Member("[2]", "9")};
    TDebugInspector* window = CreateDebugInspector(Ref<vorn::IVornInspect>(walk), nullptr, {}, NoPoint, 0, false);
    ASSERT_TRUE(window);
    // The dialog has its boxes evaluated by the kernel before it accepts them, so even plain
    // numbers need a scripted answer.
    auto& answers = Kernel.Session->Answers;
    answers["40"] = {.ReturnCode = 0, .Value = "40"};
    answers["2"] = {.ReturnCode = 0, .Value = "2"};
    // Has to be called before ChooseRange, because the dialog opens inside that call and the
    // registered script is what fills it in and closes it.
    const auto choose = [](std::string start, std::string count) {
        OnNextDialog([start, count](QWidget& dialog) {
            dialog.findChild<QLineEdit*>("StartVal")->setText(ToQt(start));
            dialog.findChild<QLineEdit*>("EndVal")->setText(ToQt(count));
            ClickButton(dialog, "OKButton");
        });
    };
    choose("40", "2");
    window->ChooseRange();
    EXPECT_EQ(walk->RangeStart, 40);
    EXPECT_EQ(walk->RangeCount, 2u);
    EXPECT_THAT(window->Rows(),
                ElementsAre(testing::Field(&TInspectRow::Name, "[40]"), testing::Field(&TInspectRow::Name, "[41]")));
    // The dialog offers the range shown; confirming it unchanged asks the kernel nothing.
    OnNextDialog([](QWidget& dialog) {
        EXPECT_EQ(FromQt(dialog.findChild<QLineEdit*>("StartVal")->text()), "40");
        EXPECT_EQ(FromQt(dialog.findChild<QLineEdit*>("EndVal")->text()), "2");
        ClickButton(dialog, "OKButton");
    });
    window->ChooseRange();
    // Still 1 after the second dialog: the range is compared with the one shown before the kernel
    // is asked, which saves a needless re-read of the elements.
    EXPECT_EQ(walk->RangesSet, 1);
    DoneDbgInsp();
}

// The options are set before the window is made, as the display flags are taken over at creation.
// The fixture resets the options for each test, so these changes do not reach the others.
TEST_F(Inspector, ANewWindowTakesItsDisplayOptionsFromTheDebuggerOptions) {
    NeedApplication();
    drossel::TVornDebugOptions& options = *drossel::GlobalVornDebuggerOptions();
    options.SetInspectorsShowInherited(false);
    options.SetInspectorsShowQualNames(true);
    options.SetInspectorsSortByName(true);
    options.SetInspectorsStayOnTop(true);
    const auto walk = New<TFakeInspect>();
    walk->Data = {Member("N", "1")};
    TDebugInspector* window = CreateDebugInspector(Ref<vorn::IVornInspect>(walk), nullptr, {}, NoPoint, 0, false);
    ASSERT_TRUE(window);
    using enum TExpressionInspectorDisplayFlag;
    const auto flags = window->Inspector()->GetDisplayFlags();
    EXPECT_FALSE(flags.Has(ShowInherited));
    EXPECT_TRUE(flags.Has(FullyQualifiedNames));
    EXPECT_TRUE(flags.Has(SortByName));
    EXPECT_TRUE(window->StayOnTop());
    // Stay on top follows the options as they change.
    options.SetInspectorsStayOnTop(false);
    // Checked on the same window, without reopening it: this option reaches windows that are
    // already open.
    EXPECT_FALSE(window->StayOnTop());
    DoneDbgInsp();
}

}  // namespace
}  // namespace jostrin
