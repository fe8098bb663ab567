#include "tests/drossel/engine/Engine.h"

#include "base/IniFile.h"
#include "base/Scope.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/editor-core/marks/EditorDebugger.h"
#include "tests/support/Gui.h"

namespace drossel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct THitsTest : TEngineTest {
    /// Stops the program at line 4 and runs it on from there while a window still reads what the stop showed (the
    /// evaluator locked, as a reading holds it), so that the next hit comes before the reading is over.
    void RunWhileAWindowReads() {
        Start();
        Proc().StopThread(1, vorn::stop::Plain, Line4);
        Pump();
        ASSERT_EQ(State(), TOTAProcessState::Stopped);
        Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
        Debugger->Evaluator().Lock();
        Pump();
    }
};
using Hits = THitsTest;

/// Started, with the program running on from its entry.
struct TStartedTest : TEngineTest {
    void Run() {
        Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
        Pump();
    }
    TBreakpoint& Own(const Ref<IOTASourceBreakpoint>& managed) {
        return *Debugger->Owning().Breakpoints().Find(managed);
    }
    size_t Runs() { return std::ranges::count(Proc().Calls, "run"); }
};
using Conditions = TStartedTest;

/// The data breakpoint that the list makes once the kernel has answered.
TAddressBreakpoint* AddWatch(TBkptAddressList& list, std::string expression, uint32_t length) {
    TAddressBreakpoint* made = nullptr;
    list.AddDataWatch(std::move(expression), length, vorn::TAccessType::Write,
                      [&made](TAddressBreakpoint* breakpoint) { made = breakpoint; });
    return made;
}

TEST_F(Conditions, APassCountStopsAtItsPassAndThenCountsAgain) {
    const auto breakpoint = Break(4, {.PassCount = 3});
    Start();
    std::vector<TOTAProcessState> after;
    for (int hit = 1; hit <= 4; ++hit) {
        Reach(Line4);
        after.push_back(State());
        if (State() == TOTAProcessState::Stopped)
            Run();
    }
    EXPECT_THAT(after, ElementsAre(TOTAProcessState::Running, TOTAProcessState::Running, TOTAProcessState::Stopped,
                                   TOTAProcessState::Running));
    const std::string at = Format("Source Breakpoint at $00401110: %s line 4.", Source);
    EXPECT_THAT(Log("Source Breakpoint"), ElementsAre(at + " Pass 1 of 3", at + " Pass 2 of 3", at + " Pass 3 of 3",
                                                      at + " Pass 1 of 3"));
    EXPECT_EQ(breakpoint->GetCurPassCount(), 1);  // The manager's breakpoint follows.
}

TEST_F(Conditions, AConditionThatHoldsStopsAndOneThatDoesNotRunsOn) {
    Kernel.Session->Answers["i = 3"] = {.ReturnCode = 0};
    Break(4, {.Expression = "i = 3"});
    Start();
    Reach(Line4);
    EXPECT_EQ(State(), TOTAProcessState::Running);
    Kernel.Session->Answers["i = 3"] = {.ReturnCode = -1};
    Reach(Line4);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
}

TEST_F(Conditions, ABadConditionShowsItsErrorAndStops) {
    Kernel.Session->Answers["i >"] = {.ReturnCode = 5, .Error = "Syntax error in expression"};
    Break(4, {.Expression = "i >"});
    Start();
    Reach(Line4);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_THAT(Errors, ElementsAre("Invalid breakpoint condition: i >.  Error message: Syntax error in expression"));
}

TEST_F(Conditions, ADeferredConditionCountsTheHitOnlyOnceItHolds) {
    Kernel.Session->Answers["slow"] = {.ReturnCode = -1, .Deferred = true};
    Break(4, {.Expression = "slow", .PassCount = 2});
    Start();
    const size_t runs = Runs();

    Reach(Line4);  // The kernel holds the program until the answer comes.
    EXPECT_TRUE(Debugger->Evaluator().Held());
    EXPECT_THAT(Log("Source Breakpoint"), IsEmpty());
    Kernel.Session->Complete(1);
    Pump();
    EXPECT_FALSE(Debugger->Evaluator().Held());
    EXPECT_EQ(Runs(), runs + 1);  // Pass 1 of 2: on it goes.
    EXPECT_THAT(Log("Source Breakpoint"), testing::SizeIs(1));

    Reach(Line4);
    Kernel.Session->Complete(2);
    Pump();
    EXPECT_EQ(Runs(), runs + 1);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
}

// A hit whose condition, answered once the program has stopped, does not hold leaves no breakpoint behind: the next
// stop that no breakpoint explains is told as such.
TEST_F(Conditions, AHitWhoseLateConditionDoesNotHoldLeavesNoBreakpointBehind) {
    Kernel.Session->Answers["slow"] = {.ReturnCode = 0, .Deferred = true};
    Break(4, {.Expression = "slow"});
    Start();
    Reach(Line4);
    Kernel.Session->Complete(1);
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Running);
    Proc().StopThread(1, vorn::stop::Breakpoint, Line5);
    EXPECT_THAT(Log("Non-user Breakpoint at "), ElementsAre("Non-user Breakpoint at $00401120."));
}

TEST_F(Conditions, OnlyTheCompletionOfItsOwnCallReleasesAHit) {
    Kernel.Session->Answers["slow"] = {.ReturnCode = 0, .Deferred = true};
    Break(4, {.Expression = "slow"});
    Start();
    const size_t runs = Runs();
    Reach(Line4);
    // Another call of the same kind finishes first.
    vorn::TErrInfo other;
    other.Kind = vorn::TErrInfoKind::EvalConditionResult;
    Kernel.Session->Defer(other);
    Kernel.Session->Complete(2);
    Pump();
    EXPECT_TRUE(Debugger->Evaluator().Held());
    EXPECT_EQ(Runs(), runs);
    Kernel.Session->Complete(1);
    Pump();
    EXPECT_FALSE(Debugger->Evaluator().Held());
    EXPECT_EQ(Runs(), runs + 1);
}

TEST_F(Conditions, AThreadConditionNamesOneThreadByNameOrId) {
    const struct {
        std::string Condition;
        uint32_t StopsOn;
    } cases[] = {{"worker", 2}, {"1002", 2}, {"1001", 1}};
    for (const auto& [condition, stopsOn] : cases) {
        const auto breakpoint = Break(4, {.ThreadCondition = condition});
        Start();
        Kernel.Session->Queue.push_back([this] { Proc().AddThread(2, "worker"); });
        Pump();
        for (const uint32_t thread : {1u, 2u}) {
            Reach(Line4, thread);
            EXPECT_EQ(State() == TOTAProcessState::Stopped, thread == stopsOn) << condition << " on " << thread;
            if (State() == TOTAProcessState::Stopped)
                Run();
        }
        Debugger->Reset();
        breakpoint->Destruct();
    }
}

TEST_F(Conditions, ActionsLogAndEnableGroupsWithoutBreaking) {
    Kernel.Session->Answers["i"] = {.ReturnCode = 0, .Value = "7"};
    Break(4, {.DoBreak = false, .LogMessage = "here", .EvalExpression = "i", .EnableGroup = "later"});
    const auto later = Break(5, {.GroupName = "later"});
    later->SetEnabled(false);
    Start();
    Reach(Line4);
    EXPECT_EQ(State(), TOTAProcessState::Running);
    EXPECT_THAT(Log("Breakpoint "), ElementsAre("Breakpoint Message: here", "Breakpoint Expression i: 7"));
    EXPECT_TRUE(later->GetEnabled());
    Reach(Line5);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
}

TEST_F(Conditions, ALoggedStackListsTheFramesItWasAskedFor) {
    Break(4, {.StackFramesToLog = 2, .DoBreak = false});
    Start();
    Proc().Threads.at(1)->Frames = {"app.b", "app.a", "PASCALMAIN"};
    Reach(Line4);
    EXPECT_THAT(Log("    "), ElementsAre("    app.b", "    app.a"));
    EXPECT_THAT(Log("Breakpoint Call Stack"), ElementsAre("Breakpoint Call Stack: Log 2 stack frames"));
}

TEST_F(Conditions, ADisabledBreakpointNeverCounts) {
    const auto breakpoint = Break(4, {.PassCount = 2});
    breakpoint->SetEnabled(false);
    Start();
    Reach(Line4);
    Reach(Line4);
    EXPECT_THAT(Log("Source Breakpoint"), IsEmpty());
    EXPECT_EQ(State(), TOTAProcessState::Running);
}

// A window may still read what a stop showed when the run asked from that stop meets a breakpoint: the hit is the
// user's stop all the same, told once the reading is over. One met in code that an evaluation at a stop calls goes on.
TEST_F(Hits, ABreakpointThatARunMeetsWhileAWindowStillReadsStopsThereAndOneThatAnEvaluationMeetsGoesOn) {
    Break(5);
    // The inspector's members are read once their value has come, after the run was asked.
    ASSERT_NO_FATAL_FAILURE(RunWhileAWindowReads());
    Reach(Line5);
    EXPECT_EQ(Proc().Threads.at(1)->State, vorn::TThreadState::Stopped);
    Debugger->Evaluator().Unlock();
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 5);

    // Evaluate/Modify calls a routine that passes the breakpoint.
    Debugger->Evaluator().Lock();
    Reach(Line5);
    EXPECT_EQ(Proc().Threads.at(1)->State, vorn::TThreadState::Running);
    Debugger->Evaluator().Unlock();
}

// A hit that the user's run meets while a window still reads is judged as any other: its condition, its pass count and
// its log line.
TEST_F(Hits, AHitThatARunMeetsWhileAWindowStillReadsKeepsToItsConditionAndPassCount) {
    Kernel.Session->Answers["i = 3"] = {.ReturnCode = 0};
    Break(5, {.Expression = "i = 3", .PassCount = 2});
    ASSERT_NO_FATAL_FAILURE(RunWhileAWindowReads());
    std::vector<vorn::TThreadState> after;
    for (const int32_t holds : {0, -1, -1}) {
        Kernel.Session->Answers["i = 3"] = {.ReturnCode = holds};
        Reach(Line5);
        after.push_back(Proc().Threads.at(1)->State);
    }
    EXPECT_THAT(after,
                ElementsAre(vorn::TThreadState::Running, vorn::TThreadState::Running, vorn::TThreadState::Stopped));
    const std::string at = Format("Source Breakpoint at $00401120: %s line 5.", Source);
    EXPECT_THAT(Log("Source Breakpoint"), ElementsAre(at + " Pass 1 of 2", at + " Pass 2 of 2"));
    Debugger->Evaluator().Unlock();
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 5);
}

// Switched off while the program runs, a breakpoint lets go the hit that the kernel met before it heard of the
// switch, and the program runs on; switched on again, it stops the next pass.
TEST_F(Hits, ABreakpointSwitchedOffWhileTheProgramRunsLetsTheKernelsHitGoAndSwitchedOnStopsAgain) {
    const auto breakpoint = Break(4);
    Start();
    Reach(Line4);
    ASSERT_EQ(State(), TOTAProcessState::Stopped);
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    ASSERT_EQ(State(), TOTAProcessState::Running);
    breakpoint->SetEnabled(false);
    for (const auto& placed : Proc().Breakpoints)
        placed->Enabled = true;
    Reach(Line4);
    EXPECT_EQ(State(), TOTAProcessState::Running);
    EXPECT_EQ(Proc().Threads.at(1)->State, vorn::TThreadState::Running);
    breakpoint->SetEnabled(true);
    Reach(Line4);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);
}

TEST_F(Hits, ADataBreakpointStopsWhereTheGlobalIsWritten) {
    Start();
    const auto breakpoint =
        Debugger->BreakpointWork().NewAddressBreakpoint(0x404000, 4, TOTAAccessType::Write, nullptr);
    ASSERT_EQ(Proc().Breakpoints.size(), 1u);
    EXPECT_EQ(Proc().Breakpoints[0]->Access, vorn::TAccessType::Write);
    Reach(0x404000);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_THAT(Log("Data Breakpoint"),
                ElementsAre("Data Breakpoint at $00404000: Object at address: $00404000. Length: 4."));
    EXPECT_THAT(Debugger->GetAdditionalBreakpoints(), ElementsAre(breakpoint));
}

TEST_F(Hits, AModuleLoadBreakpointStopsOnceAtItsModule) {
    // As the IDE asks for them; what answers leads back to the debugger.
    const auto moduleLoads = Supports<IOTADebuggerModuleLoadBreakpoint>(Ref<IOTADebugger>(Debugger));
    ASSERT_TRUE(moduleLoads);
    EXPECT_EQ(Supports<IOTADebugger>(moduleLoads), Ref<IOTADebugger>(Debugger));
    moduleLoads->ToggleModuleLoadBreakpoint("libc.so.6");
    EXPECT_THAT(moduleLoads->GetModuleLoadBreakpoints(), ElementsAre("libc.so.6"));
    Start();
    TScriptedProc& proc = Proc();
    const auto lib = New<TScriptedLinkUnit>();
    lib->Id = 2, lib->ModName = "/lib/libc.so.6", lib->Base = 0x7f0000, lib->Entry = 0x7f0100;
    Kernel.Session->Queue.push_back([&proc, lib] {
        proc.Unit = lib;  // The kernel hands out the unit that it is asked for by id.
        proc.Client->NtfyEvaluatorDelta(1, true)->NtfyLinkUnitDelta(2, true);
    });
    Pump();
    EXPECT_EQ(Debugger->ProcessList().Current()->Modules().size(), 2u);
    Reach(0x7f0100);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_THAT(Log("Module Load Breakpoint"),
                ElementsAre("Module Load Breakpoint at $007F0100: Module libc.so.6 loaded."));
    EXPECT_FALSE(Debugger->Owning().BkptAddressList().FindModuleLoad("libc.so.6")->GetEnabled());
}

TEST_F(Hits, ALineBreakpointIsFoundByItsBareNameAndMarkedWhenTwice) {
    tavrin::DebugMgr->Breakpoints.Add("bare.pas", 7);
    tavrin::DebugMgr->Breakpoints.Add("/gone/missing.pas", 8);
    const TBreakpointList& list = Debugger->Owning().Breakpoints();
    EXPECT_EQ(list.Find("/any/where/bare.pas", 7), list.Items()[0].Get());
    EXPECT_EQ(list.Find("/other/missing.pas", 8), list.Items()[1].Get());
    EXPECT_EQ(list.Find("/elsewhere/app.pas", 4), nullptr);

    const auto first = Break(4);
    Debugger->Owning().Breakpoints().Add(first);
    EXPECT_EQ(list.Find("/elsewhere/app.pas", 4), nullptr);  // Its file exists: another folder is another file.
    Start();
    EXPECT_TRUE(list.Items()[2]->GetValid());
    EXPECT_FALSE(list.Items()[3]->GetValid());
}

// Of the breakpoints at one line, the one found there is the first of the list, whenever each came to the line; one
// added to a line that another holds is its duplicate. Clearing the list deletes them from the first to the last.
TEST_F(Hits, TheFirstBreakpointOfALineIsFoundThereAndALaterOneIsItsDuplicate) {
    const auto early = Break(5), moving = Break(4), late = Break(6);
    TBreakpointList& list = Debugger->Owning().Breakpoints();
    const auto own = [&list](const Ref<IOTASourceBreakpoint>& managed) { return list.Find(managed); };
    late->SetLineNumber(5);
    EXPECT_EQ(list.Find(Source, 5), own(early));
    tavrin::DebugMgr->Breakpoints.Delete(early);
    EXPECT_EQ(list.Find(Source, 5), own(late));
    moving->SetLineNumber(5);
    EXPECT_EQ(list.Find(Source, 5), own(moving));
    EXPECT_EQ(list.Find(Source, 4), nullptr);
    EXPECT_EQ(list.Find(Source, 6), nullptr);

    const auto twice = Break(5);
    Start();
    EXPECT_TRUE(own(moving)->GetValid());
    EXPECT_FALSE(own(twice)->GetValid());

    std::vector<TBreakpoint*> deleted;
    const std::vector<TBreakpoint*> added{own(moving), own(late), own(twice)};
    // One that moves while the first is being deleted is no longer the list's and is not filed at its new line.
    const auto heard = list.EvDelete.Add([&deleted, &added](TBreakpoint* breakpoint) {
        deleted.push_back(breakpoint);
        if (deleted.size() == 1)
            added.back()->SetLineNumber(9);
    });
    const TFinally unheard([&] { list.EvDelete.Remove(heard); });
    Debugger->NotifyProjectGroupClosed();
    EXPECT_EQ(deleted, added);
    EXPECT_THAT(list.Items(), IsEmpty());
    EXPECT_EQ(list.Find(Source, 5), nullptr);
    EXPECT_EQ(list.Find(Source, 9), nullptr);
}

// One deleted alone that a listener moves as it hears of it is no longer the list's either: it is not filed at its
// new line, where it would stay once freed.
TEST_F(Hits, ABreakpointMovedAsItsDeletionIsHeardIsNotFiledAtItsNewLine) {
    const auto alone = Break(5);
    TBreakpointList& list = Debugger->Owning().Breakpoints();
    const auto heard = list.EvDelete.Add([](TBreakpoint* breakpoint) { breakpoint->SetLineNumber(9); });
    const TFinally unheard([&] { list.EvDelete.Remove(heard); });
    tavrin::DebugMgr->Breakpoints.Delete(alone);
    EXPECT_THAT(list.Items(), IsEmpty());
    EXPECT_EQ(list.Find(Source, 9), nullptr);
}

// Deleted in any order, each takes its own out of the list, which keeps the order of adding; of two for one of the
// manager's, the first goes.
TEST_F(Hits, EachDeletedTakesItsOwnOutOfTheListWhateverTheOrder) {
    std::vector<Ref<IOTASourceBreakpoint>> managed;
    for (const int line : {4, 5, 6, 7, 8})
        managed.push_back(Break(line));
    TBreakpointList& list = Debugger->Owning().Breakpoints();
    const auto lines = [&list] {
        std::vector<int> lines;
        for (const auto& breakpoint : list.Items())
            lines.push_back(breakpoint->GetLineNumber());
        return lines;
    };
    tavrin::DebugMgr->Breakpoints.Delete(managed[4]);
    tavrin::DebugMgr->Breakpoints.Delete(managed[2]);
    EXPECT_THAT(lines(), ElementsAre(4, 5, 7));
    tavrin::DebugMgr->Breakpoints.Delete(managed[0]);
    TBreakpoint& second = list.Add(managed[1]);
    list.Delete(managed[1]);
    EXPECT_THAT(lines(), ElementsAre(7, 5));
    EXPECT_EQ(list.Items().back().Get(), &second);
    EXPECT_EQ(list.Find(managed[1]), &second);
}

TEST_F(Hits, ABreakpointThatTheKernelRefusesIsInvalidAndKeepsNoOtherOutOfTheProcess) {
    const TStrings& shown = Shown();
    Kernel.Session->RefusedLines = {4};
    const auto refused = Break(4);
    const auto kept = Break(5);
    Start();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(Debugger->Owning().Breakpoints().Find(refused)->GetValid());
    EXPECT_TRUE(Debugger->Owning().Breakpoints().Find(kept)->GetValid());
    ASSERT_EQ(Proc().Breakpoints.size(), 1u);
    EXPECT_EQ(Proc().Breakpoints[0]->Addresses.front().Off, Line5);
}

// A breakpoint placed anew, as lines typed above it move it, is neither valid nor refused until the kernel answers for
// it: the editor and the breakpoint list show it as before a run, and both hear the answer, which verifies or refuses
// it. A plug-in asking whether it is valid hears no until it is verified.
TEST_F(Hits, ABreakpointPlacedAnewIsNeitherValidNorRefusedUntilTheKernelAnswersForIt) {
    using enum tavrin::TBreakpointValidity;
    const TStrings& shown = Shown();
    Kernel.Session->RefusedLines = {6};
    const auto kept = Break(4), lost = Break(3);
    Start();
    const Ref<IOTAProcess> process = tavrin::DebugMgr->GetCurrentProcess();
    const auto validity = [](const Ref<IOTASourceBreakpoint>& breakpoint) {
        return tavrin::EditorDebugger->GetValidity(breakpoint);
    };
    ASSERT_EQ(validity(kept), Verified);
    ASSERT_EQ(validity(lost), Verified);

    Kernel.Session->HoldPlacings = true;
    kept->SetLineNumber(5);
    lost->SetLineNumber(6);
    Pump();
    for (const auto& breakpoint : {kept, lost}) {
        EXPECT_FALSE(breakpoint->ValidInProcess(process));
        EXPECT_FALSE(tavrin::RefusedInProcess(*breakpoint, process));
        EXPECT_EQ(validity(breakpoint), Unknown);
    }

    std::vector<int> heard;
    const auto listener = tavrin::DebugMgr->Breakpoints.EvSourceBreakpointChanged.Add(
        [&](const Ref<IOTASourceBreakpoint>& breakpoint) { heard.push_back(breakpoint->GetLineNumber()); });
    const TFinally unlisten([&] { tavrin::DebugMgr->Breakpoints.EvSourceBreakpointChanged.Remove(listener); });
    Proc().AnswerPlacings();
    Pump();
    EXPECT_THAT(heard, testing::UnorderedElementsAre(5, 6));
    EXPECT_TRUE(kept->ValidInProcess(process));
    EXPECT_EQ(validity(kept), Verified);
    EXPECT_FALSE(lost->ValidInProcess(process));
    EXPECT_TRUE(tavrin::RefusedInProcess(*lost, process));
    EXPECT_EQ(validity(lost), Invalid);
    // The line that holds no code is marked beside it and in the list; no message is given for it.
    EXPECT_THAT(shown, testing::IsEmpty());
}

// Until the program has started, its breakpoints wait to be placed in it: none is refused meanwhile.
TEST_F(Hits, ABreakpointWaitsToBePlacedWhileItsProgramStarts) {
    FailTheNextStartLater();
    const auto breakpoint = Break(4);
    TProcess& process = Debugger->RunControl().CreateProcess({.ExeName = Folder / "app"});
    EXPECT_TRUE(process.BreakpointIsPlacing(breakpoint));
    EXPECT_FALSE(tavrin::RefusedInProcess(*breakpoint, &process));
    Kernel.Session->Complete(Kernel.Session->CreateCall);
    Pump();
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());
}

// One in a file that the program does not have, set while it runs, is kept by the kernel for a library that may bring
// that file: once the kernel has answered so, it shows beside its line and in the list as one that the process does
// not hold, and no error is shown for it.
TEST_F(Hits, ABreakpointInAFileThatTheProgramLacksShowsAsNotHeldOnceTheKernelAnswers) {
    using enum tavrin::TBreakpointValidity;
    const TStrings& shown = Shown();
    Start();
    Kernel.Session->HoldPlacings = true;
    const auto elsewhere = tavrin::DebugMgr->Breakpoints.Add(Folder / "later.pas", 3);
    Pump();
    EXPECT_EQ(tavrin::EditorDebugger->GetValidity(elsewhere), Unknown);

    int heard = 0;
    const auto listener =
        tavrin::DebugMgr->Breakpoints.EvSourceBreakpointChanged.Add([&](const Ref<IOTASourceBreakpoint>&) { ++heard; });
    const TFinally unlisten([&] { tavrin::DebugMgr->Breakpoints.EvSourceBreakpointChanged.Remove(listener); });
    Proc().AnswerPlacings();
    Pump();
    EXPECT_GE(heard, 1);
    EXPECT_EQ(tavrin::EditorDebugger->GetValidity(elsewhere), Invalid);
    EXPECT_THAT(shown, testing::IsEmpty());
    EXPECT_THAT(Errors, testing::IsEmpty());
}

TEST_F(Hits, ChangingTheLinePlacesTheBreakpointAgainButTheConditionDoesNot) {
    const auto breakpoint = Break(4);
    Start();
    TVornBreakpoint* placed = Debugger->Owning().Breakpoints().Find(breakpoint)->ProcessBkpts().front().Get();
    breakpoint->SetProperties({.Expression = "i = 1"});
    EXPECT_EQ(Debugger->Owning().Breakpoints().Find(breakpoint)->ProcessBkpts().front().Get(), placed);
    breakpoint->SetLineNumber(5);
    ASSERT_EQ(Proc().Breakpoints.size(), 1u);
    EXPECT_EQ(Proc().Breakpoints[0]->Addresses.front().Off, Line5);
}

// The addresses that source breakpoints resolved to follow them: turned off with them, placed anew with them, and gone
// at the program's end, in each run, while the user's own address breakpoints stay where they stood.
TEST_F(Hits, TheLocationsOfSourceBreakpointsFollowThemAndGoAtTheProgramsEnd) {
    const auto fourth = Break(4), fifth = Break(5), sixth = Break(6);
    TBkptAddressList& list = Debugger->Owning().BkptAddressList();
    const auto listed = [&list] {
        TStrings items;
        for (const auto& item : list.Items())
            items.push_back(Format("%s %x%s", item->Kind() == TAddressBreakpointKind::SourceLocation ? "at" : "own",
                                   static_cast<unsigned>(item->ProcAddress().Off), item->GetEnabled() ? "" : " off"));
        return items;
    };
    Start();
    list.Add(TAddressBreakpointKind::User, vorn::GetNativeProcAddr(Entry + 8), 1, vorn::TAccessType::Execute);
    EXPECT_THAT(listed(), ElementsAre("at 401110", "at 401120", "at 401130", "own 401008"));

    fifth->SetEnabled(false);
    sixth->SetLineNumber(3);
    Pump();
    EXPECT_THAT(listed(), ElementsAre("at 401110", "at 401120 off", "own 401008", "at 401100"));

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        Kernel.Session->Queue.push_back([this] { Proc().Exit(0); });
        Pump();
        ASSERT_FALSE(Debugger->ProcessList().Current());
        EXPECT_THAT(listed(), ElementsAre("own 401008"));
        for (const auto& breakpoint : {fourth, fifth, sixth})
            EXPECT_THAT(Debugger->Owning().Breakpoints().Find(breakpoint)->ProcessBkpts(), IsEmpty());
        // The disabled one is not set in the new process until it is enabled.
        Start();
        EXPECT_THAT(listed(), ElementsAre("own 401008", "at 401110", "at 401100"));
        fifth->SetEnabled(true);
        EXPECT_THAT(listed(), ElementsAre("own 401008", "at 401110", "at 401100", "at 401120"));
        fifth->SetEnabled(false);
    }
}

TEST_F(Hits, AnAddressBreakpointIsMadeOnceAndWhereALineStartsItIsTheLinesOwn) {
    Start();
    const auto first = Debugger->BreakpointWork().NewAddressBreakpoint(Line4 + 2, 1, TOTAAccessType::Execute, nullptr);
    EXPECT_EQ(Debugger->BreakpointWork().NewAddressBreakpoint(Line4 + 2, 1, TOTAAccessType::Execute, nullptr), first);
    EXPECT_EQ(Debugger->GetAdditionalBreakpoints().size(), 1u);

    EXPECT_FALSE(Debugger->BreakpointWork().NewAddressBreakpoint(Line5, 1, TOTAAccessType::Execute, nullptr));
    ASSERT_TRUE(tavrin::DebugMgr->FindBreakpoint(Source, 5));
    EXPECT_EQ(Debugger->GetAdditionalBreakpoints().size(), 1u);
    EXPECT_FALSE(Debugger->BreakpointWork().NewAddressBreakpoint(Line5, 1, TOTAAccessType::Execute, nullptr));
    EXPECT_FALSE(tavrin::DebugMgr->FindBreakpoint(Source, 5));  // toggled off again
}

// An address that the kernel writes with all its sixteen digits is read whole.
TEST_F(Hits, ADataBreakpointIsPlacedAtAnAddressWrittenWithSixteenDigits) {
    Start();
    Kernel.Session->Answers["Counter"] = {.ReturnCode = 0, .Value = "1"};
    Kernel.Session->Answers["@(Counter)"] = {.ReturnCode = 0, .Value = "$00007FFFF7FF6000"};
    ASSERT_TRUE(AddWatch(Debugger->Owning().BkptAddressList(), "Counter", 4));
    ASSERT_EQ(Proc().Breakpoints.size(), 1u);
    EXPECT_EQ(Proc().Breakpoints[0]->Addresses.front().Off, 0x7FFFF7FF6000u);
}

TEST_F(Hits, ADataBreakpointKeepsItsExpressionAndFindsItsAddressAgainWhenEnabled) {
    Start();
    Kernel.Session->Answers["Counter"] = {.ReturnCode = 0, .Value = "1"};
    Kernel.Session->Answers["@(Counter)"] = {.ReturnCode = 0, .Value = "0x404000 <COUNTER>"};
    TBkptAddressList& list = Debugger->Owning().BkptAddressList();
    int changes = 0;
    const auto handler = list.EvDataWatchesChanged.Add(nullptr, [&] { ++changes; });
    const TFinally done([&] { list.EvDataWatchesChanged.Remove(handler); });
    TAddressBreakpoint* watch = AddWatch(list, "Counter", 4);
    ASSERT_TRUE(watch);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.FindDataWatch("counter"), 0);
    ASSERT_EQ(Proc().Breakpoints.size(), 1u);
    EXPECT_EQ(Proc().Breakpoints[0]->Addresses.front().Off, 0x404000u);

    // The program ends: the watch goes off and comes back where the expression points in the next one.
    Kernel.Session->Queue.push_back([this] { Proc().Exit(0); });
    Pump();
    EXPECT_FALSE(watch->GetEnabled());
    EXPECT_EQ(changes, 2);
    Start();
    EXPECT_TRUE(Proc().Breakpoints.empty());
    Kernel.Session->Answers["@(Counter)"].Value = "$00405000";
    watch->SetEnabled(true);
    ASSERT_EQ(Proc().Breakpoints.size(), 1u);
    EXPECT_EQ(Proc().Breakpoints[0]->Addresses.front().Off, 0x405000u);
    Reach(0x405000);
    EXPECT_THAT(Log("Data Breakpoint"),
                ElementsAre("Data Breakpoint at $00405000: Object at address: $00405000. Length: 4."));

    // Where the kernel answers later, nobody waits: the breakpoint goes on once the address has come.
    const auto answerAll = [&] {
        while (!Kernel.Session->Pending.empty()) {
            Kernel.Session->Complete(Kernel.Session->Pending.begin()->first);
            Pump();
        }
    };
    watch->SetEnabled(false);
    Kernel.Session->Answers["Counter"].Deferred = true;
    Kernel.Session->Answers["@(Counter)"] = {.ReturnCode = 0, .Value = "$00406000", .Deferred = true};
    watch->SetEnabled(true);
    EXPECT_FALSE(watch->GetEnabled());
    answerAll();
    EXPECT_TRUE(watch->GetEnabled());
    EXPECT_EQ(Proc().Breakpoints.back()->Addresses.front().Off, 0x406000u);
    // One that names no address any more says so, and stays off.
    watch->SetEnabled(false);
    Kernel.Session->Answers["@(Counter)"] = {.ReturnCode = 0, .Value = "'abc'", .Deferred = true};
    watch->SetEnabled(true);
    answerAll();
    EXPECT_FALSE(watch->GetEnabled());
    EXPECT_THAT(Errors, ElementsAre("Unable to get address of 'Counter'"));
    Errors.clear();
    Kernel.Session->Answers["Counter"].Deferred = false;
    Kernel.Session->Answers["@(Counter)"] = {.ReturnCode = 0, .Value = "$00405000"};

    // A watch across a boundary of its own size is asked for.
    Kernel.Session->Answers["Odd"] = {.ReturnCode = 0, .Value = "$00404002"};
    std::string question;
    AnswerNextMessage("NoButton", &question);
    EXPECT_FALSE(AddWatch(list, "Odd", 4));
    EXPECT_THAT(question, testing::HasSubstr("misaligned with respect to its 4 byte length"));
    AnswerNextMessage("YesButton");
    EXPECT_TRUE(AddWatch(list, "Odd", 4));
    EXPECT_TRUE(AddWatch(list, "Odd", 1));  // one byte is never misaligned
    list.RemoveDataWatch("Odd");

    EXPECT_FALSE(AddWatch(list, "Nothing", 4));
    Kernel.Session->Answers["Text"] = {.ReturnCode = 0, .Value = "'abc'"};
    EXPECT_FALSE(AddWatch(list, "Text", 4));
    EXPECT_THAT(Errors, ElementsAre("Unable to get address of 'Nothing'", "Unable to get address of 'Text'"));
    EXPECT_THROW(AddWatch(list, "Counter", 0), ENonAIRException);
    EXPECT_EQ(list.UniqueBreakpoints().size(), 1u);
}

TEST_F(Hits, RunningToAnAddressStopsOnceThereAsALineOrAnAddress) {
    TProcess& process = Start();
    TBkptAddressList& list = Debugger->Owning().BkptAddressList();
    list.SetTempBreakpoint(vorn::GetNativeProcAddr(Line5));
    ASSERT_TRUE(process.FTempBreakpoint);
    EXPECT_EQ(process.FTempBreakpoint->GetLineNumber(), 5);
    EXPECT_FALSE(list.GetTempBreakpoint());

    list.SetTempBreakpoint(vorn::GetNativeProcAddr(Line5 + 3));
    ASSERT_TRUE(list.GetTempBreakpoint());
    EXPECT_TRUE(Debugger->GetAdditionalBreakpoints().empty());  // not one of the user's
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    Reach(Line5 + 3);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_FALSE(list.GetTempBreakpoint());
    EXPECT_FALSE(process.FTempBreakpoint);
    EXPECT_TRUE(Proc().Breakpoints.empty());
}

TEST_F(Hits, ACodeBreakpointInsideALineFollowsTheLineIntoTheNextBuildUnlessTheLineChanged) {
    const auto lines = [this](uint64_t line5, uint32_t size) {
        Proc().Lines = {{Source, 3, Line3}, {Source, 4, Line4}, {Source, 5, line5, size}};
    };
    Start();
    lines(Line5, 8);
    const auto inside = Debugger->BreakpointWork().NewAddressBreakpoint(Line5 + 3, 1, TOTAAccessType::Execute, nullptr);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->GetFileName(), Source);
    EXPECT_EQ(Proc().Breakpoints.at(0)->Addresses.front().Off, Line5 + 3);
    EXPECT_EQ(Debugger->BreakpointWork().NewAddressBreakpoint(Line5 + 3, 1, TOTAAccessType::Execute, nullptr), inside);
    EXPECT_EQ(Debugger->Owning().BkptAddressList().Find(vorn::GetNativeProcAddr(Line5 + 3)), inside.Get());

    TMemIniFile desktop;
    Debugger->SaveAdditionalBreakpoints(desktop);
    EXPECT_THAT(desktop.ReadString("Test_AddressBreakpoints", "Breakpoint0"),
                testing::StartsWith(Format("'SrcAddress','%s',5,8,3,'app',", Source)));
    Debugger->Reset();
    Debugger->NotifyProjectGroupClosed();
    Debugger->LoadAdditionalBreakpoints(desktop);

    // The rebuilt program has line 5 elsewhere.
    const struct {
        uint32_t size;
        size_t placed;
    } builds[] = {{8, 1}, {6, 0}};
    for (const auto& [size, placed] : builds) {
        Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {.ExeName = Folder / "app"});
        TScriptedProc& proc = Proc();
        proc.Unit->Files = {Source};
        lines(0x401200, size);
        Kernel.Session->Queue.push_back([&proc] { proc.Begin(Entry); });
        Pump();
        ASSERT_EQ(proc.Breakpoints.size(), placed) << size;
        if (placed)
            EXPECT_EQ(proc.Breakpoints[0]->Addresses.front().Off, 0x401203u);
        Debugger->Reset();
        Pump();
    }
}

}  // namespace
}  // namespace drossel::test
