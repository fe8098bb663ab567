#include "debug-kernel/GdbLink.h"

#include <algorithm>
#include <csignal>

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "debug-interface/KernelHolder.h"
#include "debug-interface/Results.h"

namespace vorn {
namespace {

std::atomic<bool> CallStopsLate{false};

}  // namespace

const TStrings& GdbStartupCommands() {
    // No start-up files, nothing loaded on its own, nothing fetched from the network, nothing asked of a user, and no
    // core file of its own should it fail.
    static const TStrings commands = {
        "set auto-load off",
        "set debuginfod enabled off",
        "set confirm off",
        "set pagination off",
        "set width 0",
        "set height 0",
        "maint set internal-error corefile no",
        "maint set internal-warning corefile no",
    };
    return commands;
}

std::string GdbProgram() {
    const std::string configured = GetEnvironmentVariable("LINTERA_GDB");
    return FindProgram(configured.empty() ? "gdb" : configured);
}

TStrings GdbEnvironment() {
    // The shell that starts a program: the system's own, never the user's choice of one.
    TStrings environment = EnvironmentBlock();
    std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("SHELL="); });
    environment.push_back("SHELL=/bin/sh");
    return environment;
}

TGdbLink::TGdbLink(std::function<void()> onEvents) : FOnEvents(std::move(onEvents)) {
    const std::string gdb = GdbProgram();
    if (gdb.empty())
        throw EVornError("The debugger program gdb is not installed, or is not on the search path");
    TProcessOptions options;
    options.Arguments = {gdb, "-nx", "-q", "--interpreter=mi3"};
    for (const auto& command : GdbStartupCommands()) {
        options.Arguments.push_back("-iex");
        options.Arguments.push_back(command);
    }
    // The index of a library's debug information, which gdb otherwise makes again in every session and waits for
    // before it can look up a name, as the breakpoints of a start do, is kept between sessions, by the library's
    // build: a program of the C library and Qt reaches its window some 0.1 s sooner.
    for (const std::string& command : {"set index-cache directory " + JoinPath(CacheDirectory(), "Olvanta/gdb-index"),
                                       std::string("set index-cache enabled on")}) {
        options.Arguments.push_back("-iex");
        options.Arguments.push_back(command);
    }
    options.PipeInput = true;
    // A crash of gdb or of the program leaves no core file in the IDE's folder.
    options.CoreDumps = false;
    options.Environment = GdbEnvironment();
    // gdb is started by the thread that reads it, which lives as long as the link, so that gdb ends with it: the
    // caller, the IDE's own thread mostly, does not wait for the system to start it.
    FReader =
        std::make_unique<TWorkerThread>("gdb reader", [this, gdb, options = std::move(options)](TWorkerThread& thread) {
            if (Spawn(gdb, options))
                ReadLoop(thread);
        });
}

TGdbLink::~TGdbLink() {
    std::unique_lock write(FWriteLock);
    // A gdb that was killed or has gone ends at once; one asked to exit takes its time, which only a thread that
    // lets links go waits for (TEnding::LetGo).
    const bool killed = std::exchange(FAborted, true);
    if (FChild) {
        if (!killed && !FGone && IsMainThread())
            CountMainThreadWait();
        if (!FGone)
            try {
                FChild->Write("-gdb-exit\n");
            } catch (...) {
            }
        write.unlock();
        if (!FChild->Wait(TMilliseconds(500)))
            FChild->Kill();
    } else {
        write.unlock();
    }
    FReader.reset();
    FChild.reset();
}

bool TGdbLink::Spawn(const std::string& gdb, const TProcessOptions& options) {
    bool aborted = false;
    {
        std::lock_guard write(FWriteLock);
        aborted = FAborted;
    }
    std::unique_ptr<TChildProcess> child;
    std::string failure = "gdb ended";
    if (!aborted)
        try {
            child = std::make_unique<TChildProcess>(options);
        } catch (const Exception& error) {
            failure = Format("The debugger program %s could not be started: %s", gdb, error.Message());
        }
    if (!child) {
        MarkGone(std::move(failure));
        std::lock_guard write(FWriteLock);
        FUnsent.clear();
        return false;
    }
    // What was sent meanwhile goes first, in order; a link ended meanwhile ends its gdb at once.
    std::unique_lock write(FWriteLock);
    FChild = std::move(child);
    if (FAborted) {
        FChild->Kill();
        return true;
    }
    try {
        for (const auto& line : std::exchange(FUnsent, {}))
            FChild->Write(line);
    } catch (const Exception& error) {
        write.unlock();
        MarkGone(error.Message());
    }
    return true;
}

void TGdbLink::Write(std::string line) {
    std::unique_lock write(FWriteLock);
    if (!FChild) {
        FUnsent.push_back(std::move(line));
        return;
    }
    try {
        FChild->Write(line);
    } catch (const Exception& error) {
        write.unlock();
        MarkGone(error.Message());
    }
}

void TGdbLink::Kill() {
    std::lock_guard write(FWriteLock);
    FAborted = true;
    if (FChild)
        FChild->Kill();
}

int TGdbLink::Pid() const {
    std::lock_guard write(FWriteLock);
    return FChild ? FChild->Id() : 0;
}

bool TGdbLink::Tell(bool wasEmpty, bool running) {
    // That the program runs is told with what comes next, mostly the stop of a step a moment later, so that a step
    // wakes whoever serves the link once, not three times; a run that goes on is told once the hold is over.
    if (running) {
        if (!std::exchange(FHeld, true))
            FHeldSince = std::chrono::steady_clock::now();
        return false;
    }
    return std::exchange(FHeld, false) || wasEmpty;
}

void TGdbLink::TellHeld() {
    {
        std::lock_guard lock(FLock);
        if (!std::exchange(FHeld, false) || (FArrived.empty() && FEvents.empty()))
            return;
    }
    Announce();
}

std::chrono::steady_clock::time_point TGdbLink::HeldSince() const {
    std::lock_guard lock(FLock);
    return FHeldSince;
}

bool TGdbLink::Streaming() const {
    std::lock_guard lock(FLock);
    return FHeld && !FEvents.empty() && FEvents.back().Kind == mi::TRecordKind::Console;
}

void TGdbLink::ReadLoop(TWorkerThread& thread) {
    // How long the answer that the program runs, or console output that nobody asked for, may wait for what
    // follows it; and how long it may be held while more follows all along, as output that never pauses does.
    constexpr TMilliseconds HoldRunning{5}, HoldLongest{10};
    // A read takes up to this much; gdb writes a line at a time, and a long listing came a line to a read, a lock
    // and a record to each, unless the reader let its lines gather for a moment.
    constexpr size_t BlockSize = size_t(1) << 16;
    constexpr TMilliseconds GatherStreamed{1};
    while (!thread.Terminated()) {
        CheckPostedDeadlines();
        bool held = false;
        {
            std::lock_guard lock(FLock);
            held = FHeld;
        }
        auto chunk = FChild->Read(held ? HoldRunning : TMilliseconds(200));
        if (chunk && chunk->empty() && held)
            TellHeld();
        const bool readSome = chunk && !chunk->empty();
        if (readSome)
            FPartial += *chunk;
        DispatchBlock();
        if (held && readSome && std::chrono::steady_clock::now() - HeldSince() >= HoldLongest)
            TellHeld();
        // While output that nobody asked for streams in, gdb's lines gather in the pipe for a moment, which holds a
        // good deal more than they fill meanwhile, and are read as one block, not a line to each read.
        if (readSome && chunk->size() < BlockSize && Streaming() && !thread.Sleep(GatherStreamed))
            break;
        if (!chunk) {
            const auto code = FChild->Wait(TMilliseconds(1000));
            MarkGone(code ? Format("gdb ended with exit code %d", *code) : std::string("gdb ended"));
            return;
        }
    }
}

void TGdbLink::DispatchBlock() {
    // The lines are read where they stand, and what they took is dropped once: a block holds many. They are parsed
    // before the lock is taken, and told together, so that whoever serves the link takes them as one batch.
    std::vector<mi::TRecord> records;
    size_t start = 0, end;
    while ((end = FPartial.find('\n', start)) != std::string::npos) {
        records.push_back(mi::ParseRecord(std::string_view(FPartial).substr(start, end - start)));
        start = end + 1;
    }
    FPartial.erase(0, start);
    if (records.empty())
        return;
    bool announce = false;
    {
        std::lock_guard lock(FLock);
        for (auto& record : records)
            announce = Dispatch(std::move(record)) || announce;
    }
    if (announce)
        Announce();
}

bool TGdbLink::Dispatch(mi::TRecord record) {
    bool announce = false;
    switch (record.Kind) {
        case mi::TRecordKind::Prompt: return false;
        case mi::TRecordKind::Result:
            if (record.Token && record.Token == FRanToken && record.Class != "running" &&
                !FPosted.contains(record.Token) && !FAnswers.contains(record.Token)) {
                // The run that gdb took and then failed: the program stands where it stood.
                FRanToken = 0;
                mi::TRecord warnings;
                warnings.Kind = mi::TRecordKind::Log;
                warnings.Class = std::exchange(FRanLog, {}) + std::exchange(FLog, {});
                announce = Tell(FEvents.empty(), false);
                FEvents.push_back(std::move(warnings));
                FEvents.push_back(std::move(record));
                FAnswered.notify_all();
                return announce;
            }
            RanOn();
            if (record.Token && record.Class == "running")
                FRanToken = record.Token;
            if (record.Token) {
                TReply reply{std::move(record), std::exchange(FConsole, {}), std::exchange(FLog, {})};
                if (auto posted = FPosted.extract(reply.Result.Token)) {
                    // Each queue is told as it fills, whatever the other holds: whoever serves the link may
                    // have run the answers already and be about to take the records alone.
                    announce = Tell(FArrived.empty(), reply.Result.Class == "running");
                    FArrived.push_back([then = std::move(posted.mapped().Then), reply = std::move(reply)]() mutable {
                        then(std::move(reply));
                    });
                    FAnswered.notify_all();
                    return announce;
                }
                FAnswers[reply.Result.Token] = std::move(reply);
                FAnswered.notify_all();
            }
            return false;
        case mi::TRecordKind::Console:
        case mi::TRecordKind::Log:
            // What gdb prints for a command belongs to it.
            if (FRanToken && record.Kind == mi::TRecordKind::Log) {
                FRanLog += record.Class;
                return false;
            }
            if (FWaiting || !FPosted.empty()) {
                (record.Kind == mi::TRecordKind::Console ? FConsole : FLog) += record.Class;
                return false;
            }
            // A run of console lines that nobody asked for is one record, however many lines gdb wrote, and is
            // held as the answer that the program runs is: whoever serves the link takes it in a few pieces, not
            // a line at a time.
            if (record.Kind == mi::TRecordKind::Console) {
                // Anything else that gdb reports means that the run went on, this as below.
                RanOn();
                if (!FEvents.empty() && FEvents.back().Kind == mi::TRecordKind::Console)
                    FEvents.back().Class += record.Class;
                else
                    FEvents.push_back(std::move(record));
                return Tell(false, true);
            }
            break;
        case mi::TRecordKind::Other:
            if (record.Class.empty())
                return false;
            break;
        default: break;
    }
    const bool wasEmpty = FEvents.empty();
    // Anything else that gdb reports means that the run went on.
    if (record.Kind != mi::TRecordKind::Result && !(record.Kind == mi::TRecordKind::Exec && record.Class == "running"))
        RanOn();
    if (record.Kind != mi::TRecordKind::Result) {
        announce = Tell(wasEmpty, record.Kind == mi::TRecordKind::Exec && record.Class == "running");
        FEvents.push_back(std::move(record));
    }
    FAnswered.notify_all();
    return announce;
}

void TGdbLink::RanOn() {
    FRanToken = 0;
    if (FRanLog.empty())
        return;
    mi::TRecord warnings;
    warnings.Kind = mi::TRecordKind::Log;
    warnings.Class = std::exchange(FRanLog, {});
    FEvents.push_back(std::move(warnings));
}

void TGdbLink::MarkGone(std::string reason) {
    {
        std::lock_guard lock(FLock);
        if (FGone)
            return;
        FGoneReason = std::move(reason);
        FGone = true;
        for (auto& [token, posted] : std::exchange(FPosted, {}))
            FArrived.push_back([then = std::move(posted.Then)] { then(std::nullopt); });
        mi::TRecord gone;
        gone.Kind = mi::TRecordKind::Other;
        gone.Class = "gdb-gone";
        FEvents.push_back(std::move(gone));
        FAnswered.notify_all();
    }
    Announce();
}

void TGdbLink::Announce() {
    std::function<void()> onEvents;
    {
        std::lock_guard lock(FLock);
        onEvents = FOnEvents;
    }
    if (onEvents)
        onEvents();
}

void TGdbLink::Adopt(std::function<void()> onEvents) {
    bool pending = false;
    {
        std::lock_guard lock(FLock);
        FOnEvents = std::move(onEvents);
        pending = !FEvents.empty() || !FArrived.empty();
    }
    if (pending)
        Announce();
}

void TGdbLink::Disown() {
    std::map<uint64_t, TPosted> posted;
    std::deque<std::function<void()>> arrived;
    std::function<void()> onEvents;
    {
        std::lock_guard lock(FLock);
        onEvents = std::exchange(FOnEvents, nullptr);
        posted = std::exchange(FPosted, {});
        arrived = std::exchange(FArrived, {});
    }
    // What they hold goes here, on the thread that owned them, unheard.
}

void TGdbLink::Abort() {
    Kill();
}

std::string TGdbLink::GoneReason() const {
    std::lock_guard lock(FLock);
    return FGoneReason;
}

void TGdbLink::Post(std::string_view command, TContinuation then) {
    std::lock_guard send(FSendLock);
    uint64_t token = 0;
    {
        std::lock_guard lock(FLock);
        if (!FGone) {
            token = FNextToken++;
            FPosted.emplace(token, TPosted{std::move(then), std::chrono::steady_clock::now() + AnswerTimeout});
        } else
            FArrived.push_back([then = std::move(then)] { then(std::nullopt); });
    }
    if (!token) {
        Announce();
        return;
    }
    Write(Format("%d%s\n", token, command));
}

void TGdbLink::RunAnswers() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(FLock);
            if (FArrived.empty())
                return;
            next = std::move(FArrived.front());
            FArrived.pop_front();
        }
        next();
    }
}

size_t TGdbLink::PostedCount() const {
    std::lock_guard lock(FLock);
    return FPosted.size();
}

void TGdbLink::CheckPostedDeadlines() {
    {
        std::lock_guard lock(FLock);
        const auto now = std::chrono::steady_clock::now();
        if (std::ranges::none_of(FPosted, [now](const auto& posted) { return posted.second.Deadline < now; }))
            return;
    }
    Kill();
    MarkGone("gdb did not answer in time");
}

std::optional<TReply> TGdbLink::Command(std::string_view command, TCallWatch* watch) {
    std::lock_guard send(FSendLock);
    if (FGone)
        return std::nullopt;
    if (IsMainThread())
        CountMainThreadWait();
    uint64_t token, outer;
    {
        std::lock_guard lock(FLock);
        token = FNextToken++;
        outer = std::exchange(FWaiting, token);
    }
    Write(Format("%d%s\n", token, command));
    const auto sent = std::chrono::steady_clock::now();
    // A watched call may run longer than gdb is given to answer; once it is stopped, gdb answers as soon as ever.
    const auto deadline = sent + (watch ? watch->After : TMilliseconds{}) + AnswerTimeout;
    const auto answered = [&] { return FGone || FAnswers.contains(token); };
    std::unique_lock lock(FLock);
    if (watch && CallStopsAfterAnswer()) {
        if (FAnswered.wait_until(lock, deadline, answered) && !FGone && FAnswers.at(token).Done()) {
            lock.unlock();
            watch->Interrupted = watch->Interrupt();
            lock.lock();
        }
    } else if (watch) {
        // Asked again a moment later where the call could not be told to be still running.
        constexpr TMilliseconds Retry{50};
        for (auto due = sent + watch->After; !watch->Interrupted && due < deadline; due += Retry) {
            if (FAnswered.wait_until(lock, due, answered))
                break;
            lock.unlock();
            watch->Interrupted = watch->Interrupt();
            lock.lock();
        }
    }
    if (!FAnswered.wait_until(lock, deadline, answered)) {
        lock.unlock();
        Kill();
        MarkGone("gdb did not answer in time");
        lock.lock();
    }
    FWaiting = outer;
    if (watch) {
        // A call stopped inside the routine it called, at a breakpoint as where the program raises an exception, is
        // given up by the caller: gdb's report of that stop, read before its answer, is no stop of the program's.
        const auto answer = FAnswers.find(token);
        const bool stoppedInside = answer != FAnswers.end() && !answer->second.Done() &&
                                   answer->second.Error().find(CallStoppedInside) != std::string::npos;
        if (watch->Interrupted || watch->DropStop || stoppedInside)
            DropCallStop(stoppedInside);
    }
    auto found = FAnswers.find(token);
    if (found == FAnswers.end())
        return std::nullopt;
    TReply reply = std::move(found->second);
    FAnswers.erase(found);
    return reply;
}

void SetCallStopsAfterAnswer(bool after) {
    CallStopsLate = after;
}

bool CallStopsAfterAnswer() {
    return CallStopsLate;
}

void TGdbLink::DropCallStop(bool anyReason) {
    // gdb reports the signal that stopped the call as a stop of the program, before it answers that it put the
    // thread back: the program never left the stop that the user sees.
    const auto stop = std::find_if(FEvents.rbegin(), FEvents.rend(), [anyReason](const mi::TRecord& record) {
        return record.Kind == mi::TRecordKind::Exec && record.Class == "stopped" &&
               (anyReason || record.Results.Get("reason") == "signal-received");
    });
    if (stop != FEvents.rend())
        FEvents.erase(std::next(stop).base());
}

bool TGdbLink::AwaitStop(TMilliseconds timeout) {
    if (IsMainThread())
        CountMainThreadWait();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(FLock);
    for (;;) {
        while (!FEvents.empty()) {
            const mi::TRecord record = std::move(FEvents.front());
            FEvents.pop_front();
            if (record.Kind == mi::TRecordKind::Exec && record.Class == "stopped")
                return true;
        }
        if (FGone || !FAnswered.wait_until(lock, deadline, [this] { return FGone || !FEvents.empty(); }))
            return false;
    }
}

std::vector<mi::TRecord> TGdbLink::TakeEvents() {
    std::lock_guard lock(FLock);
    std::vector<mi::TRecord> events(std::make_move_iterator(FEvents.begin()), std::make_move_iterator(FEvents.end()));
    FEvents.clear();
    return events;
}

}  // namespace vorn
