#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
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
/// Sets how other threads tell the event loop to call ProcessPostedCalls.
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

/// A named thread that is asked to stop, and waited for, when it is destroyed: declare it after what it uses.
/// What its body throws is reported.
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
    std::thread FThread;
};

}  // namespace tessel
