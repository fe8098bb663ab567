#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/Object.h"

inline namespace tessel {

using TMilliseconds = std::chrono::milliseconds;
inline constexpr TMilliseconds Forever = TMilliseconds::max();

bool IsMainThread();
void NameCurrentThread(std::string_view name);

/// Runs the call on the main thread later, from its event loop, in the order of posting. It is dropped if the receiver
/// has died by then; a null receiver never dies. What it throws is reported.
void Post(const TObject* receiver, std::function<void()> call);
/// Runs the call on the main thread and waits for it. What it throws is thrown here.
void Synchronize(const std::function<void()>& call);

/// For the main thread's event loop: runs the waiting Synchronize calls, then the calls posted so far.
void ProcessPostedCalls();
/// As ProcessPostedCalls, but stops once a call ends after the time given, so that the loop serves input, timers and
/// paints between calls that were posted one after the other by work done in slices; answers whether any of the calls
/// posted so far were left, for which the loop is woken again.
bool ProcessPostedCallsFor(TMilliseconds time);
/// How long the event loop runs posted calls in one go before it serves what else waits: work done in slices posts
/// one call for each, and several of them at once would hold the window for as long as all of them together.
inline constexpr TMilliseconds PostedCallsSlice{10};
/// Runs the waiting Synchronize calls only. For a main thread that waits for something in slices.
void CheckSynchronize();
/// Sets how other threads tell the event loop to call ProcessPostedCalls. It never waits for a thread that is waking
/// the loop: a waker replaced may still be running there as this returns, and runs to its end, so what it reaches must
/// outlive it. Wakers may run on several threads at once.
void SetMainThreadWaker(std::function<void()> wake);

/// A flag that threads can wait for. A wait on the main thread keeps serving Synchronize, but not posted calls.
class TSignal {
public:
    void Set();
    void Reset() { FSet = false; }
    bool IsSet() const { return FSet; }
    /// False when the time ran out.
    bool Wait(TMilliseconds timeout = Forever) const;

private:
    std::atomic<bool> FSet = false;
};

/// A recursive mutex whose waits on the main thread keep serving Synchronize: for a lock that a worker holds while it
/// calls the main thread. Use std::mutex for all others.
/// Waiters get it in the order they came, and before a thread that lets go of it can take it back, so a worker that
/// takes it again and again keeps nobody out for longer than one of its turns. A call that a waiter serves meanwhile
/// may take it in the waiter's place.
class TServingMutex {
public:
    void lock() { try_lock_for(Forever); }
    bool try_lock() { return try_lock_for(TMilliseconds(0)); }
    bool try_lock_for(TMilliseconds timeout);
    void unlock();
    bool HeldByThisThread() const { return FOwner == std::this_thread::get_id(); }

private:
    struct TWaiter {
        uint64_t Ticket;
        std::thread::id Thread;
    };

    bool TakeIfFirst(uint64_t ticket);

    std::atomic<std::thread::id> FOwner;
    int FDepth = 0;
    /// Those who wait, in order. Guarded by the main thread's queue.
    std::deque<TWaiter> FWaiters;
    uint64_t FNextTicket = 0;
};

/// Whether threads that the main thread started are still being made on its behalf: what counts the threads made
/// looks once none is.
bool ThreadsBeingMade();

/// A named thread that is asked to stop, and waited for, when it is destroyed: declare it after what it uses.
/// What its body throws is reported. One that the main thread starts is made by another thread, as for TKeptWorkers.
class TWorkerThread {
public:
    TWorkerThread(std::string name, std::function<void(TWorkerThread&)> body);
    ~TWorkerThread();

    /// Only asks: the body has to look at Terminated.
    void Terminate() { FTerminated.Set(); }
    bool Terminated() const { return FTerminated.IsSet(); }
    /// For the body: pauses, and answers false at once when asked to stop.
    bool Sleep(TMilliseconds time) const { return !FTerminated.Wait(time); }

    bool Finished() const { return FFinished.IsSet(); }
    /// The worker whose body runs on this thread; null on any other thread.
    static const TWorkerThread* Current();
    bool WaitFor(TMilliseconds timeout = Forever) const { return FFinished.Wait(timeout); }

private:
    TSignal FTerminated;
    TSignal FFinished;
    /// Set once FThread holds the thread.
    TSignal FMade;
    std::thread FThread;
};

/// A piece of work handed to TKeptWorkers, as its body sees it and as whoever handed it over holds it: asked to stop,
/// and waited for, when it is destroyed, as a TWorkerThread is.
class TKeptJob {
public:
    TKeptJob() = default;
    TKeptJob(const TKeptJob&) = delete;
    TKeptJob& operator=(const TKeptJob&) = delete;
    ~TKeptJob();

    /// Only asks: the body has to look at Terminated.
    void Terminate() { FTerminated.Set(); }
    bool Terminated() const { return FTerminated.IsSet(); }
    /// For the body: pauses, and answers false at once when asked to stop.
    bool Sleep(TMilliseconds time) const { return !FTerminated.Wait(time); }

    bool Finished() const { return FFinished.IsSet(); }
    bool WaitFor(TMilliseconds timeout = Forever) const { return FFinished.Wait(timeout); }

private:
    friend class TKeptWorkers;
    TSignal FTerminated;
    TSignal FFinished;
};

/// Threads kept for work that comes again and again, so that handing a piece over makes no thread: a piece goes to a
/// thread that waits for work, or to a new one when every thread has a piece, and a thread whose piece is done waits
/// for the next. No piece waits behind another. Destroyed, it asks the pieces that run to stop and waits for its
/// threads: declare it before the objects whose pieces it runs. What a body throws is reported. The main thread never
/// makes a thread here: another one makes the new thread for a piece that it hands over.
class TKeptWorkers {
public:
    explicit TKeptWorkers(std::string name);
    TKeptWorkers(const TKeptWorkers&) = delete;
    TKeptWorkers& operator=(const TKeptWorkers&) = delete;
    ~TKeptWorkers();

    /// Runs the body on a kept thread, named for the piece while it runs it.
    std::unique_ptr<TKeptJob> Run(std::string name, std::function<void(const TKeptJob&)> body);
    /// The threads made so far, idle or not.
    size_t ThreadCount() const;

private:
    struct TPiece {
        std::string Name;
        std::function<void(const TKeptJob&)> Body;
        TKeptJob* Job = nullptr;
    };
    struct TWorker {
        std::thread Thread;
        /// The job that the worker runs; null while it waits.
        TKeptJob* Running = nullptr;
        /// Whether its thread is made: one that the main thread asks for is made by another thread.
        bool Made = false;
    };

    void Serve(TWorker& worker, TPiece piece);

    std::string FName;
    mutable std::mutex FMutex;
    std::condition_variable FArrived, FMade;
    /// Pieces handed to a waiting worker that it has not taken yet.
    std::deque<TPiece> FPieces;
    /// The workers that wait and have no piece promised to them: those waiting less the pieces waiting.
    size_t FIdle = 0;
    bool FEnding = false;
    /// Never moved: each worker's thread refers to its own.
    std::deque<TWorker> FWorkers;
};

/// The threads kept for the process's short pieces of work that come once or now and then (what the start reads
/// and maps ahead, the pages and folders it sweeps, a question asked aside): a piece goes to a thread that waits,
/// so that a thread is made only where pieces run at once, and a start that hands over a dozen of them one after
/// the other makes two or three. Never destroyed: its threads wait for work until the process ends.
TKeptWorkers& SharedWorkers();

}  // namespace tessel
