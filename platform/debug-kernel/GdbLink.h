#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Process.h"
#include "base/Threads.h"
#include "debug-kernel/MiOutput.h"

namespace vorn {

/// The answer to one command: its result record, what gdb printed for it on its console, and the warnings that it
/// logged meanwhile (which may be all that it says of a refusal).
struct TReply {
    mi::TRecord Result;
    std::string Console, Log;

    bool Done() const { return Result.Class != "error"; }
    std::string Error() const { return Result.Results.Get("msg"); }
};

/// A command that may call a routine of the program, and how that call is stopped when it runs too long, so that a
/// routine that waits for what never comes (a lock that a held thread keeps) costs its thread a few seconds, not the
/// session.
struct TCallWatch {
    /// How long the command may take before its call is stopped.
    TMilliseconds After{};
    /// Stops the call; false where it cannot yet tell that the call still runs, and is asked again a moment later.
    std::function<bool()> Interrupt;
    /// Set once Interrupt has stopped the call.
    bool Interrupted = false;
    /// Set where a signal left waiting for the program may stop the call: the stop that gdb reports for it before its
    /// answer is forgotten too, as the program never left the stop that the user sees.
    bool DropStop = false;
};

/// What gdb answers for a call that stopped inside the routine it called, at a breakpoint.
constexpr std::string_view CallStoppedInside = "stopped while in a function called from GDB";

/// For the tests of a call that returns on its own between the check that it still runs and the signal that stops
/// it: while set, a watched call's signal is sent just after gdb has answered, to the thread that gdb holds again.
void SetCallStopsAfterAnswer(bool after);
bool CallStopsAfterAnswer();

/// One gdb, spoken to over its machine interface. A thread of its own reads what gdb prints: answers go to the
/// command that waits for them or, for a posted command, to its continuation, which RunAnswers runs on the thread
/// that serves the link; everything else goes to a queue. onEvents hears when either is no longer empty. Commands
/// may be sent from any thread, one at a time, and gdb answers them in the order sent. A command that gdb answered
/// as running and then fails, as it does where it cannot place a breakpoint as the program goes on, has that failure
/// queued as a result record with its token, after a log record of the warnings that came with it.
class TGdbLink {
public:
    /// Throws EVornError when gdb cannot be started.
    explicit TGdbLink(std::function<void()> onEvents);
    TGdbLink(const TGdbLink&) = delete;
    TGdbLink& operator=(const TGdbLink&) = delete;
    ~TGdbLink();

    /// What hears a posted command's answer: nothing when gdb has gone, or has not answered in time.
    using TContinuation = std::function<void(std::optional<TReply>)>;

    /// Sends one command line (without a token) and returns at once; then hears the answer from the next RunAnswers
    /// after it came, or that gdb has gone.
    void Post(std::string_view command, TContinuation then);
    /// Runs the continuations of the posted commands that gdb has answered, oldest first, on the calling thread.
    void RunAnswers();
    /// Sends one command line (without a token) and waits for its answer, serving nothing meanwhile: for the threads
    /// that start a program and for the synchronous calls of the kernel's interface. Nothing when gdb has gone, or
    /// has not answered in time, after which it is ended. A watched command has its call stopped once its time is up.
    std::optional<TReply> Command(std::string_view command, TCallWatch* watch = nullptr);
    /// The posted commands whose answers have not come yet.
    size_t PostedCount() const;
    /// Ends gdb from any thread; a command that waits for it returns at once.
    void Abort();
    /// Waits until gdb reports that the program stopped, taking the queued records up to that one; false when gdb
    /// has gone or the time is up. For the thread that lets a program go once its session has ended.
    bool AwaitStop(TMilliseconds timeout);
    /// Gives a link that was started for whoever would take it the onEvents of its owner, which hears at once of what
    /// is queued.
    void Adopt(std::function<void()> onEvents);
    /// From now on onEvents hears nothing, and the continuations of posted commands are let go of on the calling thread
    /// without being called: for a link that is handed to another thread, and outlives whoever listened.
    void Disown();
    /// The queued records, oldest first.
    std::vector<mi::TRecord> TakeEvents();
    /// Whether gdb still runs; false once it has ended or was found dead.
    bool Alive() const { return !FGone; }
    /// Why gdb is no longer there.
    std::string GoneReason() const;
    /// gdb's process id; 0 until its reader has started it.
    int Pid() const;

    /// How long a command may take; evaluations that call into the program may be slow.
    static constexpr TMilliseconds AnswerTimeout{60000};

private:
    /// Starts gdb, on the reader's thread, and sends what was sent meanwhile; false, the link gone, where it cannot.
    bool Spawn(const std::string& gdb, const TProcessOptions& options);
    void ReadLoop(TWorkerThread& thread);
    /// Writes a line to gdb, or keeps it until gdb has started.
    void Write(std::string line);
    /// Ends gdb, or has it end as soon as it has started.
    void Kill();
    /// Parses the whole lines read and hands them on together, telling onEvents once.
    void DispatchBlock();
    /// Hands one record on; true where onEvents is to be told. Called with FLock held.
    bool Dispatch(mi::TRecord record);
    /// Whether a record that went into a queue, empty before where wasEmpty, is to be told now; one that says the
    /// program runs is held. Called with FLock held.
    bool Tell(bool wasEmpty, bool running);
    /// Tells what was held, once nothing followed it in time, or once it has been held for long.
    void TellHeld();
    std::chrono::steady_clock::time_point HeldSince() const;
    /// Whether console output that nobody asked for is held, and nothing has come after it.
    bool Streaming() const;
    void MarkGone(std::string reason);
    /// Tells onEvents, outside the lock.
    void Announce();
    /// Forgets the stop that a call stopped by its watch reported, or, with anyReason, the stop inside the called
    /// routine that its caller gives up; called with FLock held.
    void DropCallStop(bool anyReason = false);
    /// Ends gdb when a posted command has waited too long for its answer.
    void CheckPostedDeadlines();

    struct TPosted {
        TContinuation Then;
        std::chrono::steady_clock::time_point Deadline;
    };

    std::function<void()> FOnEvents;
    /// Guards FChild, FUnsent and FAborted: gdb is started on the reader's thread, and is written to from any.
    mutable std::mutex FWriteLock;
    std::unique_ptr<TChildProcess> FChild;
    /// The lines sent before gdb had started.
    std::vector<std::string> FUnsent;
    bool FAborted = false;
    std::recursive_mutex FSendLock;
    mutable std::mutex FLock;
    std::condition_variable FAnswered;
    std::map<uint64_t, TReply> FAnswers;
    std::map<uint64_t, TPosted> FPosted;
    /// Posted commands that have their answers, for RunAnswers.
    std::deque<std::function<void()>> FArrived;
    std::deque<mi::TRecord> FEvents;
    std::string FConsole, FLog;
    std::string FPartial;
    std::string FGoneReason;
    uint64_t FNextToken = 1;
    /// The token of the innermost command that waits; its console output is collected.
    uint64_t FWaiting = 0;
    /// Set while what the queues hold has not been told, as it says that the program runs, or is console output that
    /// nobody asked for.
    bool FHeld = false;
    /// When what is held was first held.
    std::chrono::steady_clock::time_point FHeldSince;
    /// The command that gdb last answered with "running", while nothing but its warnings has come since: gdb may still
    /// fail it, as where it cannot place a breakpoint as the program goes on, and that second answer is an event.
    uint64_t FRanToken = 0;
    /// The warnings that gdb logged since, which go with that failure, or to the queue once the run goes on.
    std::string FRanLog;
    /// Forgets the run that gdb may still fail, queueing its warnings; called with FLock held.
    void RanOn();
    std::atomic<bool> FGone = false;
    std::unique_ptr<TWorkerThread> FReader;
};

/// The gdb program to run: $LINTERA_GDB when set, else gdb from PATH; empty when there is none.
std::string GdbProgram();

/// What every gdb is told before it reads anything, each with -iex.
const TStrings& GdbStartupCommands();

/// The environment that gdb runs with, and hands on to the programs that it starts: the IDE's own, with the system's
/// shell in place of the user's choice of one.
TStrings GdbEnvironment();

}  // namespace vorn
