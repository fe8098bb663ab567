#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include "GdbKernel.h"
#include "base/Environment.h"
#include "base/Scope.h"
#include "tests/support/ThreadsMade.h"
#include "tests/support/Undo.h"

namespace vorn {
namespace {

TEST_F(GdbKernel, EndingTheSessionLeavesNoProgramAndNoGdb) {
    const auto proc = Start("values");
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    const uint32_t gdb = ParentOf(pid);
    ASSERT_TRUE(IsAlive(pid));
    ASSERT_TRUE(IsAlive(gdb));
    const uint64_t waits = MainThreadWaits();
    Session->EndSession();
    EXPECT_EQ(MainThreadWaits(), waits);
    // gdb ends on a thread of its own, which nobody waits for.
    for (int round = 0; round < 100 && (IsAlive(pid) || IsAlive(gdb)); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsAlive(pid));
    EXPECT_FALSE(IsAlive(gdb));
}

/// The gdb processes that this process has started, oldest first.
std::vector<uint32_t> GdbChildren() {
    std::vector<uint32_t> found;
    for (const TFileInfo& entry : ListDirectory("/proc")) {
        const uint32_t pid = static_cast<uint32_t>(StrToIntDef(entry.Name, 0));
        std::string name;
        if (pid != 0 && ParentOf(pid) == static_cast<uint32_t>(getpid()) &&
            std::getline(std::ifstream(Format("/proc/%d/comm", pid)), name) && name == "gdb" && IsAlive(pid))
            found.push_back(pid);
    }
    std::ranges::sort(found);
    return found;
}

/// The gdb processes started since `before`, once as many as expected run (gdb starts on its link's own thread, so
/// not at once), or after ten seconds.
std::vector<uint32_t> GdbChildrenSince(const std::vector<uint32_t>& before, size_t expected) {
    std::vector<uint32_t> since;
    for (int round = 0; round < 200; ++round) {
        since.clear();
        std::ranges::set_difference(GdbChildren(), before, std::back_inserter(since));
        if (since.size() >= expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return since;
}

TEST_F(GdbKernel, AStartMadeReadyRunsInTheGdbStartedAheadAndAnUnusedOneEndsWithTheSession) {
    const std::vector<uint32_t> before = GdbChildren();
    Session->PrepareStart();
    Session->PrepareStart();  // Once is enough.
    const std::vector<uint32_t> ahead = GdbChildrenSince(before, 1);
    ASSERT_EQ(ahead.size(), 1u);

    const auto proc = Start("values");
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    EXPECT_EQ(ParentOf(pid), ahead.front());

    Session->PrepareStart();
    std::vector<uint32_t> spare = GdbChildrenSince(before, 2);
    std::erase(spare, ahead.front());
    ASSERT_EQ(spare.size(), 1u);
    Session->EndSession();
    for (int round = 0; round < 100 && (IsAlive(spare.front()) || IsAlive(ahead.front())); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsAlive(spare.front()));
    EXPECT_FALSE(IsAlive(ahead.front()));
}

TEST_F(GdbKernel, ASecondRunMakesNoThreadForItsStartNorForReadingItsUnitsInterfaces) {
    const int before = SettledThreadsMade();
    std::thread([] {}).join();
    ASSERT_EQ(SettledThreadsMade() - before, 1) << "threads are not counted";
    const auto run = [&] {
        // As the IDE does: the gdb of the run is started ahead, as its build begins.
        const std::vector<uint32_t> before = GdbChildren();
        Session->PrepareStart();
        EXPECT_EQ(GdbChildrenSince(before, 1).size(), 1u);
        std::atomic<bool> read = false;
        const int made = SettledThreadsMade();
        TProcessStart start{.ExeName = Compile("values"),
                            .Terminal = Terminal.SlaveName(),
                            .UnitFolders = {Folder},
                            .UnitInterfacesRead = [&] { read = true; }};
        uint32_t id = 0;
        const int stops = Client->Stops;
        EXPECT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
        EXPECT_TRUE(WaitFor([&] { return Client->Stops > stops && read; })) << Join(Client->Events, ", ");
        const int madeByRun = SettledThreadsMade() - made;
        Ref<IVornProc> proc;
        Session->GetProcess(id, proc);
        Client->Gone = Client->Deleted = false;
        EXPECT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
        EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
        return madeByRun;
    };
    // A run hands the start and the reading to kept threads, which make a thread only where every kept one is busy:
    // two at the most, however the pieces of the runs fall in time. A start that ends before the reading begins
    // leaves its thread to the reading, and a later run may then need the second.
    const int first = run();
    EXPECT_GE(first, 1);
    int made = first;
    for (int again = 0; again < 2; ++again)
        made += run();
    EXPECT_LE(made, 2) << "the start's and the reading's threads, kept for the next run";
}

// A reset ends the process on the main thread while the reader of its units' interfaces may be at work: the process
// is let go of at once, and the reader ends on its own thread.
TEST_F(GdbKernel, AProcessLetGoOfWhileItsUnitsInterfacesAreReadDoesNotWaitForTheReader) {
    using namespace std::chrono_literals;
    // The reader goes on after the test has let go of the process: what it looks at outlives the test's frame.
    struct TReading {
        std::atomic<bool> Begun = false, LetGo = false;
    };
    const auto state = std::make_shared<TReading>();
    std::atomic<bool>& reading = state->Begun;
    std::atomic<bool>& letGo = state->LetGo;
    TProcessStart start{.ExeName = Compile("values"),
                        .Terminal = Terminal.SlaveName(),
                        .UnitFolders = {Folder},
                        .UnitInterfacesRead = [state] {
                            state->Begun = true;
                            while (!state->LetGo)
                                std::this_thread::sleep_for(1ms);
                        }};
    uint32_t id = 0;
    ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > 0 && reading; })) << Join(Client->Events, ", ");
    Ref<IVornProc> proc;
    Session->GetProcess(id, proc);
    std::atomic<bool> released = false, heldTooLong = false;
    std::jthread watch([&] {
        for (int waited = 0; waited < 5000 && !released; ++waited)
            std::this_thread::sleep_for(1ms);
        heldTooLong = !released;
        letGo = true;
    });
    EXPECT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    proc = nullptr;
    released = true;
    EXPECT_FALSE(heldTooLong) << "letting go of the process waited for the reader";
    letGo = true;
}

TEST_F(GdbKernel, EvaluationsAsideAtAStopMakeNoThread) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    const int made = SettledThreadsMade();
    TEvalResultInfo ignored;
    for (const char* expression : {"Counter + 1", "Counter + 2"}) {
        const size_t before = Client->Completions.size();
        EXPECT_TRUE(IsDeferred(thread->EvaluateAside(expression, "", TSideEffects::None, {}, ignored))) << LastError();
        EXPECT_TRUE(WaitFor([&] { return Client->Completions.size() > before; }));
        EXPECT_EQ(Client->Completions.back().EvalResult.ReturnCode, 0) << Client->Completions.back().EvalResult.Result;
    }
    EXPECT_EQ(SettledThreadsMade() - made, 0);
}

TEST_F(GdbKernel, EndingTheSessionLetsTheGdbThatEvaluatesWithoutAProgramEndWithoutWaitingForIt) {
    const std::vector<uint32_t> before = GdbChildren();
    bool ready = false;
    if (Session->PrepareEvaluator([&] { ready = true; }))
        ready = true;
    ASSERT_TRUE(WaitFor([&] { return ready; }));
    const std::vector<uint32_t> evaluator = GdbChildrenSince(before, 1);
    ASSERT_EQ(evaluator.size(), 1u);
    const uint64_t waits = MainThreadWaits();
    Session->EndSession();
    EXPECT_EQ(MainThreadWaits(), waits);
    for (int round = 0; round < 100 && IsAlive(evaluator.front()); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsAlive(evaluator.front()));
}

TEST_F(GdbKernel, AnEndedProgramLetsGoOfTheCallbacksThatHoldItsParts) {
    // As the engine's objects do, each holds the part of the kernel that it stands for.
    struct TUnitClient : ILinkUnitClient {
        uint32_t Id = 0;
        Ref<IVornLinkUnit> Unit;
    };
    struct THoldingBreakpoint : TBreakpointClient {
        using TBreakpointClient::TBreakpointClient;
        Ref<IVornSrcBkPt> Bkpt;
    };
    std::vector<TWeak<TUnitClient>> units;
    Client->OnLinkUnit = [&](uint32_t id) {
        auto unit = New<TUnitClient>();
        unit->Id = id;
        units.emplace_back(unit);
        return unit;
    };
    auto proc = Start("values");
    ASSERT_FALSE(units.empty());
    for (const auto& unit : units)
        ASSERT_TRUE(IsOk(proc->GetLinkUnit(unit->Id, unit->Unit)));
    auto breakpoint = New<THoldingBreakpoint>(Source("values"), 41);
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(breakpoint, breakpoint->Bkpt)));
    const TWeak<THoldingBreakpoint> heldBreakpoint = breakpoint;
    const TWeak<IVornProc> heldProc = proc;
    breakpoint = nullptr;

    proc->Terminate(-1);
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; }));
    proc = nullptr;
    for (const auto& unit : units)
        EXPECT_FALSE(unit);
    EXPECT_FALSE(heldBreakpoint);
    EXPECT_FALSE(heldProc);
}

TEST_F(GdbKernel, TheProgramGetsItsParametersEnvironmentAndATerminal) {
    const auto proc =
        Start("echo", "one \"two words\" it\\'s $HOME", TStrings{"LinteraCase=Mixed Case", "PATH=/usr/bin"});
    ASSERT_TRUE(IsOk(proc->Run()));
    ASSERT_TRUE(WaitForOutput("env: Mixed Case\n"));
    EXPECT_THAT(Printed, HasSubstr("param 1: one\nparam 2: two words\nparam 3: it's\nparam 4: $HOME\n")) << Printed;
    Terminal.Write("typed line\n");
    EXPECT_TRUE(WaitForOutput("got: typed line"));
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
}

TEST_F(GdbKernel, TheProgramGetsTheEnvironmentGivenWhateverTheIdeHoldsOfItsOwn) {
    // gdb starts from the IDE's environment: what is given holds over it, and what is not given is not passed on.
    struct TCase {
        std::optional<std::string_view> Ide, Given;
        std::string_view Printed;
    };
    for (const TCase& test :
         {TCase{"Inherited", std::nullopt, "env: \n"}, TCase{"Same Value", "Same Value", "env: Same Value\n"},
          TCase{"Inherited", "Given", "env: Given\n"}, TCase{std::nullopt, "Given", "env: Given\n"}}) {
        SCOPED_TRACE(std::string(test.Ide.value_or("-")) + " / " + std::string(test.Given.value_or("-")));
        const TScopedEnvironmentVariable ide("LinteraCase", test.Ide);
        TStrings env{"PATH=/usr/bin"};
        if (test.Given)
            env.push_back("LinteraCase=" + std::string(*test.Given));
        Printed.clear();
        Client->Deleted = false;
        const auto proc = Start("echo", "", env);
        ASSERT_TRUE(IsOk(proc->Run())) << LastError();
        ASSERT_TRUE(WaitForOutput("shell: ")) << Printed;
        EXPECT_THAT(Printed, HasSubstr(test.Printed));
        Terminal.Write("typed line\n");
        EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    }
}

TEST_F(GdbKernel, AVariableThatSpansLinesIsLeftOutOfTheEnvironmentAndTheEventLogNamesIt) {
    // As the shell exports its functions; the rest of the environment still reaches the program.
    const auto proc = Start("echo", "",
                            TStrings{"BASH_FUNC_which%%=() {  ( alias;\n eval ${which_declare} ) \n}",
                                     "LinteraCase=Mixed Case", "PATH=/usr/bin"});
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("env: Mixed Case\n")) << Printed;
    TLogEvent event;
    std::vector<std::string> notes;
    while (proc->GetNextLogEvent(event))
        if (event.Type == TLogEventType::DebugOutput)
            notes.push_back(event.Text);
    EXPECT_THAT(notes, ElementsAre("BASH_FUNC_which%% was left out of the program's environment: its value spans "
                                   "several lines"));
    Terminal.Write("typed line\n");
    EXPECT_TRUE(WaitForOutput("got: typed line"));
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
}

TEST_F(GdbKernel, AProgramWithoutASymbolTableStartsAndRunsAsARelease) {
    // Built as a release is: no debug information, and stripped, so that gdb knows of no main program to stop at.
    TProcessStart start{.ExeName = Compile("echo", {"-O2", "-Xs"}), .Params = "one", .Terminal = Terminal.SlaveName()};
    uint32_t id = 0;
    const int stops = Client->Stops;
    ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
    Ref<IVornProc> proc;
    Session->GetProcess(id, proc);
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops; })) << Join(Client->Events, ", ");
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitForOutput("param 1: one\n")) << Printed;
    Terminal.Write("typed line\n");
    EXPECT_TRUE(WaitForOutput("got: typed line"));
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
}

TEST_F(GdbKernel, TheProgramSeesTheUsersShellThoughGdbStartsItWithTheSystemsOne) {
    // A shell of the user's that starts nothing: gdb must not start the program with it, nor keep it from the program.
    const std::string shell = Temporary / "nosh";
    WriteFile(shell, "#!/bin/sh\nexit 3\n");
    chmod(shell.c_str(), 0755);
    const std::string before = GetEnvironmentVariable("SHELL");
    SetEnvironmentVariable("SHELL", shell);
    const auto proc = Start("echo", "'it'\\''s' \"two words\"");
    SetEnvironmentVariable("SHELL", before);
    ASSERT_TRUE(IsOk(proc->Run()));
    ASSERT_TRUE(WaitForOutput("shell: " + shell + "\n")) << Printed;
    EXPECT_THAT(Printed, HasSubstr("param 1: it's\nparam 2: two words\n"));
    Terminal.Write("\n");
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
}

TEST_F(GdbKernel, AProgramWithoutATerminalReadsNothingOfGdbs) {
    Client->StopAtStart = false;  // and runs on from its first stop
    uint32_t id = 0;
    ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, {.ExeName = Compile("echo")}))) << LastError();
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_EQ(Client->Stops, 0);
}

TEST_F(GdbKernel, ALineBreakInAFileNameNeverBecomesACommand) {
    const auto proc = Start("values");
    const auto odd = New<TBreakpointClient>(Source("values") + "\n-gdb-exit\n-gdb-exit", 25);
    Ref<IVornSrcBkPt> bkpt;
    proc->NewSourceBreakpoint(odd, bkpt);
    EXPECT_EQ(ErrCode(proc->ReloadLinkUnit(1, "symbols\n-gdb-exit")),
              static_cast<uint16_t>(TKernelError::InvalidRequest));
    EXPECT_THAT(LastError(), HasSubstr("line break"));
    EXPECT_TRUE(IsOk(proc->ReloadLinkUnit(1, Folder + "/values"))) << LastError();
    EXPECT_EQ(Evaluate(*MainThread(*proc), "Counter"), "0");
    EXPECT_FALSE(Client->Gone);
    if (bkpt)
        EXPECT_FALSE(bkpt->GetVerified());
}

TEST_F(GdbKernel, ADeadGdbEndsItsProcessAndTheNextOneWorks) {
    const auto proc = Start("values");
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    ASSERT_NE(pid, 0u);
    const uint32_t gdb = ParentOf(pid);
    ASSERT_NE(gdb, 0u);
    kill(static_cast<pid_t>(gdb), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_TRUE(Client->Gone);
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(pid); }));
    EXPECT_EQ(ErrCode(proc->Run()), static_cast<uint16_t>(TKernelError::KernelGone));
    EXPECT_THAT(LastError(), HasSubstr("ended unexpectedly"));

    Client->Stops = 0;
    Client->Threads.clear();
    const auto next = Start("values");
    EXPECT_EQ(Evaluate(*MainThread(*next), "Counter"), "0");
}

// Whether the program's main thread sleeps, as one waiting for a lock does.
bool MainThreadSleeps(uint32_t pid) {
    std::ifstream status(Format("/proc/%d/task/%d/status", pid, pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("State:"))
            return line.find("sleeping") != std::string::npos;
    return false;
}

// gdb that dies while a watch's call waits in the program: the watch hears that the program ended, and whoever waits
// for the evaluations to be over is not called on the process that has gone, whose end it hears instead.
TEST_F(GdbKernel, AGdbThatDiesDuringAWatchsCallEndsTheWatchAndNoWaiterIsCalledOnTheGoneProcess) {
    TCallUnderWay call;
    ASSERT_NO_FATAL_FAILURE(StartACallThatWaits(call));
    const auto& [proc, thread, pid, gdb, before] = call;
    // A watch read after it waits for it.
    TEvalResultInfo queued;
    ASSERT_TRUE(IsDeferred(thread->EvaluateAside("Held", {}, TSideEffects::None, {}, queued))) << LastError();
    int waiterCalls = 0;
    EXPECT_FALSE(proc->WhenAsideDone([&] { ++waiterCalls; }));
    // The call runs: the program's thread waits for the lock that the other one holds, no longer held by gdb.
    ASSERT_TRUE(WaitFor([&] { return MainThreadSleeps(pid); }));
    kill(static_cast<pid_t>(gdb), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Client->Gone && Client->Completions.size() >= before + 2; }))
        << Join(Client->Events, ", ");
    for (size_t watch = before; watch < before + 2; ++watch) {
        EXPECT_NE(Client->Completions[watch].EvalResult.ReturnCode, 0);
        EXPECT_THAT(Client->Completions[watch].EvalResult.Result, HasSubstr("The debugger ended unexpectedly"));
    }
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_EQ(waiterCalls, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsAlive(pid); }));
}

// A watch let go of because the program was told to go on while a call went on aside still hears so when gdb dies
// before that is told.
TEST_F(GdbKernel, AWatchLetGoOfByARunHearsOnceWhenGdbDiesBeforeItIsTold) {
    TCallUnderWay call;
    ASSERT_NO_FATAL_FAILURE(StartACallThatWaits(call));
    const auto& [proc, thread, pid, gdb, before] = call;
    TEvalResultInfo queued;
    const TResult held = thread->EvaluateAside("Held", {}, TSideEffects::None, {}, queued);
    ASSERT_TRUE(IsDeferred(held)) << LastError();
    ASSERT_TRUE(IsOk(proc->Run())) << LastError();
    ASSERT_TRUE(WaitFor([&] { return MainThreadSleeps(pid); }));
    kill(static_cast<pid_t>(gdb), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; })) << Join(Client->Events, ", ");
    const auto heard =
        std::ranges::count_if(std::ranges::subrange(Client->Completions.begin() + before, Client->Completions.end()),
                              [&](const TErrInfo& info) { return info.ErrNum == DeferredApiNum(held); });
    EXPECT_EQ(heard, 1) << Join(Client->Events, ", ");
}

TEST_F(GdbKernel, AStartAnswersBeforeGdbHasTheProgramAndAFailureComesWithItsCompletion) {
    // A file that is no program: gdb says so only once it has started and tried to read it.
    const std::string text = Folder + "/notes.txt";
    ForceDirectories(Folder);
    WriteFile(text, "not a program\n");
    uint32_t id = 0;
    const TResult result = Session->CreateProcess(id, Client, LocalHost, {.ExeName = text});
    ASSERT_TRUE(IsDeferred(result)) << LastError();
    Ref<IVornProc> proc;
    EXPECT_TRUE(IsOk(Session->GetProcess(id, proc)));
    ASSERT_TRUE(WaitFor([&] { return Client->Deleted; })) << Join(Client->Events, ", ");
    ASSERT_EQ(Client->Completions.size(), 1u);
    const TErrInfo& completion = Client->Completions.front();
    EXPECT_EQ(completion.ErrNum, DeferredApiNum(result));
    EXPECT_EQ(ErrCode(completion.ErrVal), static_cast<uint16_t>(TKernelError::UnsupportedExecutable));
    EXPECT_THAT(completion.Text, HasSubstr("format"));
    EXPECT_FALSE(Client->Gone);  // it never ran, so it has no end to report
    EXPECT_FALSE(IsOk(Session->GetProcess(id, proc)));

    // Ended while gdb still starts it: the start's caller hears why it failed once the process has gone, no gdb stays
    // behind, and the next start works.
    Client->Deleted = false;
    const TResult ended = Session->CreateProcess(id, Client, LocalHost, {.ExeName = Compile("values")});
    ASSERT_TRUE(IsDeferred(ended));
    Session->GetProcess(id, proc);
    Client->Events.clear();
    EXPECT_TRUE(IsOk(proc->Terminate(-1)));
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_THAT(Client->Events, ElementsAre("gone", "api complete", "deleted"));
    ASSERT_EQ(Client->Completions.size(), 2u);
    EXPECT_EQ(Client->Completions.back().ErrNum, DeferredApiNum(ended));
    EXPECT_EQ(ErrCode(Client->Completions.back().ErrVal), static_cast<uint16_t>(TKernelError::CreateProcess));
    EXPECT_EQ(Client->Completions.back().Text, "The program was ended before it had started");
    const auto proc2 = Start("values");
    EXPECT_TRUE(MainThread(*proc2));
}

// A start still under way when the session ends is told to its caller as failed, with the reason, so that whoever
// waits for it, as the Run command does, goes on.
TEST_F(GdbKernel, AStartUnderWayWhenTheSessionEndsIsToldAsFailed) {
    uint32_t id = 0;
    const TResult result = Session->CreateProcess(id, Client, LocalHost, {.ExeName = Compile("values")});
    ASSERT_TRUE(IsDeferred(result)) << LastError();
    Session->EndSession();
    ASSERT_EQ(Client->Completions.size(), 1u);
    const TErrInfo& told = Client->Completions.front();
    EXPECT_EQ(told.ErrNum, DeferredApiNum(result));
    EXPECT_EQ(ErrCode(told.ErrVal), static_cast<uint16_t>(TKernelError::CreateProcess));
    EXPECT_EQ(told.Text, "The debug session ended before the program had started");
}

TEST_F(GdbKernel, AMissingGdbIsAClearErrorAndTheNextStartWorks) {
    SetEnvironmentVariable("LINTERA_GDB", "/nonexistent/gdb");
    uint32_t id = 0;
    const TResult result =
        Session->CreateProcess(id, Client, LocalHost, {.ExeName = Compile("values"), .Terminal = Terminal.SlaveName()});
    DeleteEnvironmentVariable("LINTERA_GDB");
    EXPECT_EQ(ErrCode(result), static_cast<uint16_t>(TKernelError::CreateProcess));
    EXPECT_THAT(LastError(), HasSubstr("gdb is not installed"));
    EXPECT_EQ(ErrCode(Session->CreateProcess(id, Client, LocalHost, {.ExeName = Folder + "/missing"})),
              static_cast<uint16_t>(TKernelError::ProgramNotFound));
    const auto proc = Start("values");
    EXPECT_TRUE(MainThread(*proc));
}

}  // namespace
}  // namespace vorn
