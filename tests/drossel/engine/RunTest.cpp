/*
 * Runs a scripted program under the debugger and compares what comes out: the process state, the
 * calls the scripted process recorded, the log and the messages shown to the user. Kernel notices
 * are put into the session's queue and take effect when Pump() lets the debugger take them,
 * whereas a direct StopThread() is in force as soon as it returns. Several tests look at the gap
 * between a request and its notice, so moving a Pump() changes what they prove. Calls posted to
 * the main thread are a second path, run with ProcessPostedCalls() where a test depends on them.
 * The last test covers the rules by which a process picks symbols for a module.
 */
#include <thread>

#include "base/Scope.h"
#include "drossel/engine/RemoteProfileLaunch.h"
#include "plugin-api/Platforms.h"
#include "tavrin/services/AppStrs.h"
#include "tests/drossel/engine/Engine.h"

namespace drossel::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using RunControl = TEngineTest;

TEST_F(RunControl, RunStopsAtABreakpointAndTheLogTellsTheWay) {
    Break(4);
    Start();
    EXPECT_THAT(Proc().Calls, ElementsAre("run"));
    EXPECT_EQ(State(), TOTAProcessState::Running);

    Reach(Line4);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().FileName, Source);
    EXPECT_THAT(Log("Process Start: "), ElementsAre(HasSubstr("app")));
    EXPECT_THAT(Log("Module Load: /home/user/app. Has Debug Info. Base Address: $00400000."), testing::SizeIs(1));
    // Line4 is address $00401110. Line5 and Line6 follow at $00401120 and $00401130, as the log
    // lines checked in a later test show.
    EXPECT_THAT(Log("Source Breakpoint at "), ElementsAre(Format("Source Breakpoint at $00401110: %s line 4.", Source)));
}

TEST_F(RunControl, StepsFromRestStopAtTheMainProgramsFirstLine) {
    for (const auto mode : {TOTARunMode::StmtStepInto, TOTARunMode::StmtStepOver}) {
        Start(mode);
        Reach(Line3);
        EXPECT_EQ(State(), TOTAProcessState::Stopped);
        EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 3);

        // With a process at rest, empty start parameters move that process on; a new one is not
        // created. The step's end comes through the queue, which is why a Pump() is enough and no
        // Reach() is needed.
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        Pump();
        EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);
        Debugger->Reset();
        EXPECT_TRUE(Debugger->ProcessList().Items().empty());
    }
}

TEST_F(RunControl, AProgramOfANewSessionIsNotGivenTheFilesOfTheOneThatEnded) {
    Break(4);
    Start();
    Reach(Line4);
    ASSERT_EQ(Debugger->GetCurrentSourceLocation().FileName, Source);
    // NextProcessId is the id the next program will get, so one less is the id of the program now
    // running. Setting it back after the reset gives the second program the same id, and anything
    // still kept under that id would answer with the first file's name.
    const uint32_t id = Kernel.Session->NextProcessId - 1;
    Debugger->Reset();
    ASSERT_TRUE(Debugger->ProcessList().Items().empty());

    // A kernel session that starts again numbers its programs from the start again.
    Kernel.Session->NextProcessId = id;
    Source = Folder / "other.pas";
    WriteFile(Source, "program other;\nbegin\n  a;\n  b;\n  c;\n  d;\nend.\n");
    Break(4);
    Start();
    Reach(Line4);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().FileName, Source);
}

TEST_F(RunControl, APlugInsResetReturnsOnceTheProgramHasEndedAndServesNothingElse) {
    Break(4);
    Start();
    Reach(Line4);
    TScriptedProc& proc = Proc();
    // With this set, being told to terminate does not end the scripted process: it stays until the
    // test calls Exit(). That leaves the reset something to wait for.
    proc.EndsWhenTold = true;
    // What the user does meanwhile, and the kernel's notice of the end, which comes from its own thread.
    bool served = false;
    // This call is already posted when the reset begins. Waiting by running the ordinary posted
    // calls would set served before ResetAll() returns.
    Post(nullptr, [&] { served = true; });
    // The notice is queued first, inside Synchronize(), and EventsPending() follows, so the
    // debugger is not woken for an empty queue. The thread uses proc and this by reference, hence
    // the join before the test goes on.
    std::thread kernel([this, &proc] {
        Synchronize([&] { Kernel.Session->Queue.push_back([&proc] { proc.Exit(-1); }); });
        DebuggerKernel()->EventsPending();
    });
    // The list must be empty when this returns, without a further Pump(): the wait for the
    // process's end happens inside the call.
    EXPECT_TRUE(Debugger->ResetAll());
    kernel.join();
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());
    EXPECT_FALSE(served) << "the reset ran a posted call";
    Pump();
    EXPECT_TRUE(served);
}

TEST_F(RunControl, TheIDEsResetReturnsAtOnceAndGoesOnWhenEveryProgramHasEnded) {
    Break(4);
    Start();
    Reach(Line4);
    TScriptedProc& proc = Proc();
    proc.EndsWhenTold = true;
    std::vector<bool> answers;
    // As the IDE asks for it; what answers leads back to the debugger.
    const auto ending = Supports<tavrin::IEndingDebugger>(Ref<IOTADebugger>(Debugger));
    ASSERT_TRUE(ending);
    // The interface found may belong to another object than the debugger, but asking it for
    // IOTADebugger must give the very same debugger back.
    EXPECT_EQ(Supports<IOTADebugger>(ending), Ref<IOTADebugger>(Debugger));
    // The callback is not called within this call while a program is left. At this point the
    // process has been told to terminate, is still in the list, and answers is empty.
    ending->EndAllThen(false, [&](bool ended) { answers.push_back(ended); });
    EXPECT_THAT(proc.Calls, testing::Contains("terminate"));
    EXPECT_TRUE(answers.empty()) << "the program has not ended yet";
    EXPECT_EQ(Debugger->ProcessList().Items().size(), 1u);

    // The exit is pumped first and posted calls are run after it, so the answer is found whether
    // it is given during the pump or posted by it.
    Kernel.Session->Queue.push_back([&proc] { proc.Exit(-1); });
    Pump();
    ProcessPostedCalls();
    EXPECT_THAT(answers, ElementsAre(true));
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());

    // Nothing to end: the answer comes at once.
    ending->EndAllThen(true, [&](bool ended) { answers.push_back(ended); });
    EXPECT_THAT(answers, ElementsAre(true, true));
}

// RunToEntry reaches the process as a call of its own. The exact match also shows that no plain
// "run" was sent before or after it.
TEST_F(RunControl, RunToFirstSourceWithoutSourceAtTheEntryRunsOn) {
    Start(TOTARunMode::RunToEntry);
    EXPECT_THAT(Proc().Calls, ElementsAre("run to first source"));
}

// Run() is called directly, so that the test can prepare the process before it begins.
TEST_F(RunControl, AnEnabledBreakpointAtTheEntryCancelsRunningOn) {
    Break(3);
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {.ExeName = Folder / "app"});
    TScriptedProc& proc = Proc();
    proc.Unit->Files = {Source};
    proc.Lines = {{Source, 3, Line3}};
    Kernel.Session->Queue.push_back([&proc] { proc.Begin(Line3); });
    Pump();
    // A run was asked for, yet nothing is sent to the process: beginning at an enabled breakpoint
    // already counts as the stop.
    EXPECT_THAT(proc.Calls, IsEmpty());
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
}

TEST_F(RunControl, RunWhileRunningDoesNothingAndAnInvalidModeSaysSo) {
    Start();
    // The program is running, so this adds no second "run" to Calls.
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    EXPECT_THAT(Proc().Calls, ElementsAre("run"));
    Reach(Line4);  // No breakpoint there: it runs on.
    // A stop is forced here because the invalid mode has to be tried on a program at rest; on a
    // running one the request might be dropped before its mode is looked at.
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    EXPECT_THROW(Debugger->RunControl().Run(nullptr, TOTARunMode::Unused, {}), Exception);
    // The exception must not leave the request standing, or the stopped process would look as if a
    // run were still on its way.
    EXPECT_FALSE(Debugger->ProcessList().Current()->FRunRequested);
}

// The kernel may take a run and fail it as the program goes on, as where a breakpoint cannot be placed then: the
// refusal shows as one told at once, and the stop told after it shows the program where it stood, to run again.
TEST_F(RunControl, ARunFailedAfterItWasTakenShowsWhyAndThenWhereTheProgramStood) {
    Break(4);
    Start();
    Reach(Line4);
    ASSERT_EQ(State(), TOTAProcessState::Stopped);
    // A reference, so the sizes read below count the messages shown up to that moment: 1 after the
    // refusal and still 1 after the run that succeeds.
    const TStrings& shown = Shown();
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    ASSERT_EQ(State(), TOTAProcessState::Running);
    // Once the kernel has told that the program runs, the request is settled. The refusal below
    // therefore meets a process with no run pending, unlike one that comes before the program
    // moves.
    ASSERT_FALSE(Debugger->ProcessList().Current()->FRunRequested);

    vorn::TErrInfo refusal;
    refusal.Kind = vorn::TErrInfoKind::RunRefused;
    refusal.ErrVal = vorn::ErrorResult(vorn::TKernelError::InvalidRequest);
    // The order is the point: the refusal comes first, while the process counts as running, and
    // the stop after it brings the state back. The lambda holds refusal by reference, which lasts
    // because Pump() runs it within this test.
    Kernel.Session->Queue.push_back([&] {
        Kernel.Session->Client->ApiComplete(refusal);
        Proc().StopThread(1, vorn::stop::Plain, Line4);
    });
    Pump();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, 4);

    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    // The three calls are the start, the run that failed after it was taken, and the retry.
    EXPECT_THAT(Proc().Calls, ElementsAre("run", "run", "run"));
    EXPECT_EQ(State(), TOTAProcessState::Running);
    EXPECT_EQ(shown.size(), 1u);
}

// The first Pause() sends "stop" and leaves the process in Stopping. A second one asks the user
// instead of sending another "stop": Cancel leaves Calls as it was, OK adds "terminate".
TEST_F(RunControl, PausingAProgramThatIsAlreadyStoppingOffersToEndIt) {
    Start();
    // Asked of a running program, this adds no call, so Calls holds a single "run" in the checks
    // below.
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Debugger->Pause();  // The program does not answer.
    ASSERT_EQ(State(), TOTAProcessState::Stopping);
    std::string text;
    // The answer must be prepared before Pause(), because the message is asked and answered inside
    // that call, which also fills text.
    AnswerNextMessage("CancelButton", &text);
    Debugger->Pause();
    EXPECT_EQ(text, Format("%s is already stopping the process.\n  This will terminate the process.",
                           tavrin::fnBaseExeName()));
    EXPECT_THAT(Proc().Calls, ElementsAre("run", "stop"));
    AnswerNextMessage("OKButton");
    Debugger->Pause();
    EXPECT_THAT(Proc().Calls, ElementsAre("run", "stop", "terminate"));
}

TEST_F(RunControl, AFailedStartLeavesTheProcessesAsTheyWere) {
    TProcess& first = Start();
    // Set after the first start, so that one succeeds and the next creation fails. The failure
    // must both take the new process out of the list and make the first one current again.
    Kernel.Session->CreateResult = vorn::ErrorResult(vorn::TKernelError::ProgramNotFound);
    try {
        Debugger->RunControl().CreateProcess({.ExeName = "/nowhere/app"});
        FAIL() << "no error";
    } catch (const vorn::EVornError& e) {
        EXPECT_EQ(e.Message(), "Could not find program, '/nowhere/app'");
    }
    EXPECT_EQ(Debugger->ProcessList().Items().size(), 1u);
    EXPECT_EQ(Debugger->ProcessList().Current(), &first);
}

// A plug-in that loads a program with an empty environment list means the IDE's, as one that names none does: the
// program never starts without PATH or HOME.
TEST_F(RunControl, TheEnvironmentListReachesTheKernelAndAnEmptyOneLeavesTheIDEs) {
    const struct {
        std::optional<TStrings> list;
        vorn::VornEnvBlock expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {TStrings{}, std::nullopt},
        {TStrings{"A=1", "B=2"}, TStrings{"A=1", "B=2"}},
    };
    for (const auto& [list, expected] : cases) {
        Debugger->RunControl().LoadProcess({.ProcessName = Folder / "app", .EnvBlock = list});
        // A further process is loaded in each round and Proc() stands for the newest, so this
        // reads the environment of the case at hand. No list and an empty list both arrive as no
        // block, while "A=1", "B=2" arrives unchanged.
        EXPECT_EQ(Proc().Start.Env, expected);
    }
}

TEST_F(RunControl, ADeferredStartGoesOnWithoutWaitingAndOneThatFailsShowsWhyAndLeavesNoProcess) {
    FailTheNextStartLater();
    // The call returns a process although its start will fail, because the kernel's answer is
    // still outstanding. The process is in the list and current in the meantime, and
    // EventPending() is true until that answer is dealt with.
    TProcess& process = Debugger->RunControl().CreateProcess({.ExeName = "/p/app"});
    EXPECT_EQ(Debugger->ProcessList().Current(), &process);
    EXPECT_TRUE(DebuggerKernel()->EventPending());
    // Another call's completion is not the start's.
    const uint16_t start = Kernel.Session->CreateCall;
    // Defer() opens a second call with its own id and Complete() answers that one. The process
    // must stay in the list, since a completion is matched by its call id; start was read
    // beforehand to keep the two apart.
    Kernel.Session->Complete(Kernel.Session->Defer({}));
    Pump();
    EXPECT_EQ(Debugger->ProcessList().Items().size(), 1u);
    Kernel.Session->Complete(start);
    Pump();
    EXPECT_THAT(Shown(), ElementsAre("Unable to create process, '/p/app'"));
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());
    // A failed start must also end the waiting, or the kernel would go on being seen as owing an
    // answer.
    EXPECT_FALSE(DebuggerKernel()->EventPending());
}

TEST_F(RunControl, AStartThatFailsBecauseTheUserResetItShowsNothingAndLeavesNoProcess) {
    FailTheNextStartLater();
    Debugger->RunControl().CreateProcess({.ExeName = "/p/app"});
    const uint16_t start = Kernel.Session->CreateCall;
    // Keeps the process in place after "terminate", so that the failed start can be told before
    // the process goes. No Exit() is called in this test: the list empties once the start's
    // completion is pumped.
    Proc().EndsWhenTold = true;
    std::vector<bool> answers;
    const auto ending = Supports<tavrin::IEndingDebugger>(Ref<IOTADebugger>(Debugger));
    ending->EndAllThen(false, [&](bool ended) { answers.push_back(ended); });
    EXPECT_THAT(Proc().Calls, Contains("terminate"));
    // The kernel tells that the start failed before the process goes.
    Kernel.Session->Complete(start);
    Pump();
    ProcessPostedCalls();
    // The same failure showed a message in the test before. Here the user had already asked for
    // the end, so it stays silent and the waiting callback gets true.
    EXPECT_THAT(Shown(), IsEmpty());
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());
    EXPECT_THAT(answers, ElementsAre(true));
    EXPECT_FALSE(DebuggerKernel()->EventPending());
}

TEST_F(RunControl, AMissingKernelIsToldAndTheNextRunWorks) {
    // The setting names a kernel class that cannot be loaded, which makes the run fail before a
    // process is added to the list.
    tavrin::AppIniFile().WriteString("Debugging", "Vorn ClassId", "{0B5E0000-0000-0000-0000-000000000001}");
    try {
        Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {.ExeName = Folder / "app"});
        FAIL() << "no error";
    } catch (const vorn::EVornError& e) {
        EXPECT_EQ(e.Message(), "Debugger Kernel liborvo-debug-kernel.so is missing or could not be loaded");
    }
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());
    // The next run must find the usual kernel again in the same debugger. This shows that a failed
    // load is not remembered.
    tavrin::AppIniFile().DeleteKey("Debugging", "Vorn ClassId");
    Start();
    EXPECT_EQ(State(), TOTAProcessState::Running);
}

TEST_F(RunControl, ResetAndClosingLeaveNoProgramBehind) {
    Start();
    // This reference keeps the scripted process alive once the debugger has let go of it, so its
    // calls can be read after the reset. The second program below is held for the same reason.
    const Ref<TScriptedProc> proc = &Proc();
    Debugger->Reset();
    EXPECT_THAT(proc->Calls, Contains("terminate"));
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());
    EXPECT_EQ(State(), TOTAProcessState::Nothing);

    // Closing the IDE with a program under the debugger ends the program before the kernel.
    Start();
    const Ref<TScriptedProc> second = &Proc();
    tavrin::DebugMgr->UnregisterDebugger(Debugger);
    // The debugger goes once it is unregistered and the fixture's own reference is dropped. Both
    // are needed before the session can be seen to have ended.
    Debugger = nullptr;
    EXPECT_THAT(second->Calls, Contains("terminate"));
    EXPECT_TRUE(Kernel.Session->Ended);
}

TEST_F(RunControl, TheUnitReadersWordReachesTheDebuggerOnlyWhileItLives) {
    Break(4);
    Start();
    Reach(Line4);
    // A copy, because the function is called again after the process and the debugger are gone.
    const std::function<void()> read = Proc().Start.UnitInterfacesRead;
    ASSERT_TRUE(read);
    // Joining inside the helper means the worker has finished telling when it returns, so
    // ProcessPostedCalls() right after it finds whatever was posted.
    const auto tellFromAWorker = [&read] { std::thread(read).join(); };
    // Heard while the program stands, the windows are told that its names are spelled anew; its thread stays current.
    int changes = 0;
    int threadChanges = 0;
    Debugger->EvCurrentThreadChanged.Add(nullptr, [&] { ++threadChanges; });
    tavrin::DebugMgr->EvDeclaredSpellingChanged.Add(nullptr, [&] { ++changes; });
    tellFromAWorker();
    ProcessPostedCalls();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(threadChanges, 0);
    // Heard once a step has been asked and before the program runs, it reaches no window: they would be answered that
    // the program runs, and its next stop has them read again.
    Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
    // The step has been asked but not pumped, so the state still reads Stopped. The state alone
    // cannot tell this moment from a real rest.
    ASSERT_EQ(State(), TOTAProcessState::Stopped);
    tellFromAWorker();
    ProcessPostedCalls();
    EXPECT_EQ(changes, 1);

    // Told as the IDE ends, once before the debugger goes and once after: neither reaches it.
    tellFromAWorker();
    // What the worker has just told has not been served yet, so it is still waiting while the
    // debugger is taken down.
    tavrin::DebugMgr->UnregisterDebugger(Debugger);
    // The weak reference is taken while the debugger lives and proves below that nothing else held
    // it. Without that check the last part might run against a living debugger.
    const TWeak<TTestDebugger> gone = Debugger.Get();
    Debugger = nullptr;
    ASSERT_FALSE(gone.Get());
    // Read before the posted calls are run, so a telling from before or after the debugger's end
    // would show as a rise over this count.
    const int atTheEnd = changes;
    tellFromAWorker();
    ProcessPostedCalls();
    EXPECT_EQ(changes, atTheEnd);
}

// A spelling held back for a step's stop is told when the kernel refuses the step instead, and only once; one held back
// for a step that stops is read at that stop, and a later refusal tells nothing more.
TEST_F(RunControl, ASpellingHeardWhileAStepIsAskedIsToldWhenTheStepIsRefused) {
    Break(4);
    Start();
    Reach(Line4);
    const std::function<void()> read = Proc().Start.UnitInterfacesRead;
    ASSERT_TRUE(read);
    int changes = 0;
    tavrin::DebugMgr->EvDeclaredSpellingChanged.Add(nullptr, [&] { ++changes; });
    const TStrings& shown = Shown();
    vorn::TErrInfo refusal;
    refusal.Kind = vorn::TErrInfoKind::RunRefused;
    refusal.ErrVal = vorn::ErrorResult(vorn::TKernelError::InvalidRequest);
    const auto stepRefused = [&] {
        Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
        // The kernel took the step and refuses it before the program moves.
        Kernel.Session->Queue.clear();
        // Asking for the step has queued its ordinary outcome. With that cleared, the refusal is
        // the first thing the next Pump() delivers, and no running notice comes before it.
        Kernel.Session->Queue.push_back([&] { Kernel.Session->Client->ApiComplete(refusal); });
    };

    stepRefused();
    // Heard between the request and its answer: changes stays 0 after the posted calls and becomes
    // 1 when Pump() delivers the refusal.
    read();
    ProcessPostedCalls();
    EXPECT_EQ(changes, 0);
    Pump();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_FALSE(Debugger->ProcessList().Current()->FRunRequested);
    EXPECT_EQ(changes, 1);

    Proc().Threads.at(1)->TellsRunning = true;
    // This step is left to run its course. The spelling heard meanwhile is used up by the stop, so
    // changes stays at 1, and the refusal that follows adds a message but finds nothing held back.
    Debugger->RunControl().Run(nullptr, TOTARunMode::StmtStepOver, {});
    read();
    ProcessPostedCalls();
    Pump();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(State(), TOTAProcessState::Stopped);
    stepRefused();
    Pump();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(changes, 1);
}

// The attach arguments decide what a reset does. A program the debugger started is told to
// terminate, while this one must be detached, and the second check makes sure it was not told
// both.
TEST_F(RunControl, ResetLeavesAProgramAttachedToDetachOnResetRunning) {
    const auto running = Debugger->RunControl().GetRunningProcessList({}, {}, false);
    ASSERT_EQ(running.size(), 1u);
    Debugger->RunControl().AttachToProcess(running[0], {}, false, true);
    const Ref<TScriptedProc> proc = &Proc();
    // The lambda holds its own reference to the process, so it does not depend on the local one
    // when the queue is served.
    Kernel.Session->Queue.push_back([proc] { proc->AddThread(1); });
    Pump();
    Debugger->Reset();
    EXPECT_THAT(proc->Calls, Contains("detach"));
    EXPECT_THAT(proc->Calls, Not(Contains("terminate")));
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());
}

// A program of a project that runs through a remote profile: when the profile cannot start it, the user learns why
// and may start it on this machine instead.
TEST_F(RunControl, AProfileThatCannotLaunchSaysWhyAndOffersThisMachine) {
    struct TProfile : IOTARemoteProfile {
        std::string GetName() override { return "Lab"; }
        std::string GetPlatform() override { return "Linux64"; }
        std::string GetHostName() override { return "lab.example"; }
    };
    const auto profile = New<TProfile>();
    const std::string unable = "Unable to launch process on 'lab.example' using the parameters from the 'Lab' profile.;";
    const std::string returned = "\n\nThe following error was returned: 'Connection refused'";
    const std::string question =
        "\n\nWould you like to launch the process on the local machine without the use of a profile?";
    // The message is built from what is known. Without an error text the "returned" part drops
    // out, and where no local launch is possible the question drops out too, leaving an OK button
    // and a cancelled launch.
    const struct {
        bool launches;
        std::string error;
        bool canLaunchLocally;
        const char* button;  // None when nothing is asked.
        TProfileLaunch expected;
        std::string text;
    } cases[] = {
        {true, "", true, nullptr, TProfileLaunch::Launched, ""},
        {false, "Connection refused", true, "YesButton", TProfileLaunch::Local, unable + returned + question},
        {false, "", true, "NoButton", TProfileLaunch::Cancelled, unable + question},
        {false, "Connection refused", false, "OKButton", TProfileLaunch::Cancelled, unable + returned},
    };
    for (const auto& [launches, error, canLaunchLocally, button, expected, text] : cases) {
        std::string shown;
        // In the case that launches, no answer is prepared and shown stays empty, which matches
        // that case's empty text.
        if (button)
            AnswerNextMessage(button, &shown);
        // Stands in for the launch itself: the reason goes out through the parameter and the
        // result says whether it worked.
        const auto launch = [&](std::string& why) {
            why = error;
            return launches;
        };
        EXPECT_EQ(LaunchThroughProfile(*profile, canLaunchLocally, launch), expected) << text;
        EXPECT_EQ(shown, text);
    }
}

TEST_F(RunControl, AChildOfTheProgramIsDebuggedWithItsParentsSymbolRules) {
    TProcess& parent = Start();
    // Set before the spawn is told, because the child takes its parent's rules over at that
    // moment.
    parent.FSymbolSearchPath = "/symbols";
    parent.FLoadAllSymbols = false;
    const auto child = New<TScriptedProc>(*Kernel.Session, 7);
    // The child is reported through the client, the way the kernel reports it. The debugger then
    // adds a process of its own for it and makes it current, with a placeholder name in place of a
    // program path.
    const auto client = Kernel.Session->Client->ProcSpawn(child);
    ASSERT_TRUE(client);
    ASSERT_EQ(Debugger->ProcessList().Items().size(), 2u);
    TProcess& spawned = *Debugger->ProcessList().Current();
    EXPECT_EQ(spawned.FProcessId, 7u);
    EXPECT_EQ(spawned.GetExeName(), "Spawned Process");
    EXPECT_EQ(spawned.FSymbolSearchPath, "/symbols");
    EXPECT_FALSE(spawned.FLoadAllSymbols);
    EXPECT_TRUE(spawned.FAttachedOrSpawned);
}

TEST_F(RunControl, FaultsStopInTwoStepsAndExceptionsKeepTheirState) {
    Start();
    std::vector<TOTAProcessState> states;
    const auto handler =
        Debugger->EvProcessStateChanged.Add(nullptr, [&](TProcess* p) { states.push_back(p->GetProcessState()); });
    Proc().StopThread(1, vorn::stop::Fault, Line5);
    // One fault notice yields two state changes in this order, so a listener sees Fault although
    // the process comes to rest in Stopped. An exception instead stays in its own state.
    EXPECT_THAT(states, ElementsAre(TOTAProcessState::Fault, TOTAProcessState::Stopped));
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    Proc().StopThread(1, vorn::stop::Exception, Line5);
    EXPECT_EQ(State(), TOTAProcessState::Exception);
    EXPECT_TRUE(Debugger->ProcessList().Current()->FExceptionRaised);
    // The handler writes to the local vector, so it must be gone before the test returns and later
    // state changes could call it.
    Debugger->EvProcessStateChanged.Remove(handler);
}

TEST_F(RunControl, AStopNoBreakpointExplainsIsLoggedOrPassedOver) {
    Start();
    // No breakpoint is set at Line5, so nothing explains the stop. By default it is logged and the
    // program stays stopped.
    Proc().StopThread(1, vorn::stop::Breakpoint, Line5);
    EXPECT_THAT(Log("Non-user Breakpoint at "), ElementsAre("Non-user Breakpoint at $00401120."));
    EXPECT_EQ(State(), TOTAProcessState::Stopped);

    Debugger->ProcessList().Current()->DebugOptions().SetIgnoreNonUserBreakpoints(true);
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    Proc().StopThread(1, vorn::stop::Breakpoint, Line6);
    // Passing the stop over means running the program on, and the running notice for that comes
    // through the queue. Without this Pump() the state could still be that of the stop.
    Pump();
    EXPECT_THAT(Log("Ignoring Non-user Breakpoint at "), ElementsAre("Ignoring Non-user Breakpoint at $00401130."));
    EXPECT_EQ(State(), TOTAProcessState::Running);
}

// Run to Cursor in a program of two threads: whichever thread reaches the caret's line ends the run there, and a stop
// of another thread at a user's breakpoint on the way is that breakpoint's, also where its condition is answered
// later, and no run to the cursor's end.
TEST_F(RunControl, ARunToTheCursorEndsAtItsLineWhicheverThreadStopsAndAUsersBreakpointOnTheWayIsNotItsEnd) {
    Kernel.Session->Answers["slow"] = {.ReturnCode = -1, .Deferred = true};
    Break(4);
    Break(5, {.Expression = "slow"});
    TProcess& process = Start();
    Kernel.Session->Queue.push_back([this] { Proc().AddThread(2, "worker"); });
    Pump();
    Reach(Line4);
    ASSERT_EQ(State(), TOTAProcessState::Stopped);
    const auto runToLine6 = [&] {
        Debugger->RunControl().Run(nullptr, TOTARunMode::RunToCursor, {}, {.FileName = Source, .Line = 6});
        Pump();
        // ASSERT_EQ leaves just this lambda when it fails, not the test; the checks after the call
        // still run.
        ASSERT_EQ(State(), TOTAProcessState::Running);
    };
    // FReachedTempBreakpoint tells whether the cursor's line ended the run. FTempBreakpoint must
    // be gone in either case, or a later run would stop at a line the user no longer asked for.
    const auto expectStop = [&](uint32_t thread, int line, bool atTheCursor, const char* how) {
        EXPECT_EQ(State(), TOTAProcessState::Stopped) << how;
        ASSERT_TRUE(process.CurrentThread()) << how;
        EXPECT_EQ(process.CurrentThread()->VornThread().GetId(), thread) << how;
        EXPECT_EQ(Debugger->GetCurrentSourceLocation().Line, line) << how;
        EXPECT_EQ(process.FReachedTempBreakpoint, atTheCursor) << how;
        EXPECT_FALSE(process.FTempBreakpoint) << how;
    };

    runToLine6();
    Reach(Line6, 2);
    expectStop(2, 6, true, "the worker at the cursor's line");

    runToLine6();
    const size_t hits = Log("Source Breakpoint at ").size();
    Reach(Line4);
    expectStop(1, 4, false, "the main thread at the breakpoint of line 4");
    EXPECT_EQ(Log("Source Breakpoint at ").size(), hits + 1);

    runToLine6();
    Reach(Line6);
    expectStop(1, 6, true, "the main thread at the cursor's line");

    runToLine6();
    Reach(Line5, 2);
    Kernel.Session->Complete(1);
    Pump();
    expectStop(2, 5, false, "the worker at the breakpoint of line 5, once its condition held");

    // The cursor's breakpoint went with the stop at the user's: a plain run goes past line 6.
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    Pump();
    Reach(Line6);
    EXPECT_EQ(State(), TOTAProcessState::Running);
}

TEST_F(RunControl, AttachPauseAndDetachLetTheProgramRunOn) {
    const auto running = Debugger->RunControl().GetRunningProcessList({}, {}, false);
    ASSERT_EQ(running.size(), 1u);  // Only the kinds this debugger debugs.
    Debugger->RunControl().AttachToProcess(running[0], {}, true, false);
    const Ref<TScriptedProc> proc = &Proc();
    Kernel.Session->Queue.push_back([proc] {
        proc->AddThread(1);
        proc->AddThread(2, "worker");
    });
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Running);
    Debugger->Pause();
    // There is no "run" before the "stop": the attached program was running by itself, and its
    // state reads Running once its threads have been told.
    EXPECT_THAT(proc->Calls, ElementsAre("stop"));
    // Pause() only asks; this is the kernel's answer that brings the process to rest.
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    EXPECT_EQ(State(), TOTAProcessState::Stopped);
    EXPECT_EQ(Debugger->ProcessList().Current()->Threads().size(), 2u);
    EXPECT_EQ(Debugger->ProcessList().CurrentThread()->GetStatusString(), "Unknown");
    EXPECT_EQ(Debugger->ProcessList().CurrentThread()->GetDisplayString(), "1001");
    Debugger->Detach();
    EXPECT_THAT(proc->Calls, ElementsAre("stop", "detach"));
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());

    // A refusal is told plainly and leaves nothing behind.
    try {
        Debugger->RunControl().AttachProcess(1, "init", {}, true, false);
        FAIL() << "no error";
    } catch (const vorn::EVornError& e) {
        EXPECT_EQ(e.Message(), "The system refused to let the debugger attach to the process");
    }
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());
}

// Loading, attaching, the command line and address breakpoints are each answered by the part of the debugger that
// does the work, which leads back to the debugger for everything else.
TEST_F(RunControl, ThePartsOfTheDebuggerAnswerForItsAbilities) {
    const Ref<IOTADebugger> debugger(Debugger);
    // Held as plain objects, so the loop can put the same two questions to each part: whether it
    // leads back to this one debugger, and whether it can also answer for the platform.
    const Ref<TObject> parts[] = {Supports<IOTADebuggerLoadProcess>(debugger),
                                  Supports<IOTADebuggerAttachToProcess>(debugger),
                                  Supports<IOTADebuggerCommandLineParser>(debugger),
                                  Supports<IOTADebuggerAddressBreakpoint>(debugger),
                                  Supports<IOTADebuggerInspector>(debugger)};
    for (const Ref<TObject>& part : parts) {
        ASSERT_TRUE(part);
        EXPECT_EQ(Supports<IOTADebugger>(part), debugger);
        EXPECT_TRUE(Supports<IOTADebuggerPlatform>(part));
    }
    EXPECT_EQ(Supports<IOTADebuggerCommandLineParser>(debugger)->GetCommandLineSwitch(), "d");
}

TEST_F(RunControl, TheCommandLineAttachesOrDebugsAProgram) {
    // With true as the last argument the line is recognised without being carried out. Nothing is
    // attached, and the process list is still empty further down.
    EXPECT_TRUE(Debugger->CommandLine().ParseCommandLine({"-attach:1234;56"}, true));
    EXPECT_FALSE(Debugger->CommandLine().ParseCommandLine({"-x", "file.pas"}, true));
    // The IDE's own command line reaches it, chosen by its switch.
    EXPECT_TRUE(tavrin::DebugMgr->CommandLineSwitches.CheckCommandLineForDebugProcess(
        {"-debugger=" + Debugger->CommandLine().GetCommandLineSwitch(), "-attach:1234;56"}));
    EXPECT_FALSE(tavrin::DebugMgr->CommandLineSwitches.CheckCommandLineForDebugProcess({"-x", "file.pas"}));

    // A program's name stands as given: one with an extension is not taken for it.
    WriteFile(Folder / "tool.exe", "");
    EXPECT_THROW(Debugger->CommandLine().ParseCommandLine({"-d", Folder / "tool"}, false), Exception);
    EXPECT_TRUE(Debugger->ProcessList().Items().empty());
    WriteFile(Folder / "tool", "");
    // The slash binds tighter than the plus, so this is "-d" followed by the whole path in one
    // argument; the earlier line gives the path as a separate argument. What follows the program
    // is joined with blanks into "a b".
    EXPECT_TRUE(Debugger->CommandLine().ParseCommandLine({"-l", "-d" + Folder / "tool", "a", "b"}, false));
    ASSERT_EQ(Debugger->ProcessList().Items().size(), 1u);
    EXPECT_EQ(Proc().Start.ExeName, Folder / "tool");
    EXPECT_EQ(Proc().Start.Params, "a b");
    EXPECT_TRUE(Proc().Calls.empty());  // "-l" loads the program and leaves it at its start
    EXPECT_THROW(Debugger->CommandLine().ParseCommandLine({"-d", Folder / "missing"}, false), Exception);

    // A restart starts the kept line again, but only in the older stand-alone mode.
    Debugger->CommandLine().Restart();
    EXPECT_EQ(Debugger->ProcessList().Items().size(), 1u);
    // The switch belongs to the global manager, so it is put back right after the one call that
    // needs it. The restart adds a second process beside the first, and its empty Calls shows that
    // "-l" was kept with the line.
    tavrin::DebugMgr->MarrowGoodies = true;
    Debugger->CommandLine().Restart();
    tavrin::DebugMgr->MarrowGoodies = false;
    ASSERT_EQ(Debugger->ProcessList().Items().size(), 2u);
    EXPECT_EQ(Proc().Start.ExeName, Folder / "tool");
    EXPECT_EQ(Proc().Start.Params, "a b");
    EXPECT_TRUE(Proc().Calls.empty());

    // A remote host that cannot be reached leaves the program unstarted rather than starting it here.
    EXPECT_THROW(Debugger->CommandLine().ParseCommandLine({"-hlab.example", "-d" + Folder / "tool"}, false),
                 vorn::EVornError);
    // The failure comes before a process is created, so the count stays at the two from above.
    EXPECT_EQ(Debugger->ProcessList().Items().size(), 2u);
}

TEST_F(RunControl, EnabledCommandsFollowTheState) {
    EXPECT_FALSE(Debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::Pause));
    Start();
    const auto running = Debugger->GetEnabledDebugCommands(nullptr);
    EXPECT_TRUE(running.Has(TDebugCommand::Pause));
    EXPECT_TRUE(running.Has(TDebugCommand::Reset));
    EXPECT_FALSE(running.Has(TDebugCommand::Run));
    // A direct stop needs no Pump(), so the commands can be asked for at once. Pause and Run swap
    // places between the two sets.
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    const auto stopped = Debugger->GetEnabledDebugCommands(nullptr);
    EXPECT_TRUE(stopped.Has(TDebugCommand::Run));
    EXPECT_TRUE(stopped.Has(TDebugCommand::StepOut));
    EXPECT_TRUE(stopped.Has(TDebugCommand::ShowExecutionPoint));
    EXPECT_FALSE(stopped.Has(TDebugCommand::Pause));
}

TEST_F(RunControl, RunIsNotOfferedWhileARunAskedForIsNotYetUnderWay) {
    Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    // Forgets the start's "run", so the check below counts just the run asked for next.
    Proc().Calls.clear();
    Debugger->RunControl().Run(nullptr, TOTARunMode::Run, {});
    // The kernel has not told yet that the program runs: the state reads stopped, and another run would find the
    // program running, or, for a project's, be ignored.
    ASSERT_EQ(State(), TOTAProcessState::Stopped);
    for (const auto command : {TDebugCommand::Run, TDebugCommand::StepOver, TDebugCommand::StepOut})
        EXPECT_FALSE(Debugger->GetEnabledDebugCommands(nullptr).Has(command)) << static_cast<int>(command);
    // Asking which commands are enabled must not send anything, and the one run asked for has
    // already reached the process, though its notice is still queued.
    EXPECT_THAT(Proc().Calls, ElementsAre("run"));
    Pump();
    EXPECT_EQ(State(), TOTAProcessState::Running);
    EXPECT_FALSE(Debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::Run));
    Proc().StopThread(1, vorn::stop::Plain, Line5);
    EXPECT_TRUE(Debugger->GetEnabledDebugCommands(nullptr).Has(TDebugCommand::Run));
}

TEST_F(RunControl, PostedMessagesBeyondTheKnownOnesAndForEndedProcessesDoNothing) {
    TProcess& process = Start();
    Proc().StopThread(1, vorn::stop::Plain, Line4);
    // Keeps the process alive, so the weak references below still lead to it. Otherwise the
    // messages might be ignored for want of an object, not because of the number or the state.
    const Ref<TProcess> keep = &process;
    Debugger->HandleDebugMessage(8, TWeak<TObject>(keep.Get()));
    // The state is set by hand, while the scripted process knows nothing of it. The Run message
    // must be dropped on the state alone, leaving Calls with the start's "run".
    process.SetProcessState(TOTAProcessState::Terminated);
    Debugger->HandleDebugMessage(static_cast<int>(TDebugMsg::Run), TWeak<TObject>(keep.Get()));
    EXPECT_THAT(Proc().Calls, ElementsAre("run"));
}

TEST_F(RunControl, WhenTheCurrentProcessGoesTheFirstLeftBecomesCurrentAndEachChangeIsToldOnce) {
    TProcessList& list = Debugger->ProcessList();
    std::vector<TProcess*> current;
    Debugger->EvCurrentProcessChanged.Add(nullptr, [&](TProcess* process) { current.push_back(process); });
    int toldWithoutProcess = 0;
    // Adds 1 when the event carries no process, which is how the list tells a state of its own.
    // Setting Running twice must count once.
    Debugger->EvProcessStateChanged.Add(nullptr, [&](TProcess* process) { toldWithoutProcess += !process; });
    list.SetProcessState(TOTAProcessState::Running);
    list.SetProcessState(TOTAProcessState::Running);
    EXPECT_EQ(toldWithoutProcess, 1);

    // A new process enters the list of its debugger by itself, as the size of 2 shows. These
    // references keep both valid for the comparisons after they are removed.
    const Ref<TProcess> first = New<TProcess>(Debugger->Owning()), second = New<TProcess>(Debugger->Owning());
    ASSERT_EQ(list.Items().size(), 2u);
    list.SetProcess(first.Get());
    list.SetProcess(first.Get());
    EXPECT_THAT(current, ElementsAre(first.Get()));
    // Removing the current process makes the first one left current. The list of changes thus
    // reads first, second, none, although first was set twice.
    list.Remove(*first);
    EXPECT_EQ(list.Current(), second.Get());
    list.Remove(*second);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_THAT(current, ElementsAre(first.Get(), second.Get(), nullptr));
    EXPECT_EQ(list.GetProcessState(), TOTAProcessState::Nothing);
    // The second telling comes when the list empties and its state falls from Running to Nothing.
    EXPECT_EQ(toldWithoutProcess, 2);
}

}  // namespace
}  // namespace drossel::test

namespace drossel::test {
namespace {

TEST_F(TEngineTest, SymbolsLoadByTheProcesssRules) {
    TProcess& process = Start();
    // A table entry is a name mask and a path, parted by "=". "libc*=/debug/libc" fits libc.so.6
    // and gives /debug/libc; libm.so.6 does not fit it, so Unspecified decides between the default
    // and the general path /syms. In the last case the first fitting entry has no path and settles
    // the matter: neither the second entry nor Unspecified is used.
    const struct {
        bool All, Unspecified;
        TStrings Tables;
        std::string Module;
        int32_t Action;
        std::string Path;
    } cases[] = {
        {true, false, {}, "/lib/libc.so.6", vorn::SymbolsAll, "/syms"},
        {false, false, {"libc*=/debug/libc"}, "/lib/libc.so.6", vorn::SymbolsAll, "/debug/libc"},
        {false, false, {"libc*=/debug/libc"}, "/lib/libm.so.6", vorn::SymbolsDefault, ""},
        {false, true, {"libc*=/debug/libc"}, "/lib/libm.so.6", vorn::SymbolsAll, "/syms"},
        {false, true, {"libm*=", "libm*=/debug/libm"}, "/lib/libm.so.6", vorn::SymbolsDefault, ""},  // no path
    };
    for (const auto& [all, unspecified, tables, module, action, path] : cases) {
        process.FLoadAllSymbols = all;
        process.FLoadUnspecifiedSymbols = unspecified;
        process.FSymTabs = tables;
        // One process serves all the cases, so each round sets every rule anew. With the debug
        // search path empty, a path that comes back stems from /syms or from the table.
        process.FSymbolSearchPath = "/syms";
        process.FDebugSearchPath.clear();
        // Declared inside the loop, so that a case expecting an empty path is not met by one left
        // over from the round before.
        std::string symbolPath;
        EXPECT_EQ(process.NtfyModulePreLoad(module, symbolPath), action) << module;
        EXPECT_EQ(symbolPath, path) << module;
    }
}

}  // namespace
}  // namespace drossel::test
