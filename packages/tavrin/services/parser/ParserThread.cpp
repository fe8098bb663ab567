#include "tavrin/services/parser/ParserThread.h"

#include <pthread.h>

#include "base/Scope.h"

namespace tavrin {

TParseThread* ParseThread = nullptr;

namespace {

/// How soon the thread looks again while it is kept from its work.
constexpr TMilliseconds RetryTime{10};

std::atomic<bool> CancelState = false;
/// The threads that wait in CancelAndLock. Counted, so that none of them can undo another's request.
std::atomic<int> CancellingThreads = 0;
thread_local bool OnParserThread = false;

/// Keeps the thread from taking the processor away from the main one. Unlike a lower priority, which could not be
/// raised again, this does not starve it while the main thread waits for its lock.
void YieldToInteractiveThreads() {
    sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &parameters);
}

}  // namespace

class TParseThread::TParserTask : public IParserTask {
public:
    TParserTask(TParseThread& thread, TParserTaskAction action) : FThread(thread), FAction(std::move(action)) {}

    void Execute() {
        if (FClaimed.exchange(true))
            return;
        TFinally finish([this] { FFinished.Set(); });
        FAction(*this);
    }

    void Cancel() override {
        if (!FClaimed.exchange(true))
            FDropped = true;
        else if (!FDropped && !IsFinished())
            TParseLock waitForAction(&FThread);
    }

    bool IsFinished() const override { return FFinished.IsSet(); }
    bool WaitFor(TMilliseconds timeout) override { return FFinished.Wait(timeout); }

    void SetValue(std::string_view name, std::any value) override {
        std::scoped_lock lock(FValuesLock);
        FValues.insert_or_assign(std::string(name), std::move(value));
    }

    std::any GetValue(std::string_view name) const override {
        std::scoped_lock lock(FValuesLock);
        auto found = FValues.find(name);
        return found == FValues.end() ? std::any() : found->second;
    }

private:
    TParseThread& FThread;
    TParserTaskAction FAction;
    /// Set by whichever comes first, Execute or Cancel.
    std::atomic<bool> FClaimed = false;
    std::atomic<bool> FDropped = false;
    TSignal FFinished;
    mutable std::mutex FValuesLock;
    std::map<std::string, std::any, std::less<>> FValues;
};

TParseThread::TParseThread() {
    SetCancelState(false);
}

TParseThread::~TParseThread() {
    Terminate();
    FThread.reset();
}

void TParseThread::Resume() {
    if (!FResumed.exchange(true))
        FThread.emplace("Parser Thread", [this](TWorkerThread&) { Execute(); });
}

void TParseThread::Terminate() {
    FTerminated = true;
    SetCancelState(true);
    FWake.Set();
}

bool TParseThread::IsCurrent() {
    return OnParserThread;
}

void TParseThread::Add(const Ref<IParseThreadParser>& parser) {
    TParseLock lock(this);
    FParsers.push_back(parser);
}

void TParseThread::Remove(const Ref<IParseThreadParser>& parser) {
    TParseLock lock(this);
    std::erase(FParsers, parser);
}

void TParseThread::CancelAndLock() {
    ++CancellingThreads;
    TFinally done([] { --CancellingThreads; });
    FLock.lock();
    ++FLockCount;
}

void TParseThread::Unlock() {
    --FLockCount;
    FLock.unlock();
}

bool TParseThread::GetCancelState() {
    return CancelState || CancellingThreads > 0;
}

bool TParseThread::SetCancelState(bool cancel) {
    return CancelState.exchange(cancel);
}

void TParseThread::Modified() {
    std::scoped_lock lock(FStateLock);
    // While a parse is due the thread wakes by itself, so typing costs no switch of threads.
    if (!std::exchange(FLastModified, TClock::now()))
        FWake.Set();
}

void TParseThread::SetDelay(TMilliseconds delay) {
    std::scoped_lock lock(FStateLock);
    FDelay = delay;
    FLastModified = TClock::now();
    FWake.Set();
}

bool TParseThread::WaitForParse(bool checkSynchronize, TMilliseconds timeout) {
    auto parsed = std::make_shared<TSignal>();
    {
        std::scoped_lock lock(FStateLock);
        FWaiters.push_back(parsed);
    }
    ParseNow();
    // The thread may be sleeping out the delay of an earlier change.
    FWake.Set();
    if (!parsed->Wait(timeout)) {
        std::scoped_lock lock(FStateLock);
        std::erase(FWaiters, parsed);
        return false;
    }
    if (checkSynchronize && IsMainThread())
        CheckSynchronize();
    return true;
}

Ref<IParserTask> TParseThread::StartTask(bool cancelCurrentTasks, TParserTaskAction action) {
    if (!action)
        return nullptr;
    auto task = New<TParserTask>(*this, std::move(action));
    TParseLock parseLock(cancelCurrentTasks ? this : nullptr);
    std::scoped_lock lock(FStateLock);
    FTasks.push_back(task);
    FLastModified = TClock::now();
    FWake.Set();
    return task;
}

void TParseThread::Execute() {
    OnParserThread = true;
    YieldToInteractiveThreads();
    while (true) {
        FWake.Reset();
        if (FTerminated)
            return;
        TMilliseconds wait = GetCancelState() ? RetryTime : TimeToNextPass();
        if (wait > TMilliseconds::zero()) {
            FWake.Wait(wait);
        } else if (LockForWork()) {
            PostParsing(true);
            try {
                ExecuteTasks();
                Parse();
            } catch (...) {
                // Half-typed source can make a parser fail; that is nothing to tell the user.
            }
            FParsing = false;
            Unlock();
            PostParsing(false);
        }
    }
}

void TParseThread::PostParsing(bool parsing) {
    Post(&FPosted, [this, parsing] { ParsingChanged.Send(parsing); });
}

/// Zero or less when there is work to do now.
TMilliseconds TParseThread::TimeToNextPass() {
    std::scoped_lock lock(FStateLock);
    if (!FTasks.empty() || (FLastModified && !FWaiters.empty()))
        return TMilliseconds::zero();
    return FLastModified ? std::chrono::ceil<TMilliseconds>(*FLastModified + FDelay - TClock::now()) : Forever;
}

/// Gives up after a moment, so that the thread can end while somebody holds the lock.
bool TParseThread::LockForWork() {
    if (!FLock.try_lock_for(10 * RetryTime))
        return false;
    ++FLockCount;
    FParsing = true;
    return true;
}

Ref<TParseThread::TParserTask> TParseThread::TakeTask() {
    std::scoped_lock lock(FStateLock);
    if (FTasks.empty() || GetCancelState())
        return nullptr;
    auto task = std::move(FTasks.front());
    FTasks.pop_front();
    return task;
}

void TParseThread::ExecuteTasks() {
    while (auto task = TakeTask())
        task->Execute();
}

void TParseThread::Parse() {
    std::vector<std::shared_ptr<TSignal>> waiters;
    {
        std::scoped_lock lock(FStateLock);
        // Whoever waits for the parse has it at once: the delay only lets typing go on undisturbed.
        if (!FLastModified || (FWaiters.empty() && TClock::now() < *FLastModified + FDelay))
            return;
        FLastModified.reset();
        waiters.swap(FWaiters);
    }
    TFinally finish([&] {
        std::scoped_lock lock(FStateLock);
        if (GetCancelState() && !FTerminated) {
            FLastModified = TClock::now();
            FWaiters.insert(FWaiters.end(), waiters.begin(), waiters.end());
            return;
        }
        for (const auto& waiter : waiters)
            waiter->Set();
    });
    // A copy, as a parser may add or remove one.
    for (const auto& parser : std::vector(FParsers))
        if (parser && !GetCancelState())
            parser->ThreadParse();
}

TParseLock::TParseLock(TParseThread* thread) : FThread(thread) {
    if (FThread)
        FThread->CancelAndLock();
}

TParseLock::~TParseLock() {
    if (FThread)
        FThread->Unlock();
}

void InitParserThread() {
    ParseThread = new TParseThread;
}

void DoneParserThread() {
    // A parser that is still running may use the variable until the thread has ended.
    delete ParseThread;
    ParseThread = nullptr;
}

}  // namespace tavrin
