#include <algorithm>

#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "tavrin/services/IDEServices.h"
#include "tests/drossel/engine/Engine.h"
#include "tests/support/OfferedService.h"

namespace drossel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Evaluation = TEngineTest;

TEST_F(Evaluation, AFailedCallIsAnErrorWhateverItLeftBehind) {
    EXPECT_EQ(Debugger->Evaluate({.Expression = "nothing"}).Result, TOTAEvaluateResult::Error);  // Without a process.
    Kernel.Session->Answers["1 + 2"] = {.ReturnCode = 0, .Value = "3"};
    EXPECT_EQ(Debugger->Evaluate({.Expression = "1 + 2"}).Text, "3");

    Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    const auto failed = Debugger->Evaluate({.Expression = "unknown"});
    EXPECT_EQ(failed.Result, TOTAEvaluateResult::Error);
    EXPECT_NE(failed.ReturnCode, 0);
    Kernel.Session->Answers["s"] = {.ReturnCode = 0, .Value = "'text'"};
    const auto value = Debugger->Evaluate({.Expression = "s"});
    EXPECT_EQ(value.Result, TOTAEvaluateResult::Ok);
    EXPECT_EQ(value.Text, "'text'");
}

TEST_F(Evaluation, ADeferredEvaluationReachesTheThreadsNotifiers) {
    struct TNotifier : IOTAThreadNotifier {
        void EvaluateComplete(const std::string& expression, const TOTAEvaluation& result) override {
            Results.push_back(expression + "=" + result.Text);
        }
        TStrings Results;
    };
    Kernel.Session->Answers["slow"] = {.ReturnCode = 0, .Value = "42", .Deferred = true};
    Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    const auto notifier = New<TNotifier>();
    TThread& thread = *Debugger->ProcessList().CurrentThread();
    thread.AddNotifier(notifier);
    EXPECT_EQ(thread.Evaluate({.Expression = "slow"}).Result, TOTAEvaluateResult::Deferred);
    EXPECT_TRUE(Debugger->Evaluator().Held());
    // The call stack is not ready while the evaluation holds it; whoever asked hears once, when it ends.
    int stackReady = 0;
    EXPECT_FALSE(thread.PrepareCallStack([&] { ++stackReady; }));
    Pump();
    EXPECT_EQ(stackReady, 0);
    Kernel.Session->Complete(1);
    Pump();
    EXPECT_FALSE(Debugger->Evaluator().Held());
    EXPECT_THAT(notifier->Results, ElementsAre("slow=42"));
    EXPECT_EQ(stackReady, 1);
}

TEST_F(Evaluation, AStepAskedWhileAWindowsEvaluationIsUnderWayGoesOnOnceItIsOver) {
    Kernel.Session->Answers["slow"] = {.ReturnCode = 0, .Value = "42", .Deferred = true};
    Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    TThread& thread = *Debugger->ProcessList().CurrentThread();
    ASSERT_EQ(thread.Evaluate({.Expression = "slow", .NoWait = true}).Result, TOTAEvaluateResult::Deferred);
    // Another window meanwhile hears that the thread is busy, and when it is free again.
    EXPECT_EQ(thread.Evaluate({.Expression = "slow", .NoWait = true}).Result, TOTAEvaluateResult::Busy);
    int freed = 0;
    EXPECT_FALSE(thread.WhenEvaluatorFree([&] { ++freed; }));
    // The step stays offered meanwhile: the key that asks it is not lost.
    EXPECT_TRUE(DebuggerKernel()->EventPending());
    EXPECT_TRUE(Debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::StepOver));
    Proc().Calls.clear();
    Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
    Pump();
    EXPECT_THAT(Proc().Calls, testing::Not(testing::Contains("step over")));
    EXPECT_EQ(freed, 0);
    Kernel.Session->Complete(1);
    Pump();
    EXPECT_EQ(freed, 1);
    EXPECT_THAT(Proc().Calls, testing::Contains("step over"));
}

// A window that reads once the step it waited for has been given to the kernel, while the stop still shows, would be
// answered by the program as it runs, with such as "Selected thread is running.", and a new value given then would be
// written into the running program: it hears that the thread is busy, and that it may ask again once the run is told,
// or the step refused.
TEST_F(Evaluation, AValueAskedOrGivenOnceAStepIsTakenWaitsUntilTheProgramIsShownRunningOrTheStepIsRefused) {
    Kernel.Session->Answers["P"] = {.ReturnCode = 0, .Value = "1"};
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "step refused" : "step taken");
        Start();
        Proc().StopThread(1, vorn::stop::Plain, Line4);
        Pump();
        Proc().Threads.at(1)->TellsRunning = !refused;
        vorn::TErrInfo refusal;
        refusal.Kind = vorn::TErrInfoKind::RunRefused;
        refusal.ErrVal = vorn::ErrorResult(vorn::TKernelError::InvalidRequest);
        TThread& thread = *Debugger->ProcessList().CurrentThread();
        ASSERT_EQ(thread.Evaluate({.Expression = "P", .NoWait = true}).Result, TOTAEvaluateResult::Ok);
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        if (refused) {
            Kernel.Session->Queue.clear();
            Kernel.Session->Queue.push_back([&] { Kernel.Session->Client->ApiComplete(refusal); });
        }
        ASSERT_EQ(State(), TOTAProcessState::Stopped);
        EXPECT_EQ(thread.Evaluate({.Expression = "P", .NoWait = true}).Result, TOTAEvaluateResult::Busy);
        Proc().Calls.clear();
        EXPECT_EQ(thread.Modify("2").Result, TOTAEvaluateResult::Busy);
        EXPECT_THAT(Proc().Calls, testing::Not(testing::Contains(HasSubstr("modify"))));
        int freed = 0;
        EXPECT_FALSE(thread.WhenEvaluatorFree([&] { ++freed; }));
        Pump();
        EXPECT_EQ(freed, 1);
        EXPECT_FALSE(Debugger->ProcessList().Current()->LeavingStop());
        EXPECT_TRUE(thread.WhenEvaluatorFree([] {}));
        if (refused) {
            EXPECT_EQ(thread.Modify("2").Result, TOTAEvaluateResult::Ok);
            EXPECT_THAT(Proc().Calls, testing::Contains("modify P := 2"));
        }
        Debugger->Reset();
        Pump();
    }
}

// A step that the kernel refuses at once leaves the program where it stood, as one refused later does: the user hears
// why, the windows read the stop at once instead of waiting for a run that never comes, and the next step is taken.
TEST_F(Evaluation, AStepRefusedAtOnceLeavesTheStopAsItWasAndTheNextStepIsTaken) {
    Kernel.Session->Answers["P"] = {.ReturnCode = 0, .Value = "7"};
    Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    Pump();
    TScriptedThread& kernelThread = *Proc().Threads.at(1);
    kernelThread.StepAnswer = vorn::ErrorResult(vorn::TKernelError::InvalidRequest);
    TThread& thread = *Debugger->ProcessList().CurrentThread();
    EXPECT_THROW(Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {}), std::exception);
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_FALSE(Debugger->ProcessList().Current()->LeavingStop());
    EXPECT_EQ(thread.Evaluate({.Expression = "P", .NoWait = true}).Text, "7");
    EXPECT_TRUE(thread.WhenEvaluatorFree([] {}));

    kernelThread.StepAnswer = vorn::Ok;
    Proc().Calls.clear();
    Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
    Pump();
    EXPECT_THAT(Proc().Calls, ElementsAre("step over"));
    EXPECT_EQ(kernelThread.Pc, Line5);
}

// A step refused once the user has chosen another program lets go of the windows that wait on the program that was
// asked to step, not on the one now chosen.
TEST_F(Evaluation, AStepRefusedLaterLetsGoOfTheWaitersOfTheProgramAskedEvenWhenAnotherIsChosen) {
    Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    Pump();
    vorn::TErrInfo refusal;
    refusal.Kind = vorn::TErrInfoKind::RunRefused;
    refusal.ErrVal = vorn::ErrorResult(vorn::TKernelError::InvalidRequest);
    TProcessList& list = Debugger->ProcessList();
    TProcess& asked = *list.Current();
    TThread& thread = *list.CurrentThread();
    Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
    Kernel.Session->Queue.clear();
    Kernel.Session->Queue.push_back([&] { Kernel.Session->Client->ApiComplete(refusal); });
    int freed = 0;
    EXPECT_FALSE(thread.WhenEvaluatorFree([&] { ++freed; }));
    const Ref<TProcess> other = New<TProcess>(Debugger->Owning());
    list.SetProcess(other.Get());
    Pump();
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(asked.LeavingStop());
    list.Remove(*other);
    list.SetProcess(&asked);
}

// Two steps asked while an evaluation is under way: the second goes from the first one's stop where that ended the
// step, also at a breakpoint on the line that the step reached, and is dropped at one that the step met on its way,
// as in a routine that it passed over, which the user is yet to see.
TEST_F(Evaluation, TheSecondOfTwoStepsAskedGoesWhereTheFirstEndedAtABreakpointOnItsLineAndNotWhereItMetOne) {
    Kernel.Session->Answers["slow"] = {.ReturnCode = 0, .Value = "42", .Deferred = true};
    const struct {
        uint32_t stop;
        bool hitEndsStep;
        int steps;
    } cases[] = {
        {vorn::stop::Stepped, false, 2},
        {vorn::stop::Breakpoint, true, 2},   // on the line that the step reached
        {vorn::stop::Breakpoint, false, 1},  // in a routine that the step passed over
    };
    for (const auto& [stop, hitEndsStep, steps] : cases) {
        SCOPED_TRACE(testing::Message() << "stop " << stop << (hitEndsStep ? ", ending the step" : ""));
        tavrin::AppIniFile().DeleteKey("Debugging", "Vorn ClassId");
        Start();
        Proc().StopThread(1, vorn::stop::Plain, Line4);
        TScriptedThread& kernelThread = *Proc().Threads.at(1);
        kernelThread.StepStopFlags = stop;
        kernelThread.TellsRunning = true;
        kernelThread.HitEndsStep = hitEndsStep;
        kernelThread.Weighing = true;
        TThread& thread = *Debugger->ProcessList().CurrentThread();
        ASSERT_EQ(thread.Evaluate({.Expression = "slow", .NoWait = true}).Result, TOTAEvaluateResult::Deferred);
        Proc().Calls.clear();
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        Pump();
        EXPECT_THAT(Proc().Calls, testing::Not(testing::Contains("step over")));
        ASSERT_EQ(Kernel.Session->Pending.size(), 1u);
        Kernel.Session->Complete(Kernel.Session->Pending.begin()->first);
        Pump();
        // The first has stopped; at a hit the second waits while the kernel weighs it.
        const bool weighs = stop == vorn::stop::Breakpoint;
        EXPECT_EQ(std::ranges::count(Proc().Calls, "step over"), weighs ? 1 : steps);
        EXPECT_EQ(kernelThread.Weighers.size(), weighs ? 1u : 0u);
        kernelThread.Weigh();
        Pump();
        EXPECT_EQ(std::ranges::count(Proc().Calls, "step over"), steps);
        EXPECT_EQ(Proc().Threads.at(1)->Pc, steps == 2 ? Line6 : Line5);
        Debugger->Reset();
        Pump();
    }
}

// A step asked while one that waited for an evaluation has been taken and not yet stopped, whether or not the kernel
// has told that the program runs, goes from that one's stop, as both would have had they been asked while it waited;
// one asked while a step that the user asked directly runs is refused.
TEST_F(Evaluation, AStepAskedWhileOneTakenFromThoseAskedIsUnderWayGoesFromItsStop) {
    Kernel.Session->Answers["slow"] = {.ReturnCode = 0, .Value = "42", .Deferred = true};
    for (const bool toldRunning : {false, true}) {
        SCOPED_TRACE(toldRunning ? "told running" : "not yet told running");
        tavrin::AppIniFile().DeleteKey("Debugging", "Vorn ClassId");
        Start();
        Proc().StopThread(1, vorn::stop::Plain, Line4);
        TScriptedThread& kernelThread = *Proc().Threads.at(1);
        kernelThread.TellsRunning = true;
        const auto steps = [&] { return std::ranges::count(Proc().Calls, "step over"); };
        // The kernel's events one by one, with what they post, until the condition holds.
        const auto until = [&](const std::function<bool()>& done) {
            for (int event = 0; !done(); ++event) {
                ASSERT_LT(event, 100);
                if (auto& queue = Kernel.Session->Queue; !queue.empty()) {
                    const auto next = std::move(queue.front());
                    queue.pop_front();
                    next();
                }
                ProcessPostedCalls();
            }
        };
        TThread& thread = *Debugger->ProcessList().CurrentThread();
        ASSERT_EQ(thread.Evaluate({.Expression = "slow", .NoWait = true}).Result, TOTAEvaluateResult::Deferred);
        Proc().Calls.clear();
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        Pump();
        ASSERT_EQ(Kernel.Session->Pending.size(), 1u);
        Kernel.Session->Complete(Kernel.Session->Pending.begin()->first);
        until([&] { return steps() == 1; });
        if (toldRunning)
            until([&] { return State() == TOTAProcessState::Running; });
        EXPECT_TRUE(Debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::StepOver));
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        EXPECT_EQ(steps(), 1);
        Pump();
        EXPECT_EQ(steps(), 2);
        EXPECT_EQ(kernelThread.Pc, Line6);
        EXPECT_EQ(State(), TOTAProcessState::Stopped);

        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        until([&] { return State() == TOTAProcessState::Running; });
        EXPECT_FALSE(Debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::StepOver));
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        Pump();
        EXPECT_EQ(steps(), 3);
        EXPECT_EQ(State(), TOTAProcessState::Stopped);
        Debugger->Reset();
        Pump();
    }
}

TEST_F(Evaluation, AStepAskedWhileAnEvaluationIsUnderWayIsDroppedWhenTheProgramIsResetOrEndsMeanwhile) {
    Kernel.Session->Answers["slow"] = {.ReturnCode = 0, .Value = "42", .Deferred = true};
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "ended");
        tavrin::AppIniFile().DeleteKey("Debugging", "Vorn ClassId");
        Start();
        ASSERT_NE(Debugger->ProcessList().Current(), nullptr);
        Proc().StopThread(1, vorn::stop::Plain, Line4);
        TThread& thread = *Debugger->ProcessList().CurrentThread();
        ASSERT_EQ(thread.Evaluate({.Expression = "slow", .NoWait = true}).Result, TOTAEvaluateResult::Deferred);
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        Pump();
        const uint32_t next = Kernel.Session->NextProcessId;
        if (reset) {
            Debugger->Reset();
        } else {
            Proc().Exit(0);
            Kernel.Session->Complete(1);
        }
        Pump();
        // The step was asked of the program that is gone: it starts no other.
        EXPECT_EQ(Kernel.Session->NextProcessId, next);
        EXPECT_NE(State(), TOTAProcessState::Running);
        Debugger->Reset();
        Pump();
    }
}

TEST_F(Evaluation, AStopOfTheProgramDuringAnEvaluationIsToldOnceItEnds) {
    Start();
    ASSERT_EQ(State(), TOTAProcessState::Running);
    // A watch read aside holds the evaluator when the program stops at a breakpoint of its own.
    Debugger->Evaluator().Lock();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Running);
    Debugger->Evaluator().Unlock();
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);
}

TEST_F(Evaluation, AStopThatTheKernelTellsWhileItEvaluatesOnItsOwnIsToldOnceItIsOver) {
    Start();
    ASSERT_EQ(State(), TOTAProcessState::Running);
    // The kernel reads aside what nobody in the IDE asked for, and the program stops at a breakpoint meanwhile.
    constexpr uint16_t ownWork = 999;
    Kernel.Session->Pending[ownWork] = {.Kind = vorn::TErrInfoKind::EvalResult};
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Running);
    Kernel.Session->Pending.erase(ownWork);
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);
}

TEST_F(Evaluation, ARunAskedForThatTheKernelTellsWhileAWatchIsReadAsideIsToldOnceItIsOverAndSoIsItsStop) {
    for (const bool stopsAside : {true, false}) {
        SCOPED_TRACE(stopsAside ? "stops while the watch is read" : "stops after");
        Start();
        Proc().StopThread(1, vorn::stop::Plain, Line4);
        Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
        // The kernel's word that the program runs comes while a watch is read aside.
        Debugger->Evaluator().Lock();
        Pump();
        EXPECT_EQ(State(), TOTAProcessState::Stopped);
        if (stopsAside)
            Proc().StopThread(1, vorn::stop::Plain, Line5);
        Debugger->Evaluator().Unlock();
        Pump();
        if (!stopsAside) {
            EXPECT_EQ(State(), TOTAProcessState::Running);
            EXPECT_FALSE(Debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::Run));
            Proc().StopThread(1, vorn::stop::Plain, Line5);
            Pump();
        }
        EXPECT_EQ(State(), TOTAProcessState::Stopped);
        EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 5);
        EXPECT_TRUE(Debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::Run));
        Debugger->Reset();
        Pump();
    }
}

TEST_F(Evaluation, AnEvaluationsOwnRunAndStopAreNotTold) {
    Kernel.Session->Answers["Call"] = {.ReturnCode = 0, .Value = "1", .Deferred = true};
    Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    TThread& thread = *Debugger->ProcessList().CurrentThread();
    ASSERT_EQ(thread.Evaluate({.Expression = "Call"}).Result, TOTAEvaluateResult::Deferred);
    // The called function runs the program and stops at a breakpoint nobody placed.
    auto& kernelThread = *Proc().Threads.at(1);
    kernelThread.State = vorn::TThreadState::Running;
    kernelThread.Client->NtfyThread(vorn::TThreadReason::Running);
    Proc().StopThread(1, vorn::stop::Breakpoint, Line4 + 8);
    Pump();
    Kernel.Session->Complete(1);
    Pump();
    EXPECT_FALSE(Debugger->Evaluator().Held());
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_THAT(Log("Non-user Breakpoint"), testing::IsEmpty());
}

TEST_F(Evaluation, TheLockCountsAndTheCPUViewGetsAddresses) {
    EXPECT_EQ(Debugger->Evaluator().Lock(), 0);
    EXPECT_EQ(Debugger->Evaluator().Lock(), 1);
    EXPECT_EQ(Debugger->Evaluator().Unlock(), 1);
    EXPECT_EQ(Debugger->Evaluator().Unlock(), 0);
    EXPECT_EQ(Debugger->Evaluator().Unlock(), 0);

    Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    Kernel.Session->Answers["p"] = {.ReturnCode = 0, .Value = ":401000"};
    std::string error;
    EXPECT_EQ(Debugger->Aside().EvaluateGotoAddress("p", error), vorn::GetNativeProcAddr(0x401000));
    EXPECT_EQ(Debugger->Aside().EvaluateGotoAddress("$402000", error), vorn::GetNativeProcAddr(0x402000));
    EXPECT_FALSE(Debugger->Aside().EvaluateGotoAddress("no such", error));
    // A value of 64 bits above the signed range, as an unsigned one reads, and a typed number beyond 64 bits.
    Kernel.Session->Answers["high"] = {.ReturnCode = 0, .Value = "18446744073709547520"};
    EXPECT_EQ(Debugger->Aside().EvaluateGotoAddress("high", error), vorn::GetNativeProcAddr(0xFFFFFFFFFFFFF000));
    EXPECT_FALSE(Debugger->Aside().EvaluateGotoAddress("$10000000000000000", error));
    EXPECT_EQ(error, "'$10000000000000000' is too large for a 64-bit address");

    Ref<IOTAExpressionInspector> inspector;
    EXPECT_EQ(Debugger->Inspectors().CreateInspector("p", inspector), TOTAEvaluateResult::Error);
    EXPECT_FALSE(inspector);
}

TEST_F(Evaluation, InspectionReachesThePackageThatOffersItWithThePlaceInTheProgram) {
    const auto inspector = Supports<IOTADebuggerInspector>(Ref<IOTADebugger>(Debugger));
    ASSERT_TRUE(inspector);
    // What answers for the IDE's own windows leads back to the debugger.
    const auto later = Supports<IOTADebuggerInspectorLater>(inspector);
    ASSERT_TRUE(later);
    EXPECT_EQ(Supports<IOTADebugger>(later), Ref<IOTADebugger>(Debugger));
    inspector->Inspect("x");  // Nobody offers inspectors yet: nothing happens.

    // Stands for the inspector package: each inspection says where it is in the program.
    struct TInspections : IDebuggerInspectors {
        explicit TInspections(TStrings& calls) : Calls(calls) {}
        void Inspect(TDebugger& debugger, std::string_view expr) override { InspectAtSource(debugger, {}, expr, 0); }
        void InspectAtSource(TDebugger& debugger, std::string_view file, std::string_view expr, int line) override {
            const vorn::TCodePos pos = debugger.Frames().GetCodePos(file, line);
            Calls.push_back(Format("%s at %s:%d, file %u line %u", expr, ExtractFileName(file), line, pos.FileIndex,
                                   pos.LineNo));
        }
        void InspectInspector(TDebugger&, const Ref<IOTAExpressionInspector>& existing) override {
            Calls.push_back(existing ? "window" : "none");
        }
        TStrings& Calls;
    };
    TStrings calls;
    const TOfferedService offered(New<TInspections>(calls));
    inspector->InspectAtSource("early", Source, 4);  // Before the program starts there is no place.
    EXPECT_EQ(GetCodePos(Source, 4), vorn::TCodePos{});

    Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    inspector->Inspect("x");
    inspector->InspectAtSource("y", Source, 5);
    inspector->InspectAtSource("z", Folder / "other.pas", 5);
    Debugger->Inspectors().InspectInspector(nullptr);  // Without an inspector no window opens.
    EXPECT_THAT(calls, ElementsAre("early at app.pas:4, file 0 line 0", "x at :0, file 0 line 0",
                                   "y at app.pas:5, file 1 line 5", "z at other.pas:5, file 0 line 0"));
    // A process that is named is asked whatever the current debugger is doing.
    EXPECT_EQ(GetCodePos(Source, 6, Debugger->ProcessList().Current()).LineNo, 6u);
    EXPECT_EQ(GetCodePos("", 6, Debugger->ProcessList().Current()), vorn::TCodePos{});
}

TEST_F(Evaluation, TheKernelsErrorsHaveTheirTexts) {
    const struct {
        uint16_t Error;
        std::string Text;
        int HelpContext;
    } cases[] = {
        {3, "Debug process is already running", 0},
        {29, "Debugger kernel error.  Error code: 29", 0},
        // Neither names another system's programs or versions.
        {28, "Debugger kernel error.  Error code: 28", 0},
        {33, "Unable to start debugging on the web server.", 3381},
    };
    for (const auto& [error, text, helpContext] : cases) {
        int context = -1;
        EXPECT_EQ(VornErrorMessage(error, &context), text);
        EXPECT_EQ(context, helpContext);
    }
}

TEST_F(Evaluation, TheEventLogTellsOutputThreadsAndTheEnd) {
    Start();
    TScriptedProc& proc = Proc();
    proc.Log.push_back({vorn::TLogEventType::DebugOutput, 1, 1, "one line"});
    proc.Log.push_back({vorn::TLogEventType::DebugOutput, 1, 1, "two\nlines"});
    proc.Log.push_back({vorn::TLogEventType::ThreadStart, 1, 7});
    proc.Log.push_back({vorn::TLogEventType::ModuleLoad, 1, 1, "/lib/x.so", 0, false, vorn::GetNativeProcAddr(0x7000)});
    proc.StopThread(1, vorn::stop::Plain, Line4);
    EXPECT_THAT(Log("Debug Output:"), ElementsAre("Debug Output: one line", "Debug Output:\r\ntwo\nlines"));
    EXPECT_THAT(Log("Thread Start"), ElementsAre("Thread Start: Thread ID: 7."));
    EXPECT_THAT(Log("Module Load: /lib/x.so"), ElementsAre("Module Load: /lib/x.so. No Debug Info. Base Address: $00007000."));

    Debugger->ProcessList().Current()->DebugOptions().SetLogOdsMessages(false);
    proc.Log.push_back({vorn::TLogEventType::DebugOutput, 1, 1, "hidden"});
    Debugger->Owning().UpdateEventLog();
    EXPECT_THAT(Log("Debug Output:"), testing::SizeIs(2));
    EXPECT_TRUE(proc.Log.empty());
}

TEST_F(Evaluation, OptionsStartWithTheirDefaultsAndKeepTheUsersExceptions) {
    TVornDebugOptions options;
    EXPECT_FALSE(options.LogWindowMessages());
    EXPECT_TRUE(options.LogOdsMessages());
    EXPECT_TRUE(options.StopOnLanguageExceptions());
    EXPECT_TRUE(options.InspectorsShowInherited());
    EXPECT_EQ(options.DefaultInspectorRangeCount(), 131072);

    TMemIniFile ini;
    const std::string key = std::string(TVornDebugOptions::BaseRegKey) + "\\Language Exception Classes";
    ini.WriteString(key, "EMine", "1");
    ini.WriteString(key, "EOther", "0");
    options.LoadOptions(ini);
    EXPECT_FALSE(options.ShouldStopOnException("emine", false));
    EXPECT_TRUE(options.ShouldStopOnException("EOther", false));
    EXPECT_TRUE(options.ShouldStopOnException("EMine", true) == false);

    options.IgnoreExceptionClass("EConvertError");
    TMemIniFile saved;
    options.SaveOptions(saved);
    EXPECT_EQ(saved.ReadString(key, "EConvertError"), "1");
    TVornDebugOptions copy(reinterpret_cast<TProcess*>(this));
    TMemIniFile untouched;
    copy.SaveOptions(untouched);  // A process's copy is never saved.
    EXPECT_TRUE(untouched.ReadSections().empty());
}

TEST_F(Evaluation, AddressBreakpointsComeBackFromTheDesktop) {
    const auto code = Debugger->BreakpointWork().NewAddressBreakpoint(0x401120, 1, TOTAAccessType::Execute, nullptr);
    code->SetProperties({.Expression = "i, j", .PassCount = 2, .GroupName = "g'1"});
    const auto data = Debugger->BreakpointWork().NewAddressBreakpoint(0x404000, 4, TOTAAccessType::Write, nullptr);
    data->SetEnabled(false);
    dynamic_cast<TAddressBreakpoint&>(*data).SetDataExpr("Counter");
    const auto moduleLoads = Supports<IOTADebuggerModuleLoadBreakpoint>(Ref<IOTADebugger>(Debugger));
    moduleLoads->ToggleModuleLoadBreakpoint("libm.so.6");
    TMemIniFile desktop;
    Debugger->SaveAdditionalBreakpoints(desktop);
    EXPECT_EQ(desktop.ReadInteger("Test_AddressBreakpoints", "Count"), 3);
    desktop.WriteString("Test_AddressBreakpoints", "Breakpoint3", "'Address',damaged");
    desktop.WriteInteger("Test_AddressBreakpoints", "Count", 4);

    Debugger->NotifyProjectGroupClosed();
    EXPECT_TRUE(Debugger->GetAdditionalBreakpoints().empty());
    Debugger->LoadAdditionalBreakpoints(desktop);
    const auto loaded = Debugger->GetAdditionalBreakpoints();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->GetProperties().Expression, "i, j");
    EXPECT_EQ(loaded[0]->GetProperties().GroupName, "g'1");
    EXPECT_EQ(loaded[0]->GetProperties().PassCount, 2);
    EXPECT_EQ(Supports<IOTAAddressBreakpoint>(loaded[1])->GetAccessType(), TOTAAccessType::Write);
    EXPECT_FALSE(loaded[1]->GetEnabled());
    EXPECT_EQ(dynamic_cast<TAddressBreakpoint&>(*loaded[1]).GetDataExpr(), "Counter");
    EXPECT_TRUE(moduleLoads->HasModuleLoadBreakpoint("libm.so.6"));
}

}  // namespace
}  // namespace drossel::test
