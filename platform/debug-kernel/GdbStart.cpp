#include <sys/stat.h>
#include <csignal>
#include <map>

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "debug-interface/Launcher.h"
#include "debug-kernel/GdbKernel.h"

namespace vorn::gdb {
namespace {

// fpc raises every language exception through this routine; its first argument is the exception object.
constexpr std::string_view RaiseRoutine = "fpc_raiseexception";

/// The number of the breakpoint that a breakpoint's insertion answered with; 0 for none.
int ExceptionBreakpointNumber(const TReply& reply) {
    const mi::TValue* bkpt = reply.Result.Results.Find("bkpt");
    return bkpt ? static_cast<int>(ParseNumber(bkpt->Get("number")).value_or(0)) : 0;
}

#ifdef LINTERA_SANITIZE
/// The options of the checks' leak check that the program is started with: its own environment's, or the IDE's where
/// it has none of its own.
std::string LeakCheckOptions(const TProcessStart& start) {
    if (!start.Env)
        return GetEnvironmentVariable("LSAN_OPTIONS");
    constexpr std::string_view prefix = "LSAN_OPTIONS=";
    for (const std::string& entry : *start.Env)
        if (entry.starts_with(prefix))
            return entry.substr(prefix.size());
    return {};
}
#endif

/// A launcher's command line as it crosses, in one pair of double quotes.
std::string_view Unquoted(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

/// What makes the environment that gdb hands the program the one wanted, by name: gdb starts from its own and reads
/// each command a byte at a time, so only what differs crosses. gdb adds the screen's size of its own to what it
/// hands on: that is always set or unset.
void EnvironmentCommands(const std::map<std::string, std::string, std::less<>>& wanted, TStrings& commands) {
    std::map<std::string, std::string, std::less<>> inherited;
    for (const std::string& entry : GdbEnvironment())
        if (const size_t equals = entry.find('='); equals != std::string::npos)
            inherited.insert_or_assign(entry.substr(0, equals), entry);
    for (const char* added : {"LINES", "COLUMNS"})
        inherited.insert_or_assign(added, std::string());
    for (const auto& [name, entry] : inherited)
        if (!wanted.contains(name))
            commands.push_back("-interpreter-exec console " + mi::Quote("unset environment " + name));
    for (const auto& [name, entry] : wanted)
        if (const auto found = inherited.find(name); found == inherited.end() || found->second != entry)
            commands.push_back("-gdb-set environment " + entry);
}

/// For the commands whose answers nobody reads: they are sent without waiting, and gdb answers in order, so that the
/// next command that waits has them done.
void Unanswered(std::optional<TReply>) {}

}  // namespace

void TStarting::SetUp(const TProcessStart& start) {
    // gdb passes parameters whole only through a shell; each crosses in single quotes (QuoteParameter). A call into
    // the program that is stopped by a signal (TProc::WatchCall) leaves its thread where it stood before the call.
    // What fails here shows in the commands that need it.
    for (const char* setting :
         {"mi-async on", "startup-with-shell on", "disassembly-flavor intel", "breakpoint pending on",
          "print object on", "can-use-hw-watchpoints 0", "unwindonsignal on"})
        FProc.FLink->Post(Format("-gdb-set %s", setting), Unanswered);
    // The programs that the program starts are held by gdb rather than let go, so that they can be debugged too.
    if (FProc.FFollowsChildren || FProc.FSession.Option(TOptionCode::MonitorSpawnedProcs) != 0)
        FProc.FLink->Post("-gdb-set detach-on-fork off", Unanswered);
    // A program without a terminal of its own must not read gdb's commands, nor write between its answers.
    if (FProc.FHow == THowCreated::Created)
        FProc.FLink->Post("-inferior-tty-set " + mi::Quote(start.Terminal.empty() ? "/dev/null" : start.Terminal),
                          Unanswered);
}

void TProc::FollowChildren(bool on) {
    // A program that is still starting reads the option as it is set up; one that a launcher starts is followed
    // into whatever the option says.
    if (!FStart.UnderWay() && LinkAlive() && (on || !FFollowsChildren))
        Post(Format("-gdb-set detach-on-fork %s", on ? "off" : "on"), [](std::optional<TReply>) {});
}

TResult TStarting::Create(const TProcessStart& start, uint16_t callNumber) {
    FProc.FHow = THowCreated::Created;
    FProc.FExeName = FProc.FExeReadPath = start.ExeName;
    struct stat info{};
    if (start.ExeName.empty() || stat(start.ExeName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return FProc.FSession.Fail(TKernelError::ProgramNotFound, Format("Could not find program, '%s'", start.ExeName),
                                   errno ? errno : ENOENT);
    // A launcher, or a script, starts the program: gdb runs what the system would run for it, and each child that
    // it starts is followed, through the programs that they run, into the program.
    TStrings arguments = SplitCommandLine(start.Params);
    FProc.FExecFile = start.ExeName;
    if (!start.Launcher.empty() || IsScript(start.ExeName)) {
        const TStrings launch = start.Launcher.empty()
                                    ? LaunchCommand({}, start.ExeName, start.Params)
                                    : LaunchCommand(Unquoted(start.Launcher), start.ExeName, start.Params);
        TStrings command = SystemCommand(launch, start.Dir.empty() ? ExtractFileDir(start.ExeName) : start.Dir);
        if (command.empty())
            return start.Launcher.empty()
                       ? FProc.Fail(TKernelError::CreateProcess, Format("Unable to start '%s'", start.ExeName))
                       : FProc.Fail(TKernelError::SpawnLauncher, Format("Unable to spawn '%s'", launch.front()));
        FProc.FExecFile = command.front();
        arguments.assign(command.begin() + 1, command.end());
        FProc.FFollowsChildren = true;
    }
    FProc.FExeName = FProc.FExeReadPath = FProc.FExecFile;
    TStrings commands;
    TStrings leftOut;
    try {
        commands = StartCommands(start, arguments, leftOut);
    } catch (const EVornError& error) {
        return FProc.Fail(TKernelError::CreateProcess, error.Message());
    }
    try {
        // Started ahead by the session, or now by the link's own reader: nothing here waits for the system to start it.
        FProc.FLink = FProc.FSession.TakeLink([session = &FProc.FSession] { session->EventsPending(); });
        FProc.FLanguage = FProc.FWantedLanguage = "auto";
        FProc.FOthersHeld = false;
    } catch (const EVornError& error) {
        return FProc.Fail(TKernelError::CreateProcess, error.Message());
    }
    // The user's own environment may hold what gdb cannot pass on, such as the shell's exported functions: the program
    // starts without them, and the event log says which.
    if (!leftOut.empty())
        FProc.Log({.Type = TLogEventType::DebugOutput,
                   .Text = leftOut.size() == 1
                               ? leftOut.front() + " was left out of the program's environment: its value spans "
                                                   "several lines"
                               : Join(leftOut, ", ") +
                                     " were left out of the program's environment: their values span several lines"});
    if (FProc.FSession.HasOption(TOptionCode::HardwareWatchpoints))
        FProc.FHardwareWatch = FProc.FSession.Option(TOptionCode::HardwareWatchpoints) != 0;
    // gdb takes a while to start and to read the program: nobody waits for it. ProcessEvents finishes the start.
    FCall = callNumber;
    FProc.FSources.Begin(start);
    FStarter = FProc.FSession.Workers().Run("gdb start", [this, start, commands = std::move(commands)](const TKeptJob&) {
        StartInBackground(start, commands);
    });
    return DeferredResult(callNumber);
}

TStrings TStarting::StartCommands(const TProcessStart& start, const TStrings& arguments, TStrings& leftOut) {
    mi::CheckSingleLine("The program's name", start.ExeName);
    mi::CheckSingleLine("The working folder", start.Dir);
    TStrings commands;
    TStrings quoted;
    for (const auto& argument : arguments)
        quoted.push_back(mi::QuoteParameter(argument));
    if (!quoted.empty())
        commands.push_back("-exec-arguments " + Join(quoted, " "));
    commands.push_back("-gdb-set cwd " + (start.Dir.empty() ? ExtractFileDir(start.ExeName) : start.Dir));
    if (start.Env) {
        // gdb's command takes the value to the end of its line: one that spans several cannot cross.
        std::map<std::string, std::string, std::less<>> wanted;
        for (const auto& entry : *start.Env) {
            const size_t equals = entry.find('=');
            if (entry.find_first_of("\r\n") != std::string::npos)
                leftOut.push_back(entry.substr(0, equals));
            else if (equals != std::string::npos)
                wanted.insert_or_assign(entry.substr(0, equals), entry);
        }
        EnvironmentCommands(wanted, commands);
    } else if (const std::string shell = GetEnvironmentVariable("SHELL"); shell.empty()) {
        // gdb itself runs with the system's shell (TGdbLink); the program has the user's environment.
        commands.push_back("-interpreter-exec console \"unset environment SHELL\"");
    } else {
        mi::CheckSingleLine("The environment variable SHELL", shell);
        commands.push_back("-gdb-set environment SHELL=" + shell);
    }
#ifdef LINTERA_SANITIZE
    // A program of this build that links the Qt bridge carries the checks' runtime, whose leak check at the program's
    // end would trace its threads, which the debugger traces already: the check fails, and the program with it.
    const std::string leaks = LeakCheckOptions(start);
    mi::CheckSingleLine("The environment variable LSAN_OPTIONS", leaks);
    commands.push_back("-gdb-set environment LSAN_OPTIONS=" + (leaks.empty() ? "" : leaks + ":") + "detect_leaks=0");
#endif
    return commands;
}

void TStarting::StartInBackground(const TProcessStart& start, const TStrings& commands) {
    // Only FExceptionBreakpoint and FFailure are this thread's, and it alone talks to gdb, until it has finished.
    const TFinally done([this] {
        FDone = true;
        FProc.FSession.EventsPending();
    });
    const auto fail = [this](TKernelError error, std::string text) { FFailure = {error, std::move(text)}; };
    const auto failed = [&](const std::optional<TReply>& reply, TKernelError error) {
        if (!reply)
            fail(TKernelError::CreateProcess, FProc.GoneText());
        else if (!reply->Done())
            fail(error, reply->Error());
        return !reply || !reply->Done();
    };
    try {
        SetUp(start);
        if (failed(FProc.FLink->Command("-file-exec-and-symbols " + mi::QuoteWord(FProc.FExecFile)),
                   TKernelError::UnsupportedExecutable))
            return;
        for (const auto& command : commands)
            FProc.FLink->Post(command, Unanswered);
        if (auto reply = FProc.FLink->Command(Format("-break-insert %s", RaiseRoutine)); reply && reply->Done())
            FExceptionBreakpoint = ExceptionBreakpointNumber(*reply);
        if (!FProc.FFollowsChildren) {
            const auto run = FProc.FLink->Command("-exec-run --start");
            // A program built without a symbol table, as a release build is, has no main program to stop at: it
            // stops at its first instruction instead, as a launcher does.
            if (run && !run->Done() && ContainsStr(run->Error(), "No symbol table"))
                failed(FProc.FLink->Command("-interpreter-exec console starti"), TKernelError::CreateProcess);
            else
                failed(run, TKernelError::CreateProcess);
            return;
        }
        // A launcher mostly has no main program to stop at: it stops at its first instruction, where the program's
        // breakpoints are placed before it runs on. The program that it runs in its own place is followed there.
        FProc.FLink->Command("-interpreter-exec console \"catch exec\"");
        failed(FProc.FLink->Command("-interpreter-exec console starti"), TKernelError::CreateProcess);
    } catch (const Exception& error) {
        fail(TKernelError::CreateProcess, error.Message());
    }
}

bool TStarting::FinishIfDone() {
    if (!FDone)
        return false;
    Finish();
    return true;
}

bool TStarting::Cancel() {
    if (!FStarter)
        return false;
    FProc.FLink->Abort();
    FStarter.reset();
    FFailure.reset();
    return true;
}

void TStarting::TellCancelled(std::string reason) {
    TErrInfo info;
    info.ErrNum = FCall;
    const TKernelError error =
        FProc.FHow == THowCreated::Created ? TKernelError::CreateProcess : TKernelError::AttachRefused;
    info.ErrVal = FProc.Fail(error, reason);
    info.ErrCode = static_cast<uint32_t>(error);
    info.Text = std::move(reason);
    if (const auto client = FProc.FSession.Client())
        Guarded([&] { client->ApiComplete(info); });
}

void TStarting::Finish() {
    FStarter.reset();
    TErrInfo info;
    info.ErrNum = FCall;
    if (FFailure) {
        auto [error, text] = std::move(*FFailure);
        FFailure.reset();
        info.ErrVal = FProc.Fail(error, text);
        info.ErrCode = static_cast<uint32_t>(error);
        info.Text = std::move(text);
        // The program never ran: the process goes without an end to report. A spawned child that gdb could not
        // take over runs on as it would have without us, rather than stay held by its stop signal.
        // It goes on once this gdb has gone, which may have stopped it once more while attaching.
        if (FProc.FHow == THowCreated::Spawned && FProc.FPid && FProc.FLink) {
            FProc.FLink->Disown();
            TEnding::LetGo(std::move(FProc.FLink), false, false, 0, FProc.FPid);
        } else if (FProc.FHow == THowCreated::Spawned && FProc.FPid) {
            kill(static_cast<pid_t>(FProc.FPid), SIGCONT);
        }
        FProc.FGone = true;
        // Its gdb ends on a thread of its own: nothing here waits for gdb to go, nor for its reader.
        FProc.FEnding.EndLink();
        FProc.FClient = nullptr;
        FProc.FEnding.DropParts();
    } else {
        FProc.Units().Add(FProc.FExeName, true, 0, FProc.FExeReadPath);
        FProc.FRunning = true;
    }
    if (const auto client = FProc.FSession.Client())
        Guarded([&] { client->ApiComplete(info); });
}

TResult TStarting::Attach(uint32_t osProcessId, uint16_t callNumber, THowCreated how) {
    FProc.FHow = how;
    FProc.FHeldByStopSignal = how == THowCreated::Spawned;
    // Known from the start: a spawned child that is held by its stop signal must not be left stopped, whatever
    // becomes of the attach (FinishStart, Shutdown).
    FProc.FPid = osProcessId;
    if (FProc.FSession.HasOption(TOptionCode::HardwareWatchpoints))
        FProc.FHardwareWatch = FProc.FSession.Option(TOptionCode::HardwareWatchpoints) != 0;
    try {
        // Started by the link's own reader, which it ends with: nothing here waits for the system to start it.
        FProc.FLink = std::make_unique<TGdbLink>([session = &FProc.FSession] { session->EventsPending(); });
        FProc.FLanguage = FProc.FWantedLanguage = "auto";
        FProc.FOthersHeld = false;
    } catch (const EVornError& error) {
        return FProc.Fail(TKernelError::CreateProcess, error.Message());
    }
    // gdb takes a while to start, to attach and to read the program: nobody waits for it.
    FCall = callNumber;
    FStarter = FProc.FSession.Workers().Run("gdb attach", [this, osProcessId](const TKeptJob&) {
        AttachInBackground(osProcessId);
    });
    return DeferredResult(callNumber);
}

void TStarting::AttachInBackground(uint32_t osProcessId) {
    // As for a start, this thread alone talks to gdb until it has finished.
    const TFinally done([this] {
        FDone = true;
        FProc.FSession.EventsPending();
    });
    try {
        SetUp({});
        // gdb reads a program's symbols from the path that the system names, where a program that was rebuilt while
        // it runs has a file that is not its own, or none: it reads them from the file that the system still holds.
        const auto program = RunningProgram(osProcessId);
        if (program && program->Deleted && program->Readable)
            FProc.FLink->Post("-file-exec-and-symbols " + mi::Quote(program->ReadPath), Unanswered);
        const auto reply = FProc.FLink->Command(Format("-target-attach %d", osProcessId));
        if (!reply || !reply->Done()) {
            FFailure = {reply ? TKernelError::AttachRefused : TKernelError::CreateProcess,
                        reply ? reply->Error() : FProc.GoneText()};
            return;
        }
        // A child that a program started mostly goes on to run another program; the stop there lets this gdb's
        // units follow it, and the program runs on.
        if (FProc.FHow == THowCreated::Spawned)
            FProc.FLink->Command("-interpreter-exec console \"catch exec\"");
        // Shown by its own path, where the system names it " (deleted)"; read from where the system holds it.
        FProc.FExeName = program ? program->Path : std::string();
        FProc.FExeReadPath = program ? program->ReadPath : std::string();
        if (auto inserted = FProc.FLink->Command(Format("-break-insert %s", RaiseRoutine));
            inserted && inserted->Done())
            FExceptionBreakpoint = ExceptionBreakpointNumber(*inserted);
    } catch (const Exception& error) {
        FFailure = {TKernelError::AttachRefused, error.Message()};
    }
}

}  // namespace vorn::gdb
