#include "base/Threads.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "base/Errors.h"
#include "base/Scope.h"

inline namespace tessel {
namespace {

struct TSynchronizedCall {
    const std::function<void()>& Call;
    std::exception_ptr Error;
    bool Done = false;
};

struct TPostedCall {
    uint64_t Number;
    std::optional<TWeak<const TObject>> Receiver;
    std::function<void()> Call;
};

/// All waiting shares one condition, which is how the main thread can wait for a signal and for calls at once.
struct TMainThreadQueue {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<TSynchronizedCall*> Synchronized;
    std::deque<TPostedCall> Posted;
    uint64_t PostCount = 0;
    /// Shared with the threads that are running it: one that is replaced goes on to its end on them.
    std::shared_ptr<const std::function<void()>> Wake;
    bool WakePending = false;
};

using TLock = std::unique_lock<std::mutex>;

TMainThreadQueue& Queue() {
    static auto& queue = *new TMainThreadQueue;  // Never destroyed: a worker may post while the process ends.
    return queue;
}

/// Telling the event loop takes Qt's locks, an allocation and a system call, so it is done once the queue's mutex is
/// let go: a thread that the machine preempted there would hold every thread that posts or waits meanwhile, the main
/// thread among them. So the waker is taken under the mutex, shared, and run without it. Null where the loop is not to
/// be woken.
using TWaker = std::shared_ptr<const std::function<void()>>;

/// Under the queue's mutex: the waker to run once it is let go, if the event loop is to be woken.
[[nodiscard]] TWaker WakeDue(const TLock&) {
    if (!Queue().Wake || std::exchange(Queue().WakePending, true))
        return nullptr;
    return Queue().Wake;
}

/// Without the queue's mutex, with what WakeDue gave. No thread waits here for another one's waking, the main thread
/// least of all.
void WakeEventLoop(const TWaker& wake) {
    if (wake)
        (*wake)();
}

bool ServeOneCall(TLock& lock) {
    auto& queue = Queue();
    if (queue.Synchronized.empty() || !IsMainThread())
        return false;
    TSynchronizedCall* request = queue.Synchronized.front();
    queue.Synchronized.pop_front();
    lock.unlock();
    try {
        request->Call();
    } catch (...) {
        request->Error = std::current_exception();
    }
    lock.lock();
    request->Done = true;
    queue.Changed.notify_all();
    return true;
}

/// The condition is tested under the queue's mutex.
bool WaitServing(TMilliseconds timeout, const auto& condition) {
    using TClock = std::chrono::steady_clock;
    const auto deadline = timeout == Forever ? TClock::time_point::max() : TClock::now() + timeout;
    TLock lock(Queue().Mutex);
    while (!condition()) {
        if (TClock::now() >= deadline)
            return false;
        if (!ServeOneCall(lock))
            Queue().Changed.wait_until(lock, deadline);
    }
    return true;
}

}  // namespace

bool IsMainThread() {
    thread_local const bool isMain = gettid() == getpid();
    return isMain;
}

void NameCurrentThread(std::string_view name) {
    constexpr size_t SystemLimit = 15;
    pthread_setname_np(pthread_self(), std::string(name.substr(0, SystemLimit)).c_str());
}

void Post(const TObject* receiver, std::function<void()> call) {
    TPostedCall posted{0, std::nullopt, std::move(call)};
    if (receiver)
        posted.Receiver = receiver;
    TLock lock(Queue().Mutex);
    posted.Number = ++Queue().PostCount;
    Queue().Posted.push_back(std::move(posted));
    const TWaker wake = WakeDue(lock);
    lock.unlock();
    WakeEventLoop(wake);
}

void Synchronize(const std::function<void()>& call) {
    if (IsMainThread())
        return call();
    TSynchronizedCall request{call};
    TLock lock(Queue().Mutex);
    Queue().Synchronized.push_back(&request);
    Queue().Changed.notify_all();
    if (const TWaker wake = WakeDue(lock)) {
        lock.unlock();
        WakeEventLoop(wake);
        lock.lock();
    }
    Queue().Changed.wait(lock, [&] { return request.Done; });
    if (request.Error)
        std::rethrow_exception(request.Error);
}

void CheckSynchronize() {
    TLock lock(Queue().Mutex);
    for (size_t waiting = Queue().Synchronized.size(); waiting > 0; --waiting)
        ServeOneCall(lock);
}

void ProcessPostedCalls() {
    ProcessPostedCallsFor(Forever);
}

bool ProcessPostedCallsFor(TMilliseconds time) {
    using TClock = std::chrono::steady_clock;
    const auto until = time == Forever ? TClock::time_point::max() : TClock::now() + time;
    auto& queue = Queue();
    TLock lock(queue.Mutex);
    queue.WakePending = false;
    const uint64_t last = queue.PostCount;
    lock.unlock();
    CheckSynchronize();

    for (bool ran = false; (lock.lock(), !queue.Posted.empty() && queue.Posted.front().Number <= last); ran = true) {
        if (ran && TClock::now() >= until) {
            // The rest in the loop's next turn.
            const TWaker wake = WakeDue(lock);
            lock.unlock();
            WakeEventLoop(wake);
            return true;
        }
        const TPostedCall posted = std::move(queue.Posted.front());
        queue.Posted.pop_front();
        // The call may open a dialog, whose event loop must then run the rest.
        const TWaker wake = queue.Posted.empty() ? nullptr : WakeDue(lock);
        lock.unlock();
        WakeEventLoop(wake);
        if (!posted.Receiver || *posted.Receiver)
            Guarded(posted.Call);
    }
    return false;
}

void SetMainThreadWaker(std::function<void()> wake) {
    TLock lock(Queue().Mutex);
    Queue().Wake = wake ? std::make_shared<const std::function<void()>>(std::move(wake)) : nullptr;
    Queue().WakePending = false;
    const TWaker due = WakeDue(lock);
    lock.unlock();
    WakeEventLoop(due);
}

namespace {

/// Where other threads than the main one wait for signals: a worker that sleeps or waits for its job never takes the
/// queue's mutex, which the main thread posts and serves under, so that one the machine preempts there cannot hold the
/// main thread. The signals are spread over a few locks, so that setting one wakes few of the threads that wait for
/// others; being the process's own, they outlive any signal that a waiter destroys once it sees it set.
struct TSignalWaits {
    std::mutex Mutex;
    std::condition_variable Changed;
};

TSignalWaits& SignalWaitsOf(const TSignal* signal) {
    static constexpr size_t Count = 16;
    static auto& waits = *new std::array<TSignalWaits, Count>;  // Never destroyed, as the queue.
    return waits[std::hash<const void*>{}(signal) / alignof(std::max_align_t) % Count];
}

/// The main thread's waits for a signal, any signal: only then does setting one wake it through the queue.
std::atomic<int> MainThreadSignalWaits = 0;

}  // namespace

void TSignal::Set() {
    TSignalWaits& waits = SignalWaitsOf(this);
    {
        const TLock lock(waits.Mutex);
        FSet = true;
    }
    waits.Changed.notify_all();
    // The main thread counts its wait before it looks at the flag, and the flag is set here before the count is read:
    // either it sees the flag, or it is woken. It looks under the queue's lock, which is taken here once the flag is
    // set, so that it cannot be between its look and its wait; it is woken after the lock is let go, so that it does
    // not wake only to find the lock still taken.
    if (MainThreadSignalWaits > 0) {
        {
            const TLock lock(Queue().Mutex);
        }
        Queue().Changed.notify_all();
    }
}

bool TSignal::Wait(TMilliseconds timeout) const {
    if (IsMainThread()) {
        ++MainThreadSignalWaits;
        const TFinally counted([] { --MainThreadSignalWaits; });
        return WaitServing(timeout, [this] { return IsSet(); });
    }
    TSignalWaits& waits = SignalWaitsOf(this);
    TLock lock(waits.Mutex);
    const auto set = [this] { return IsSet(); };
    if (timeout == Forever) {
        waits.Changed.wait(lock, set);
        return true;
    }
    return waits.Changed.wait_for(lock, timeout, set);
}

/// Under the queue's mutex. The first waiter gets a free lock, or a call that the first waiter's thread serves while it
/// waits: that call must not wait behind the wait it interrupts.
bool TServingMutex::TakeIfFirst(uint64_t ticket) {
    if (FDepth > 0 || FWaiters.front().Thread != std::this_thread::get_id())
        return false;
    std::erase_if(FWaiters, [ticket](const TWaiter& waiter) { return waiter.Ticket == ticket; });
    FOwner = std::this_thread::get_id();
    FDepth = 1;
    return true;
}

bool TServingMutex::try_lock_for(TMilliseconds timeout) {
    uint64_t ticket = 0;
    {
        const TLock lock(Queue().Mutex);
        if (HeldByThisThread() || (FDepth == 0 && FWaiters.empty())) {
            FOwner = std::this_thread::get_id();
            ++FDepth;
            return true;
        }
        if (timeout <= TMilliseconds::zero())
            return false;
        ticket = FNextTicket++;
        FWaiters.push_back({ticket, std::this_thread::get_id()});
    }
    if (WaitServing(timeout, [&] { return TakeIfFirst(ticket); }))
        return true;
    const TLock lock(Queue().Mutex);
    std::erase_if(FWaiters, [ticket](const TWaiter& waiter) { return waiter.Ticket == ticket; });
    if (!FWaiters.empty())
        Queue().Changed.notify_all();  // The next one may be first now.
    return false;
}

void TServingMutex::unlock() {
    const TLock lock(Queue().Mutex);
    if (--FDepth == 0) {
        FOwner = std::thread::id();
        // Every wait shares the condition: a release that nobody waits for wakes nobody, as the main thread lets go
        // of the code's and the parser's locks many times a turn.
        if (!FWaiters.empty())
            Queue().Changed.notify_all();
    }
}

namespace {

/// The threads handed to the maker that it has not made yet.
std::atomic<int> ThreadsUnmade = 0;

/// Makes the threads that the main thread starts, and those that it hands work to when none waits for it. Making a
/// thread takes the system loader's lock on thread-local storage, which a worker holds for as long as it maps a
/// library: the main thread would wait there for the mapping, and on a busy machine for as long as the mapping thread
/// waits for its turn.
class TThreadMaker {
public:
    void Make(std::function<void()> make) {
        ++ThreadsUnmade;
        {
            const std::lock_guard lock(FMutex);
            FWaiting.push_back(std::move(make));
        }
        FArrived.notify_one();
    }

    /// A child forked from the process that made the maker has none of its threads: the maker's is gone there.
    bool ServesThisProcess() const { return FProcess == getpid(); }

private:
    [[noreturn]] void Serve() {
        NameCurrentThread("thread maker");
        for (;;) {
            std::unique_lock lock(FMutex);
            FArrived.wait(lock, [this] { return !FWaiting.empty(); });
            auto make = std::move(FWaiting.front());
            FWaiting.pop_front();
            lock.unlock();
            Guarded(make);
            --ThreadsUnmade;
        }
    }

    std::mutex FMutex;
    std::condition_variable FArrived;
    std::deque<std::function<void()>> FWaiting;
    pid_t FProcess = getpid();
    std::thread FThread{[this] { Serve(); }};
};

/// Never destroyed: its thread waits for work until the process ends. Made with the first kept workers or worker
/// thread, which the start makes before anything maps aside.
TThreadMaker& ThreadMaker() {
    static auto& maker = *new TThreadMaker;
    return maker;
}

thread_local const TWorkerThread* CurrentWorker = nullptr;

/// Whether a thread asked for here is made here, rather than by the maker on the main thread's behalf.
bool MadeHere() {
    return !IsMainThread() || !ThreadMaker().ServesThisProcess();
}

}  // namespace

bool ThreadsBeingMade() {
    return ThreadsUnmade.load() > 0;
}

const TWorkerThread* TWorkerThread::Current() {
    return CurrentWorker;
}

TWorkerThread::TWorkerThread(std::string name, std::function<void(TWorkerThread&)> body) {
    auto run = [this, name = std::move(name), body = std::move(body)]() mutable {
        CurrentWorker = this;
        NameCurrentThread(name);
        Guarded([&] { std::exchange(body, nullptr)(*this); });
        FFinished.Set();
    };
    if (MadeHere()) {
        FThread = std::thread(std::move(run));
        FMade.Set();
        return;
    }
    ThreadMaker().Make([this, run = std::move(run)]() mutable {
        FThread = std::thread(std::move(run));
        FMade.Set();
    });
}

TWorkerThread::~TWorkerThread() {
    Terminate();
    WaitFor();
    // The body may end before the maker has handed the thread over.
    FMade.Wait();
    FThread.join();
}

TKeptJob::~TKeptJob() {
    Terminate();
    WaitFor();
}

TKeptWorkers::TKeptWorkers(std::string name) : FName(std::move(name)) {
    ThreadMaker();
}

TKeptWorkers::~TKeptWorkers() {
    {
        std::unique_lock lock(FMutex);
        // A worker that the maker has not made yet is waited for, so that it can be joined.
        FMade.wait(lock, [this] { return std::ranges::all_of(FWorkers, &TWorker::Made); });
        FEnding = true;
        for (const auto& worker : FWorkers)
            if (worker.Running)
                worker.Running->Terminate();
        for (const auto& piece : FPieces)
            piece.Job->Terminate();
    }
    FArrived.notify_all();
    for (auto& worker : FWorkers)
        worker.Thread.join();
}

std::unique_ptr<TKeptJob> TKeptWorkers::Run(std::string name, std::function<void(const TKeptJob&)> body) {
    auto job = std::make_unique<TKeptJob>();
    TPiece piece{std::move(name), std::move(body), job.get()};
    {
        const std::lock_guard lock(FMutex);
        if (FIdle == 0) {
            // The worker is made with its first piece, so that no waiting worker can take it in its place.
            TWorker& worker = FWorkers.emplace_back();
            worker.Running = piece.Job;
            auto serve = [this, &worker, piece = std::move(piece)]() mutable { Serve(worker, std::move(piece)); };
            if (MadeHere()) {
                worker.Thread = std::thread(std::move(serve));
                worker.Made = true;
                return job;
            }
            ThreadMaker().Make([this, &worker, serve = std::move(serve)]() mutable {
                std::thread thread(std::move(serve));
                const std::lock_guard made(FMutex);
                worker.Thread = std::move(thread);
                worker.Made = true;
                FMade.notify_all();
            });
            return job;
        }
        --FIdle;
        FPieces.push_back(std::move(piece));
    }
    FArrived.notify_one();
    return job;
}

TKeptWorkers& SharedWorkers() {
    static auto& workers = *new TKeptWorkers("kept worker");
    return workers;
}

size_t TKeptWorkers::ThreadCount() const {
    const std::lock_guard lock(FMutex);
    return FWorkers.size();
}

void TKeptWorkers::Serve(TWorker& worker, TPiece piece) {
    for (;;) {
        NameCurrentThread(piece.Name);
        Guarded([&] { std::exchange(piece.Body, nullptr)(*piece.Job); });
        // A waiting worker holds nothing of its last piece: a process forked meanwhile has none of the threads, and
        // what only their stacks held would be lost there.
        TKeptJob* const job = std::exchange(piece, {}).Job;
        {
            // Waiting already for whoever has seen the job finish: the next piece it hands over needs no new thread.
            const std::lock_guard lock(FMutex);
            worker.Running = nullptr;
            ++FIdle;
        }
        // The last the worker touches of the job: whoever holds it may destroy it once it has finished.
        job->FFinished.Set();
        NameCurrentThread(FName);
        std::unique_lock lock(FMutex);
        FArrived.wait(lock, [this] { return FEnding || !FPieces.empty(); });
        if (FPieces.empty()) {
            --FIdle;
            return;
        }
        piece = std::move(FPieces.front());
        FPieces.pop_front();
        worker.Running = piece.Job;
    }
}

}  // namespace tessel
