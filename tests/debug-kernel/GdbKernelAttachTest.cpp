#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <thread>

#include "GdbKernel.h"
#include "base/Scope.h"

namespace vorn {
namespace {

bool IsTraced(uint32_t pid) {
    std::ifstream status(Format("/proc/%d/status", pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("TracerPid:"))
            return StrToIntDef(TrimView(line.substr(10)), 0) != 0;
    return false;
}

TEST_F(GdbKernel, AttachesPausesAndDetachesAndTheProgramRunsOn) {
    const std::string program = Compile("workers");
    TChildProcess child({.Arguments = {program}});
    const auto pid = static_cast<uint32_t>(child.Id());

    std::vector<TOsProcInfo> running;
    ASSERT_TRUE(IsOk(Session->GetRunningProcesses(LocalHost, running)));
    EXPECT_TRUE(std::ranges::any_of(
        running, [&](const auto& info) { return info.ProcessId == pid && info.ExePath == program; }));
    // The debugger's own process is there as well, for the list to show as one that cannot be attached to.
    EXPECT_TRUE(std::ranges::any_of(
        running, [](const auto& info) { return info.ProcessId == static_cast<uint32_t>(getpid()); }));

    Ref<IVornProc> proc;
    ASSERT_NO_FATAL_FAILURE(Attach(pid, proc));
    EXPECT_TRUE(WaitFor([&] { return Client->Threads.size() == 2; })) << Join(Client->Events, ", ");
    EXPECT_TRUE(IsTraced(pid));
    // The system's C library came with the threads, and is reported as loaded.
    TLogEvent event;
    TStrings modules;
    while (proc->GetNextLogEvent(event))
        if (event.Type == TLogEventType::ModuleLoad)
            modules.push_back(ExtractFileName(event.Text));
    EXPECT_THAT(modules, testing::Contains(testing::StartsWith("libc.so")));
    EXPECT_THAT(Join(Client->Events, ", "), HasSubstr("unit 2 created"));

    ASSERT_TRUE(IsOk(proc->Run()));
    ASSERT_TRUE(WaitFor([&] { return Client->Runs > 0; }));
    RunToStop([&] { return proc->Stop(); });
    uint32_t flags = 0;
    for (const uint32_t threadId : Client->Threads) {
        Ref<IVornThread> thread;
        proc->GetThread(threadId, thread);
        flags |= thread->GetStopFlags();
        TProcAddr current, lineStart;
        uint32_t lineSize = 0;
        TCodePos line;
        if (!(thread->GetStopFlags() & stop::Plain) || !IsOk(thread->GetCurrentAddress(current)) ||
            IsOk(proc->FindSourceLine(current, lineStart, lineSize, line)))
            continue;
        // The pause stopped it in the libraries, where the place to show is its innermost frame's: the call stack
        // came with the stop, and nothing waits for gdb to tell it.
        const uint64_t waits = MainThreadWaits();
        TProcAddr addr;
        TCodePos pos;
        EXPECT_GT(thread->GetCallCount(), 1u);
        EXPECT_TRUE(IsOk(thread->GetCallPos(1, addr, pos)));
        EXPECT_TRUE(SameAddr(addr, current));
        EXPECT_EQ(MainThreadWaits(), waits);
    }
    EXPECT_EQ(flags & ~stop::Passive, stop::Plain);

    // Nobody waits for gdb to let it go.
    const uint64_t waits = MainThreadWaits();
    ASSERT_TRUE(IsOk(proc->Detach())) << LastError();
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_TRUE(IsAlive(pid));
    EXPECT_FALSE(IsTraced(pid));
    EXPECT_FALSE(child.Wait(TMilliseconds(0)));
}

TEST_F(GdbKernel, AProgramThatTheProgramStartsIsDebuggedByAGdbOfItsOwnWhereTheOptionAsks) {
    // `late`: the option changes once the program has started.
    const auto followed = [&](bool follow, bool late) {
        const auto setOption = [&](bool on) {
            ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::MonitorSpawnedProcs, .Value = on ? -1 : 0})));
        };
        setOption(late ? !follow : follow);
        Ref<IVornProc> child;
        const auto childClient = New<TRecorder>();
        Client->OnSpawn = [&](const Ref<IVornProc>& proc) -> Ref<IProcClient> {
            child = proc;
            return childClient;
        };
        Printed.clear();
        const auto proc = Start("spawner");
        if (late)
            setOption(follow);
        ASSERT_TRUE(IsOk(proc->Run()));
        if (!follow) {
            EXPECT_TRUE(WaitForOutput("child ended with 3"));
            EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
            EXPECT_FALSE(child);
            return;
        }
        ASSERT_TRUE(WaitFor([&] { return child && childClient->Stops > 0; })) << Join(Client->Events, ", ");
        TProcessType type{};
        THowCreated how{};
        uint32_t debugAs = 0;
        child->GetProcessInfo(type, how, debugAs);
        EXPECT_EQ(how, THowCreated::Spawned);
        uint32_t childPid = 0, parentPid = 0;
        TProcAddr base;
        child->GetOsProcessInfo(childPid, base);
        proc->GetOsProcessInfo(parentPid, base);
        EXPECT_EQ(ParentOf(childPid), parentPid);

        // It runs on into its own program, and stops there at a breakpoint of its own; its parent waits meanwhile.
        auto breakpoint = New<TBreakpointClient>(Source("spawner"), 10);
        Ref<IVornSrcBkPt> bkpt;
        ASSERT_TRUE(IsOk(child->NewSourceBreakpoint(breakpoint, bkpt))) << LastError();
        const int stops = childClient->Stops;
        ASSERT_TRUE(IsOk(child->Run())) << LastError();
        ASSERT_TRUE(WaitFor([&] { return childClient->Stops > stops; })) << Join(childClient->Events, ", ");
        EXPECT_EQ(breakpoint->Hits, 1);
        EXPECT_FALSE(Client->Gone);
        EXPECT_THAT(Printed, Not(HasSubstr("child here")));
        ASSERT_TRUE(IsOk(child->Run()));
        EXPECT_TRUE(WaitForOutput("child ended with 3")) << Printed;
        EXPECT_TRUE(WaitFor([&] { return childClient->Gone && Client->Deleted; }));
    };
    for (const auto [follow, late] : {std::pair(true, false), {false, false}, {true, true}, {false, true}}) {
        Client = New<TRecorder>();
        Session->RegisterClient(Client, 1);
        followed(follow, late);
    }
}

TEST_F(GdbKernel, ASpawnedChildIsNeverLeftHeldByItsStopSignal) {
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::MonitorSpawnedProcs, .Value = -1})));
    // Each child is told of as its gdb begins to attach to it, which takes a while.
    const auto spawnedPid = [&](bool debugged) {
        bool spawned = false;
        Client->OnSpawn = [&](const Ref<IVornProc>&) -> Ref<IProcClient> {
            spawned = true;
            return debugged ? New<TRecorder>() : nullptr;
        };
        Printed.clear();
        const auto proc = Start("spawner");
        uint32_t parent = 0;
        TProcAddr base;
        proc->GetOsProcessInfo(parent, base);
        EXPECT_TRUE(IsOk(proc->Run())) << LastError();
        EXPECT_TRUE(WaitFor([&] { return spawned; })) << Join(Client->Events, ", ");
        std::ifstream children(Format("/proc/%d/task/%d/children", parent, parent));
        uint32_t child = 0;
        children >> child;
        return child;
    };

    // Nobody debugs it: it runs on to its end, and so does its parent.
    spawnedPid(false);
    EXPECT_TRUE(WaitForOutput("child ended with 3")) << Printed;

    // The session ends while its gdb still attaches: it ends with the session, as its parent does.
    const uint32_t pid = spawnedPid(true);
    ASSERT_NE(pid, 0u);
    Session->EndSession();
    for (int round = 0; round < 100 && IsAlive(pid); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsAlive(pid));
}

TEST_F(GdbKernel, ASpawnedChildThatRunsAnotherProgramStopsInThatProgramsSource) {
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::MonitorSpawnedProcs, .Value = -1})));
    const std::string other = Compile("echo");
    Ref<IVornProc> child;
    const auto childClient = New<TRecorder>();
    Client->OnSpawn = [&](const Ref<IVornProc>& proc) -> Ref<IProcClient> {
        child = proc;
        return childClient;
    };
    const auto proc = Start("spawner", "\"" + other + "\"");
    ASSERT_TRUE(IsOk(proc->Run()));
    ASSERT_TRUE(WaitFor([&] { return child && childClient->Stops > 0; })) << Join(Client->Events, ", ");
    auto breakpoint = New<TBreakpointClient>(Source("echo"), 9);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(child->NewSourceBreakpoint(breakpoint, bkpt))) << LastError();
    const int stops = childClient->Stops;
    ASSERT_TRUE(IsOk(child->Run())) << LastError();
    ASSERT_TRUE(WaitFor([&] { return childClient->Stops > stops; })) << Join(childClient->Events, ", ");
    EXPECT_EQ(breakpoint->Hits, 1);
    // The program's units are the new program's, and the stop is in its source.
    TStrings programs;
    for (uint32_t id = 1; id <= 8; ++id) {
        Ref<IVornLinkUnit> unit;
        std::string path;
        int64_t age = 0;
        if (IsOk(child->GetLinkUnit(id, unit)) && unit && IsOk(unit->GetPathName(path, age)))
            programs.push_back(ExtractFileName(path));
    }
    EXPECT_THAT(programs, Contains("echo"));
    EXPECT_THAT(programs, Not(Contains("spawner")));
    EXPECT_THAT(Join(childClient->Events, ", "), HasSubstr("unit 1 deleted"));
    Ref<IVornThread> thread;
    ASSERT_TRUE(IsOk(child->GetThread(childClient->Threads.front(), thread)));
    EXPECT_EQ(Where(*child, *thread), "echo.pas:9");
    EXPECT_TRUE(WaitForOutput("param 1: from spawner")) << Printed;
    ASSERT_TRUE(IsOk(child->Run()));
    Terminal.Write("line\n");
    EXPECT_TRUE(WaitForOutput("other ended with 0")) << Printed;
}

TEST_F(GdbKernel, AProgramThatALauncherStartsStopsAtItsBreakpointWithoutTheOptionToFollowChildren) {
    ASSERT_TRUE(IsOk(Session->SetOption({.Code = TOptionCode::MonitorSpawnedProcs, .Value = 0})));
    const std::string program = Compile("echo");
    const std::string launcher = Folder + "/run it";
    const struct {
        const char* name;
        std::string script;
        /// The script is the host that the program is started as, rather than the launcher of the program.
        bool host;
        /// The script becomes the program, else the program is its child.
        bool inPlace;
    } cases[] = {
        {"as a child", "#!/bin/sh\necho launching\n\"$@\"\necho launched $?\n", false, false},
        {"in place", "#!/bin/sh\nexec \"$@\"\n", false, true},
        {"a script host", "#!/bin/sh\n\"" + program + "\" \"$@\" last\necho launched $?\n", true, false},
    };
    for (const auto& [name, script, host, inPlace] : cases) {
        SCOPED_TRACE(name);
        Client = New<TRecorder>();
        Session->RegisterClient(Client, 1);
        Printed.clear();
        WriteFile(launcher, script);
        chmod(launcher.c_str(), 0755);
        Ref<IVornProc> child;
        const auto childClient = New<TRecorder>();
        Client->OnSpawn = [&](const Ref<IVornProc>& proc) -> Ref<IProcClient> {
            child = proc;
            return childClient;
        };
        // As the kernel holder hands a launcher on: in quotes, with those inside kept.
        const TProcessStart start{.ExeName = host ? launcher : program,
                                  .Launcher = host ? "" : "\"\"" + launcher + "\" %debuggee% last\"",
                                  .Params = "first",
                                  .Terminal = Terminal.SlaveName()};
        uint32_t id = 0;
        ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
        Ref<IVornProc> proc;
        Session->GetProcess(id, proc);
        ASSERT_TRUE(WaitFor([&] { return Client->Stops > 0; })) << Join(Client->Events, ", ");
        // The breakpoint waits in the process that the program's code will run in, placed at its first stop.
        const auto breakpoint = New<TBreakpointClient>(Source("echo"), 9);
        Ref<IVornSrcBkPt> bkpt;
        Ref<IVornProc> target = proc;
        Ref<TRecorder> targetClient = Client;
        if (!inPlace) {
            ASSERT_TRUE(IsOk(proc->Run())) << LastError();
            ASSERT_TRUE(WaitFor([&] { return child && childClient->Stops > 0; })) << Join(Client->Events, ", ");
            target = child;
            targetClient = childClient;
        }
        ASSERT_TRUE(IsOk(target->NewSourceBreakpoint(breakpoint, bkpt))) << LastError();
        ASSERT_TRUE(IsOk(target->Run())) << LastError();
        ASSERT_TRUE(WaitFor([&] { return breakpoint->Hits > 0 && targetClient->Stops > 1; }))
            << Join(targetClient->Events, ", ");
        Ref<IVornThread> thread;
        ASSERT_TRUE(IsOk(target->GetThread(targetClient->Threads.front(), thread)));
        EXPECT_EQ(Where(*target, *thread), "echo.pas:9");
        EXPECT_TRUE(WaitForOutput("param 2: last")) << Printed;
        EXPECT_THAT(Printed, HasSubstr("param 1: first"));
        ASSERT_TRUE(IsOk(target->Run()));
        Terminal.Write("line\n");
        EXPECT_TRUE(WaitForOutput(inPlace ? "got: line" : "launched 0")) << Printed;
        EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    }
}

TEST_F(GdbKernel, ALauncherThatCannotBeRunIsRefusedByName) {
    const std::string program = Compile("echo");
    uint32_t id = 0;
    const TResult result = Session->CreateProcess(id, Client, LocalHost,
                                                  {.ExeName = program, .Launcher = "\"no-such-launcher %debuggee%\""});
    EXPECT_EQ(ErrCode(result), static_cast<uint16_t>(TKernelError::SpawnLauncher));
    EXPECT_EQ(LastError(), "Unable to spawn 'no-such-launcher'");
}

// A program names its threads as they start: each stop tells the names that the system has for them, read again once
// a thread has begun. A thread with the program's own name has none of its own.
TEST_F(GdbKernel, ThreadsHaveTheNamesThatTheProgramGaveThemOnceAThreadHasBegun) {
    const auto proc = Start("namer");
    const auto main = MainThread(*proc);
    std::vector<Ref<TBreakpointClient>> breakpoints;
    for (const uint32_t line : {25, 29, 34}) {
        breakpoints.push_back(New<TBreakpointClient>(Source("namer"), line));
        Ref<IVornSrcBkPt> bkpt;
        ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(breakpoints.back(), bkpt))) << LastError();
    }
    const auto names = [&] {
        std::vector<uint32_t> ids;
        proc->GetThreadIds(ids);
        TStrings names;
        for (const uint32_t id : ids) {
            Ref<IVornThread> thread;
            TThreadOsInfo info;
            if (IsOk(proc->GetThread(id, thread)) && IsOk(thread->GetOsInfo(info)))
                names.push_back(info.Name);
        }
        std::ranges::sort(names);
        return names;
    };
    // Other stops may come between, as the threads start: each is run on from.
    const auto runTo = [&](uint32_t line) {
        for (int stop = 0; stop < 20 && !Client->Gone && Where(*proc, *main) != Format("namer.pas:%d", line); ++stop)
            RunToStop([&] { return proc->Run(); });
        ASSERT_EQ(Where(*proc, *main), Format("namer.pas:%d", line)) << Join(Client->Events, ", ");
    };
    // A thread that began while the program ran is known to the system by the time the stop is told.
    runTo(25);
    EXPECT_THAT(names(), ElementsAre(""));
    runTo(29);
    EXPECT_THAT(names(), ElementsAre("", "First"));
    // The main thread took a name before the second thread began.
    runTo(34);
    EXPECT_THAT(names(), ElementsAre("Boss", "First", "Second"));
}

TEST_F(GdbKernel, ARunningProcessIsDetachedAtOnceAndGoesWhenItHasStopped) {
    const std::string program = Compile("workers");
    TChildProcess child({.Arguments = {program}});
    const auto pid = static_cast<uint32_t>(child.Id());
    Ref<IVornProc> proc;
    ASSERT_NO_FATAL_FAILURE(Attach(pid, proc, TAfterAttach::RunOn));

    ASSERT_TRUE(IsOk(proc->Detach())) << LastError();
    EXPECT_FALSE(Client->Deleted) << "the answer waits for no stop";
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_TRUE(IsAlive(pid));
    EXPECT_FALSE(IsTraced(pid));
    EXPECT_FALSE(child.Wait(TMilliseconds(0)));
}

TEST_F(GdbKernel, TheSessionsEndLetsARunningProgramGoWithoutWaitingForItsStop) {
    const std::string program = Compile("workers");
    TChildProcess child({.Arguments = {program}});
    const auto pid = static_cast<uint32_t>(child.Id());
    Ref<IVornProc> proc;
    ASSERT_NO_FATAL_FAILURE(Attach(pid, proc, TAfterAttach::RunOn));

    const uint64_t waits = MainThreadWaits();
    ASSERT_TRUE(IsOk(proc->Detach())) << LastError();
    Session->EndSession();
    EXPECT_EQ(MainThreadWaits(), waits);
    // It goes once it has stopped, elsewhere.
    for (int round = 0; round < 100 && IsTraced(pid); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(IsTraced(pid));
    EXPECT_TRUE(IsAlive(pid));
    EXPECT_FALSE(child.Wait(TMilliseconds(0)));
}

TEST_F(GdbKernel, ARefusedAttachSaysWhy) {
    uint32_t id = 0;
    // Attaching goes on in the background: its completion says why it failed.
    const TResult result = Session->AttachProcess(id, Client, LocalHost, 0x7FFFFFF0, 0);
    ASSERT_TRUE(IsDeferred(result));
    ASSERT_TRUE(WaitFor([&] { return !Client->Completions.empty(); }));
    EXPECT_EQ(Client->Completions.back().ErrNum, DeferredApiNum(result));
    EXPECT_EQ(ErrCode(Client->Completions.back().ErrVal), static_cast<uint16_t>(TKernelError::AttachRefused));
    EXPECT_THAT(LastError(), HasSubstr("No such process"));
}

// The event log names each thread that began by the system's id, as the threads of a program linked with the threads
// library are known to gdb as "Thread 0x... (LWP 123)": the main thread by the process's own.
TEST_F(GdbKernel, TheEventLogNamesEachThreadThatBeganByTheSystemsId) {
    const auto proc = Start("namer");
    const auto main = MainThread(*proc);
    const auto breakpoint = New<TBreakpointClient>(Source("namer"), 29);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(breakpoint, bkpt))) << LastError();
    for (int stop = 0; stop < 20 && !Client->Gone && Where(*proc, *main) != "namer.pas:29"; ++stop)
        RunToStop([&] { return proc->Run(); });
    ASSERT_EQ(Where(*proc, *main), "namer.pas:29") << Join(Client->Events, ", ");

    uint32_t pid = 0;
    TProcAddr base;
    ASSERT_TRUE(IsOk(proc->GetOsProcessInfo(pid, base)));
    std::vector<uint32_t> started;
    TLogEvent event;
    // Each is told once the system's id has come, which may be after the stop.
    EXPECT_TRUE(WaitFor([&] {
        while (proc->GetNextLogEvent(event))
            if (event.Type == TLogEventType::ThreadStart)
                started.push_back(event.ThreadId);
        return started.size() >= 2;
    }));
    EXPECT_THAT(started, testing::Contains(pid));
    EXPECT_THAT(started, testing::Each(testing::Ne(0u)));
}

TEST_F(GdbKernel, AProgramRebuiltWhileItRunsIsListedByItsNameAndAttachedToWithItsOwnSymbols) {
    const std::string program = Compile("workers");
    TChildProcess child({.Arguments = {program}});
    const auto pid = static_cast<uint32_t>(child.Id());
    // Rebuilt into something else: the running program's file is no longer at its path.
    const std::string exe = Format("/proc/%d/exe", pid);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::read_symlink(exe) == program; }));
    std::filesystem::remove(program);
    WriteFile(program, "not the program");

    // And a program run from memory, which has no file of a folder at all.
    const int memory = memfd_create("sealed", MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    const std::string sleeper = ReadFile("/bin/sleep");
    ASSERT_EQ(write(memory, sleeper.data(), sleeper.size()), static_cast<ssize_t>(sleeper.size()));
    const pid_t fromMemory = fork();
    if (fromMemory == 0) {
        const char* arguments[] = {"sleep", "30", nullptr};
        fexecve(memory, const_cast<char**>(arguments), environ);
        _exit(127);
    }
    close(memory);
    const TFinally ended([&] {
        kill(fromMemory, SIGKILL);
        waitpid(fromMemory, nullptr, 0);
    });
    ASSERT_TRUE(WaitFor([&] {
        return std::filesystem::read_symlink(Format("/proc/%d/exe", fromMemory)).string().starts_with("/memfd:sealed");
    }));

    std::vector<TOsProcInfo> running;
    ASSERT_TRUE(IsOk(Session->GetRunningProcesses(LocalHost, running)));
    EXPECT_EQ(std::ranges::find(running, static_cast<uint32_t>(fromMemory), &TOsProcInfo::ProcessId), running.end());
    const auto listed = std::ranges::find(running, pid, &TOsProcInfo::ProcessId);
    ASSERT_NE(listed, running.end());
    EXPECT_EQ(listed->ExePath, program);
    EXPECT_TRUE(listed->Attachable);

    Ref<IVornProc> proc;
    ASSERT_NO_FATAL_FAILURE(Attach(pid, proc));
    // Named by its own path, as the user knows it, though read from where the system still holds it.
    TLogEvent event;
    TStrings named;
    while (proc->GetNextLogEvent(event))
        if (event.Type == TLogEventType::ProcessStart ||
            (event.Type == TLogEventType::ModuleLoad && !ContainsStr(event.Text, ".so")))
            named.push_back(event.Text);
    EXPECT_THAT(named, testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each(program)));
    TStrings units;
    Ref<IVornLinkUnit> unit;
    for (uint32_t id = 1; IsOk(proc->GetLinkUnit(id, unit)) && unit; ++id) {
        std::string path;
        int64_t age = 0;
        unit->GetPathName(path, age);
        units.push_back(path);
    }
    EXPECT_THAT(units, testing::Contains(program));
    EXPECT_THAT(units, testing::Each(testing::Not(testing::StartsWith("/proc/"))));
    // Its lines are its own: a breakpoint in its source is placed and hit.
    const auto work = New<TBreakpointClient>(Source("workers"), 11);
    Ref<IVornSrcBkPt> bkpt;
    ASSERT_TRUE(IsOk(proc->NewSourceBreakpoint(work, bkpt))) << LastError();
    ASSERT_TRUE(WaitFor([&] { return work->Verified || work->Refused; }));
    ASSERT_TRUE(work->Verified) << LastError();
    RunToStop([&] { return proc->Run(); });
    EXPECT_EQ(work->Hits, 1);
    ASSERT_TRUE(IsOk(proc->Detach())) << LastError();
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    EXPECT_TRUE(IsAlive(pid));
}

}  // namespace
}  // namespace vorn
