#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Identifiers.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "debug-kernel/Decoder.h"
#include "debug-kernel/GdbKernel.h"

namespace vorn::gdb {

TProc::TProc(TSession& session, uint32_t id, Ref<IProcClient> client)
    : FSessionKeep(&session), FSession(session), FId(id), FClient(std::move(client)) {}

TProc::~TProc() {
    FStart.Cancel();
    // A program that we started never outlives its debugger; one that we attached to runs on.
    if (FPid && EndsWithDebugger() && !FGone)
        kill(static_cast<pid_t>(FPid), SIGKILL);
}

TResult TProc::Fail(TKernelError error, std::string text) {
    return FSession.Fail(error, std::move(text));
}

TResult TProc::Refused(const std::optional<TReply>& reply, TKernelError failure) {
    return reply ? Fail(failure, reply->Error()) : Fail(TKernelError::KernelGone, GoneText());
}

std::string TProc::GoneText() const {
    return Format("The debugger ended unexpectedly (%s)", FLink ? FLink->GoneReason() : "not started");
}

std::string TProc::LastErrorText() {
    TErrInfo info;
    FSession.GetLastError(info);
    return info.Text;
}

namespace {

/// Whether a command lets the program run: a step, a run, a return, or going on past a signal.
bool RunsTheProgram(std::string_view command) {
    return (command.starts_with("-exec-") && !command.starts_with("-exec-interrupt") &&
            !command.starts_with("-exec-arguments")) ||
           command.ends_with("console \"signal 0\"");
}

/// The language that a command sets gdb to read in, if it is such a command.
std::optional<std::string> LanguageSet(std::string_view command) {
    constexpr std::string_view Set = "-gdb-set language ";
    if (!command.starts_with(Set) || command.find_first_of(" \n", Set.size()) != std::string_view::npos)
        return std::nullopt;
    return std::string(command.substr(Set.size()));
}

/// Whether the thread whose folder under /proc that is keeps the signal blocked.
bool BlocksSignal(const std::string& task, int signal) {
    std::ifstream status(task + "/status");
    constexpr std::string_view Blocked = "SigBlk:";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(Blocked)) {
            const auto mask = ParseNumber("0x" + Trim(line.substr(Blocked.size())));
            return mask && (*mask >> (signal - 1) & 1) != 0;
        }
    return false;
}

}  // namespace

TCallWatch TProc::WatchCall(std::string_view command) {
    // The thread that calls, as the command names it; else whichever thread gdb runs, the others being held.
    uint32_t osThread = 0;
    constexpr std::string_view ThreadOption = "--thread ";
    if (const size_t at = command.find(ThreadOption); at != std::string_view::npos)
        if (const auto id = ParseNumber(command.substr(
                at + ThreadOption.size(), command.find(' ', at + ThreadOption.size()) - at - ThreadOption.size())))
            if (const TThread* thread = FindThread(static_cast<uint32_t>(*id)))
                osThread = thread->FOsId;
    // The call runs on this thread, which waits for its answer: the signal sent is known before the answer is read.
    FCallStoppedInWait = false;
    return {.After = FSession.CallTimeout(), .Interrupt = [this, pid = FPid, osThread] {
                FCallStoppedInWait = WaitsToBeWoken(pid, osThread);
                FCallSignal = InterruptCall(pid, osThread);
                return FCallSignal != 0 || !pid;
            }};
}

int TProc::InterruptCall(uint32_t pid, uint32_t osThread) {
    if (!pid)
        return 0;
    // A thread that gdb holds stopped has come back from the call, or stopped in it, and gdb answers at once: a
    // signal now would wait for the next run and stop the program there.
    std::ifstream stat(osThread ? Format("/proc/%d/task/%d/stat", pid, osThread) : Format("/proc/%d/stat", pid));
    std::string line;
    std::getline(stat, line);
    const size_t name = line.rfind(')');
    if (name != std::string::npos && name + 2 < line.size() && (line[name + 2] == 't' || line[name + 2] == 'T') &&
        !CallStopsAfterAnswer())
        return 0;
    // gdb takes the signal in the calling thread and, told to unwind at a signal, puts the thread back where it
    // stood before the call. A thread that keeps SIGINT blocked would never take it; SIGSTOP, which nothing blocks,
    // stops it there as well.
    const std::string task = osThread ? Format("/proc/%d/task/%d", pid, osThread) : Format("/proc/%d", pid);
    const int signal = BlocksSignal(task, SIGINT) ? SIGSTOP : SIGINT;
    if (osThread)
        syscall(SYS_tgkill, static_cast<pid_t>(pid), static_cast<pid_t>(osThread), signal);
    else
        kill(static_cast<pid_t>(pid), signal);
    return signal;
}

bool TProc::WaitsToBeWoken(uint32_t pid, uint32_t osThread) {
    if (!pid)
        return false;
    // "202 0x7f3a5c1e8 0x189 ...": the system call that the thread waits in, then its arguments. The C library waits
    // for a condition, a semaphore or a thread's end with a futex's bitset wait; for a plain lock with a plain one.
    std::ifstream syscall(osThread ? Format("/proc/%d/task/%d/syscall", pid, osThread)
                                   : Format("/proc/%d/syscall", pid));
    long number = -1;
    std::string word;
    unsigned long long op = 0;
    if (!(syscall >> number >> word >> std::hex >> op) || number != SYS_futex)
        return false;
    return (op & ~static_cast<unsigned long long>(FUTEX_PRIVATE_FLAG | FUTEX_CLOCK_REALTIME)) == FUTEX_WAIT_BITSET;
}

bool TProc::SignalPending(uint32_t pid, int signal) {
    if (!pid || signal <= 0)
        return false;
    // The signals that wait for the process, and for each of its threads, as masks of bits from signal 1 on.
    const auto pending = [signal](const std::string& path, std::string_view field) {
        std::ifstream status(path);
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(field)) {
                const auto mask =
                    ParseNumber("0x" + std::string(TrimView(std::string_view(line).substr(field.size()))));
                return mask && (*mask >> (signal - 1) & 1);
            }
        return false;
    };
    if (pending(Format("/proc/%d/status", pid), "ShdPnd:"))
        return true;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(Format("/proc/%d/task", pid), error))
        if (pending(task.path().string() + "/status", "SigPnd:"))
            return true;
    return false;
}

bool TProc::IsStrayInterrupt(const TReply& reply) const {
    // The signal that waited is gone: the call took it.
    return !reply.Done() && reply.Error().find("signaled while in a function called from GDB") != std::string::npos &&
           !SignalPending(FPid, FStraySignal);
}

std::string TProc::AbandonCall() {
    const auto frames = FLink->Command("-stack-list-frames");
    const mi::TValue* stack = frames && frames->Done() ? frames->Result.Results.Find("stack") : nullptr;
    if (!stack)
        return {};
    std::string why = "the call stopped at a breakpoint and was given up";
    bool first = true;
    // "<function called from gdb>" stands below the called routine's frames; returning from the one just above it
    // pops both.
    for (const auto& [name, frame] : stack->Items()) {
        if (std::exchange(first, false) && frame.Get("func") == "fpc_raiseexception") {
            // The exception object comes first, and its message is its first field, after its class's table.
            if (const auto message = FLink->Command("-data-evaluate-expression \"*(char**)($rdi + 8)\"");
                message && message->Done()) {
                const std::string& value = message->Result.Results.Get("value");
                const size_t open = value.find('"'), close = value.rfind('"');
                std::string text;
                for (size_t i = open + 1; open != value.npos && i < close; ++i)
                    text += value[i] == '\\' && i + 1 < close ? value[++i] : value[i];
                why = text.empty() ? "it raised an exception" : Format("it raised an exception: %s", text);
            } else
                why = "it raised an exception";
        }
        if (frame.Get("func") != "<function called from gdb>")
            continue;
        const auto level = ParseNumber(frame.Get("level"));
        if (!level || *level == 0)
            return why;
        if (const auto selected = FLink->Command(Format("-stack-select-frame %d", *level - 1));
            selected && selected->Done())
            FLink->Command("-interpreter-exec console \"return\"");
        return why;
    }
    return why;
}

std::string TProc::CallStoppedText() const {
    const auto limit = FSession.CallTimeout().count();
    // Seconds to the millisecond, with no trailing zeros: "3 s", "2.5 s", "1.05 s".
    std::string time = limit < 1000 ? Format("%d ms", limit) : Format("%.3f", limit / 1000.0);
    if (limit >= 1000) {
        time.erase(time.find_last_not_of('0') + 1);
        if (time.ends_with('.'))
            time.pop_back();
        time += " s";
    }
    std::string text = Format(
        "The routine that the expression calls did not return within %s and was stopped; the program stays "
        "where it stopped",
        time);
    if (FCallStoppedInWait)
        text +=
            ". It was stopped while it waited to be woken (for an event, a condition or another thread), which "
            "the program still counts as waiting: the program may later miss a wake-up there, or hang where it "
            "frees what it waited on";
    return text;
}

void TProc::BeforeCalls() {
    ++FValuesRead;
    if (!FOthersHeld && Send("-gdb-set scheduler-locking on"))
        FOthersHeld = true;
}

void TProc::Post(std::string_view command, TGdbLink::TContinuation then) {
    if (FWorkAside.Elsewhere()) {
        FWorkAside.After([this, command = std::string(command), then = std::move(then)]() mutable {
            Post(command, std::move(then));
        });
        return;
    }
    if (FRunHolds > 0 && (!FHeldPosts.empty() || RunsTheProgram(command))) {
        FHeldPosts.emplace_back(command, std::move(then));
        return;
    }
    if (!LinkAlive()) {
        then(std::nullopt);
        return;
    }
    // A change of language kept back by Send goes first, and one posted goes at once.
    if (const auto language = LanguageSet(command))
        FLanguage = FWantedLanguage = *language;
    else if (FWantedLanguage != FLanguage)
        FLink->Post("-gdb-set language " + (FLanguage = FWantedLanguage), [](std::optional<TReply>) {});
    // The threads that a call held stay held no longer than until the program goes on.
    if (FOthersHeld && RunsTheProgram(command)) {
        FOthersHeld = false;
        FLink->Post("-gdb-set scheduler-locking replay", [](std::optional<TReply>) {});
    }
    // gdb answers a command that runs the program before it reports the run, and the two may reach the kernel on
    // different rounds of its events: the program is known to run from the answer on, so that a pause in between
    // interrupts it rather than finding it stopped.
    FLink->Post(command, [owner = TWeak<TProc>(this), then = std::move(then)](std::optional<TReply> reply) {
        if (TProc* proc = owner.Get(); proc && reply && reply->Result.Class == "running")
            proc->FRunning = true;
        then(std::move(reply));
    });
}

void TProc::ReleaseRuns() {
    if (FRunHolds > 0 && --FRunHolds > 0)
        return;
    for (auto& [command, then] : std::exchange(FHeldPosts, {}))
        Post(command, std::move(then));
}

void TProc::PostAhead(const std::function<void()>& posting) {
    auto held = std::exchange(FHeldPosts, {});
    const int holds = std::exchange(FRunHolds, 0);
    posting();
    FRunHolds = holds;
    FHeldPosts = std::move(held);
}

namespace {

/// What a reading from a book asked that the book does not hold yet: the language that it was asked in, and the
/// command.
struct TUnanswered {
    std::string Language, Command;
};

}  // namespace

bool TProc::ReadFromBook(const std::shared_ptr<TAnswerBook>& book, const std::function<void()>& reading,
                         std::function<void()> answered) {
    const std::string language = FWantedLanguage;
    std::optional<TUnanswered> missing;
    FAnswerBook = book.get();
    try {
        reading();
    } catch (TUnanswered& unanswered) {
        missing = std::move(unanswered);
    } catch (...) {
        FAnswerBook = nullptr;
        FWantedLanguage = language;
        throw;
    }
    FAnswerBook = nullptr;
    if (missing) {
        // The command is read in the language that the reading had set; posted while work goes on aside, it is sent
        // later, after whatever that work changed it to.
        if (missing->Language != FLanguage || FWorkAside.Elsewhere())
            Post("-gdb-set language " + missing->Language, [](std::optional<TReply>) {});
        Post(missing->Command, [book, key = std::pair(missing->Language, missing->Command),
                                answered = std::move(answered)](std::optional<TReply> reply) {
            book->Answers.insert_or_assign(key, std::move(reply));
            answered();
        });
    }
    FWantedLanguage = language;
    return !missing;
}

std::optional<TReply> TProc::Send(std::string_view command, TKernelError failure, TResult* result) {
    if (FAnswerBook) {
        if (const auto language = LanguageSet(command)) {
            FWantedLanguage = *language;
        } else {
            const auto found = FAnswerBook->Answers.find({FWantedLanguage, std::string(command)});
            if (found == FAnswerBook->Answers.end())
                throw TUnanswered{FWantedLanguage, std::string(command)};
            if (!found->second || !found->second->Done()) {
                const TResult failed = Refused(found->second, failure);
                if (result)
                    *result = failed;
                return std::nullopt;
            }
            if (result)
                *result = Ok;
            return found->second;
        }
        if (result)
            *result = Ok;
        TReply kept;
        kept.Result.Class = "done";
        return kept;
    }
    if (FStart.UnderWay()) {
        const TResult busy = Fail(TKernelError::InvalidRequest, "The program is still being started");
        if (result)
            *result = busy;
        return std::nullopt;
    }
    if (FWorkAside.Elsewhere()) {
        // Whoever asks meanwhile hears that the process is busy, rather than waiting for the evaluation.
        const TResult busy = Fail(TKernelError::InvalidRequest, "The debugger is evaluating an expression");
        if (result)
            *result = busy;
        return std::nullopt;
    }
    if (!FLink || !FLink->Alive()) {
        const TResult gone = Fail(TKernelError::KernelGone, GoneText());
        if (result)
            *result = gone;
        return std::nullopt;
    }
    if (const auto language = LanguageSet(command)) {
        FWantedLanguage = *language;
        if (result)
            *result = Ok;
        TReply kept;
        kept.Result.Class = "done";
        return kept;
    }
    ++FSending;
    if (FWantedLanguage != FLanguage && FLink->Command("-gdb-set language " + FWantedLanguage))
        FLanguage = FWantedLanguage;
    // An evaluation that may call into the program has its call stopped once the session's time for calls is up.
    std::optional<TCallWatch> watch;
    if (FSideEffectsState == "on" && command.starts_with("-data-evaluate-expression "))
        watch = WatchCall(command);
    if (watch)
        watch->DropStop = FStraySignal != 0;
    auto reply = FLink->Command(command, watch ? &*watch : nullptr);
    if (watch && reply && FStraySignal && !watch->Interrupted && IsStrayInterrupt(*reply)) {
        // The signal left from an earlier call stopped this one as soon as it ran: it is gone now, and the call
        // is made again.
        FStraySignal = 0;
        watch = WatchCall(command);
        reply = FLink->Command(command, &*watch);
    }
    std::string abandoned;
    if (watch && reply && !reply->Done() && reply->Error().find(CallStoppedInside) != std::string::npos)
        abandoned = AbandonCall();
    // A call that returned on its own just before its signal was sent leaves the signal waiting in the system for
    // the thread's next run, which it would stop at once.
    if (watch && watch->Interrupted && reply && reply->Done() && SignalPending(FPid, FCallSignal))
        FStraySignal = FCallSignal;
    if (--FSending == 0 && FGone) {
        FEnding.EndLink();
        return std::nullopt;
    }
    if (!reply || !reply->Done()) {
        const TResult failed = watch && watch->Interrupted && reply ? Fail(failure, CallStoppedText())
                               : !abandoned.empty()                 ? Fail(failure, abandoned)
                                                                    : Refused(reply, failure);
        if (result)
            *result = failed;
        return std::nullopt;
    }
    if (result)
        *result = Ok;
    return reply;
}

TResult TProc::GetProcessInfo(TProcessType& type, THowCreated& how, uint32_t& debugAs) {
    type = TProcessType::Native;
    how = FHow;
    debugAs = FSession.DebugAs;
    return Ok;
}

TResult TProc::GetOsProcessInfo(uint32_t& osProcessId, TProcAddr& baseAddress) {
    osProcessId = FPid;
    baseAddress = FLinkUnits.All().empty() ? EmptyProcAddr : GetNativeProcAddr(0);
    return Ok;
}

TResult TProc::GetHostId(THostId& host) {
    host = LocalHost;
    return Ok;
}

TResult TProc::Run() {
    // No step goes on through a handler's end: a later re-raise passes without stopping the program.
    if (!FRunning && !FRunPosted)
        FStepping.DropHandlerExits();
    return PostRun("-exec-continue");
}

TResult TProc::PostRun(std::string command) {
    FStepping.Forget();
    if (FRunning || FRunPosted)
        return Fail(TKernelError::AlreadyRunning, "Debug process is already running");
    if (FWorkAside.Elsewhere() && !FStart.UnderWay() && LinkAlive()) {
        // The program goes on once what is being read aside has answered; what waits to be read would be read
        // from a program that has moved on, and is let go.
        FWorkAside.DropQueued();
    } else if (FStart.UnderWay() || !LinkAlive()) {
        // Refused at once, without asking gdb.
        TResult result;
        Send(command, TKernelError::InvalidRequest, &result);
        return result;
    }
    // The run is reported when gdb says the program runs; nobody waits for gdb to take the command meanwhile, and a
    // refusal reaches the client as a completion of its own.
    PostRunCommand(command, [](TProc& proc, const TReply& reply) {
        TErrInfo info;
        info.Kind = TErrInfoKind::RunRefused;
        info.Text = reply.Error();
        info.ErrVal = proc.Refused(reply, TKernelError::InvalidRequest);
        info.ErrCode = static_cast<uint32_t>(TKernelError::InvalidRequest);
        if (const auto client = proc.FSession.Client())
            Guarded([&] { client->ApiComplete(info); });
    });
    return Ok;
}

void TProc::PostRunCommand(std::string_view command, std::function<void(TProc&, const TReply&)> refused) {
    FRunPosted = FRunCommandPosted = true;
    ++FRunsPosted;
    FFinishPosted = command.starts_with("-exec-finish");
    FLastRun = std::string(command);
    Post(command, [owner = TWeak<TProc>(this), refused = std::move(refused)](std::optional<TReply> reply) {
        TProc* proc = owner.Get();
        if (!proc)
            return;
        proc->FRunPosted = proc->FRunCommandPosted = false;
        // A gdb that has gone is told on its own, with the program's end.
        if (proc->FGone || !reply || reply->Done())
            return;
        for (const auto& [id, thread] : proc->FThreadList.All())
            thread->AskForWaiters();
        refused(*proc, *reply);
    });
}

TResult TProc::Stop() {
    // gdb answers in order: a run on its way to gdb is interrupted once gdb has taken it.
    if (RunReachesGdb())
        return FEnding.Interrupt(false);
    // The client sees the program running while the kernel reads a stop that it may run on from, or weighs how a
    // step goes on from it: gdb would take an interrupt of the stopped program as done, and nothing would stop.
    if ((FStopUntold || FRunPosted) && !FGone) {
        FPauseWanted = true;
        return Ok;
    }
    return Fail(TKernelError::AlreadyStopped, "Debug process already stopped");
}

TResult TProc::Terminate(int32_t) {
    if (FGone)
        return Ok;
    if (!FPid || !LinkAlive()) {
        Ended("terminated");
        return Ok;
    }
    // A stopped program is ended by gdb, which then reports it; a running one by the system, which gdb then sees.
    FKilling = true;
    if (!FRunning) {
        FEnding.EndStopped();
        return Ok;
    }
    if (kill(static_cast<pid_t>(FPid), SIGKILL) != 0 && errno != ESRCH)
        return FSession.Fail(TKernelError::TerminateProcess, SysErrorMessage(errno), errno);
    return Ok;
}

TResult TProc::Detach() {
    if (FGone)
        return Ok;
    if (FRunning) {
        // gdb lets a process go only while it is stopped: it goes once gdb reports the stop, which nobody waits for.
        FStopRequested = FDetachWhenStopped = true;
        return FEnding.Interrupt(true);
    }
    return FEnding.DetachStopped();
}

TResult TProc::GetThread(uint32_t threadId, Ref<IVornThread>& thread) {
    const auto found = FThreadList.All().find(threadId);
    if (found == FThreadList.All().end())
        return Fail(TKernelError::InvalidRequest, Format("Invalid Thread ID: %d", threadId));
    thread = found->second;
    return Ok;
}

TResult TProc::GetThreadIds(std::vector<uint32_t>& ids) {
    ids.clear();
    for (const auto& [id, thread] : FThreadList.All())
        ids.push_back(id);
    return Ok;
}

void TProc::PostAll(const TStrings& commands, TKernelError failure, std::function<void(TResult)> done) {
    if (commands.empty()) {
        if (done)
            done(Ok);
        return;
    }
    // Sent at once, in order, so that whatever is asked after them is answered after them too. The first failure is
    // the one told, and the session's last error once the last has answered.
    struct TOutcome {
        TKernelError Error{};
        std::string Text;
    };
    auto outcome = std::make_shared<std::optional<TOutcome>>();
    for (size_t index = 0; index < commands.size(); ++index) {
        const bool last = index + 1 == commands.size();
        Post(commands[index], [owner = TWeak<TProc>(this), outcome, failure, last,
                               done = last ? done : nullptr](std::optional<TReply> reply) {
            TProc* proc = owner.Get();
            if (!*outcome && (!reply || !reply->Done()))
                *outcome = reply ? TOutcome{failure, reply->Error()}
                                 : TOutcome{TKernelError::KernelGone, proc ? proc->GoneText() : std::string()};
            if (!last || !done)
                return;
            if (!*outcome)
                done(Ok);
            else
                done(proc ? proc->Fail((*outcome)->Error, (*outcome)->Text) : ErrorResult((*outcome)->Error));
        });
    }
}

TResult TProc::GetLinkUnit(uint32_t linkUnitId, Ref<IVornLinkUnit>& unit) {
    if (TLinkUnit* found = FLinkUnits.Find(linkUnitId)) {
        unit = Ref<IVornLinkUnit>(found);
        return Ok;
    }
    return Fail(TKernelError::InvalidRequest, Format("There is no symbol table %d", linkUnitId));
}

TResult TProc::ReloadLinkUnit(uint32_t linkUnitId, std::string_view fileName) {
    if (!FLinkUnits.Find(linkUnitId))
        return Fail(TKernelError::InvalidRequest, Format("There is no symbol table %d", linkUnitId));
    std::string file;
    try {
        file = mi::QuoteWord(fileName);
    } catch (const EVornError& error) {
        return Fail(TKernelError::InvalidRequest, error.Message());
    }
    TResult result;
    Send("-interpreter-exec console " + mi::Quote("add-symbol-file " + file), TKernelError::InvalidRequest, &result);
    FLinkUnits.ForgetLineTables();
    ForgetInstructions();
    return result;
}

TResult TEvaluator::IsClassDerived(std::string_view baseName, std::string_view className, uint32_t& answer) {
    TProc* proc = FProc.Get();
    if (!proc)
        return ErrorResult(TKernelError::LoadEvaluator);
    const auto isName = [](std::string_view name) {
        return !name.empty() && std::ranges::all_of(name, [](char c) {
            return IsIdentifierPartChar(static_cast<unsigned char>(c)) || c == '.';
        });
    };
    if (!isName(baseName) || !isName(className))
        return proc->Fail(TKernelError::InvalidRequest, "A class name holds only letters, digits, \"_\" and \".\"");
    // gdb prints a class as "class : public TPARENT" and knows the program's names in upper case.
    std::string current = UpperCase(className);
    const std::string base = UpperCase(baseName);
    proc->Send("-gdb-set language pascal");
    const TFinally restore([proc] { proc->Send("-gdb-set language auto"); });
    for (int depth = 0; depth < MaxClassDepth; ++depth) {
        if (current == base)
            return answer = ClassDerived, Ok;
        const auto reply = proc->Send("-interpreter-exec console " + mi::Quote("ptype " + current));
        const size_t parent = reply ? reply->Console.find(": public ") : std::string::npos;
        if (parent == std::string::npos)
            break;
        const std::string_view rest = std::string_view(reply->Console).substr(parent + 9);
        current = std::string(rest.substr(0, rest.find_first_of(" \n\r{")));
    }
    answer = ClassNotDerived;
    return Ok;
}

TResult TProc::GetEvaluator(uint32_t evalType, Ref<IVornEvaluator>& evaluator) {
    if (!FEvaluator)
        FEvaluator = New<TEvaluator>(*this, PascalEvaluator);
    if (evalType != FEvaluator->GetType())
        return Fail(TKernelError::LoadEvaluator, Format("There is no evaluator of kind %d", evalType));
    evaluator = FEvaluator;
    return Ok;
}

bool TProc::GetNextLogEvent(TLogEvent& event) {
    FLogAnnounced = false;
    if (FLog.empty())
        return false;
    event = std::move(FLog.front());
    FLog.pop_front();
    return true;
}

TResult TProc::GetOption(TOption& option) {
    const auto found = FOptions.find(option.Code);
    option.Value = found == FOptions.end() ? 0 : found->second;
    return Ok;
}

TResult TProc::SetOption(const TOption& option) {
    switch (option.Code) {
        case TOptionCode::TracedEvents:
        case TOptionCode::DisasmHexPrefix:
        case TOptionCode::OleRpcAttach:
        case TOptionCode::ForceDefaultEval:
        case TOptionCode::QualifyMethods: FOptions[option.Code] = option.Value; return Ok;
        case TOptionCode::HardwareWatchpoints:
            FOptions[option.Code] = option.Value;
            FHardwareWatch = option.Value != 0;
            return Ok;
        default: return Fail(TKernelError::InvalidOption, "Invalid debug kernel option");
    }
}

void TProc::Log(TLogEvent event) {
    event.ProcessId = FPid;
    FLog.push_back(std::move(event));
}

void TProc::Later(std::function<void()> call) {
    FLater.push_back(std::move(call));
    FSession.EventsPending();
}

void TProc::WorkArrived() {
    FSession.EventsPending();
}

void TProc::Ended(std::string reason) {
    if (FGone)
        return;
    const bool told = reason != "exited" && reason != "detached" && reason != "terminated";
    const bool starting = FStart.Cancel();
    // What was asked aside and not answered hears why it never will be.
    FWorkAside.Cancel(told ? reason : "The program ended before the value was read");
    FGone = true;
    FRunning = false;
    if (FPid && EndsWithDebugger() && !FDetached)
        kill(static_cast<pid_t>(FPid), SIGKILL);
    if (told)
        Log({.Type = TLogEventType::DebugOutput, .Text = reason});
    if (FClient) {
        Guarded([&] { FClient->NtfyNewEventLogData(); });
        Guarded([&] { FClient->NtfyProcGone(); });
    }
    FLater.clear();
    // Threads, breakpoints and symbol tables hold the process; it no longer holds them, nor needs its gdb.
    FEnding.DropParts();
    // A command may still wait on gdb further up the stack; then gdb goes when that one returns. gdb's own end is
    // waited for elsewhere.
    if (FSending == 0)
        FEnding.EndLink();
    // Whoever asked for the start hears that it is over, once the process is known to have gone.
    if (starting)
        FStart.TellCancelled(told                           ? reason
                             : FHow == THowCreated::Created ? "The program was ended before it had started"
                                                            : "The program was let go before it was attached");
}

void TProc::Shutdown() {
    // Whoever asked for a start that is still under way hears that it never finishes.
    if (FStart.Cancel())
        FStart.TellCancelled(FHow == THowCreated::Created ? "The debug session ended before the program had started"
                                                          : "The debug session ended before the program was attached");
    // Whoever holds the debugger for a value asked aside hears that it never comes.
    FWorkAside.Cancel("The debug session ended before the value was read");
    // A program that is let go, at its stop if it still runs, goes with its gdb to a thread of its own, which lets it
    // go there: the session does not wait for the stop or for gdb. A program that we started and that does not stop
    // in time is ended, as gdb would end it.
    const bool awaitStop = FDetachWhenStopped && !FGone && LinkAlive();
    const bool detach = awaitStop || (!FGone && FHow == THowCreated::Attached && LinkAlive());
    FDetached = FDetached || detach || FHow == THowCreated::Attached;
    if (FPid && EndsWithDebugger() && !FGone && !FDetached)
        kill(static_cast<pid_t>(FPid), SIGKILL);
    // Whatever gdb still does, and its own end, goes on there too.
    if (FLink) {
        FLink->Disown();
        TEnding::LetGo(std::move(FLink), detach, awaitStop, EndsWithDebugger() ? FPid : 0, FRunsOn ? FPid : 0);
    }
    FGone = true;
    FRunning = false;
    FLink.reset();
    FClient = nullptr;
    FEnding.DropParts();
    FLater.clear();
}

void TProc::LetRunOn() {
    // Not ended with its gdb, as a spawned child otherwise is: let go, and relieved of the signal that held it.
    FDetached = true;
    FRunsOn = true;
    Shutdown();
    if (FPid)
        kill(static_cast<pid_t>(FPid), SIGCONT);
}

}  // namespace vorn::gdb
