#include "pellam/personality/compiler/CompilerLock.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "base/Scope.h"
#include "base/Threads.h"
#include "pellam/Pellam.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/KibitzingMonitor.h"

namespace pellam {
namespace {

constexpr TMilliseconds Slice{500};

TServingMutex Mutex;
std::atomic<bool> Requested = false;
/// Those who hold the lock or wait for it, each thread once for each time it took it; and this thread's own takes.
/// CompilerBusy reads these rather than trying the lock: a try holds the lock for a moment, and a thread that tried it
/// in that moment (a try on the main thread, or a wait's last look before WhenCompilerFree) found it busy, then
/// heard of nothing, as the one that tried let go without posting the calls that wait.
std::atomic<int> Takers = 0;
thread_local int OwnTakes = 0;

std::mutex WaitingMutex;
/// The calls waiting for the lock, one for each of those who wait.
std::vector<std::pair<const void*, std::function<void()>>> WhenFree;

void PostWhenFree() {
    std::vector<std::pair<const void*, std::function<void()>>> calls;
    {
        const std::scoped_lock lock(WaitingMutex);
        calls = std::exchange(WhenFree, {});
    }
    for (auto& [waiter, call] : calls)
        Post(nullptr, std::move(call));
}

bool RunsTheBuilds() {
    return CompileThreadActive() ? IsCompileThread() : IsMainThread();
}

void Take() {
    if (Mutex.try_lock_for(Slice))
        return;
    if (!RunsTheBuilds())
        return Mutex.lock();

    // The holder is asked to give way. The wait serves Synchronize, so a holder that needs the main thread for its
    // step gets it, but no input: nothing of the IDE runs inside the wait.
    Requested = true;
    CancelPrepare = true;
    TFinally served([] { CancelPrepare = false; });
    Mutex.lock();
}

}  // namespace

void Lock() {
    // Counted as it begins to wait: a waiter makes the lock busy for others.
    ++Takers;
    Take();
    ++OwnTakes;
}

void UnLock() {
    if (RunsTheBuilds())
        Requested = false;
    --OwnTakes;
    Mutex.unlock();
    // Busy until here at the most: a waiter set meanwhile is posted just below.
    --Takers;
    PostWhenFree();
}

bool TryLock() {
    // Counted once held: a try that fails makes nobody think the lock busy.
    if (!Mutex.try_lock())
        return false;
    ++Takers;
    ++OwnTakes;
    return true;
}

bool CompilerBusy() {
    // The holder takes it again at once, whoever waits.
    return OwnTakes == 0 && Takers > 0;
}

void WhenCompilerFree(std::function<void()> call, const void* waiter) {
    {
        const std::scoped_lock lock(WaitingMutex);
        const auto same = std::ranges::find(WhenFree, waiter, &decltype(WhenFree)::value_type::first);
        if (same != WhenFree.end())
            same->second = std::move(call);
        else
            WhenFree.emplace_back(waiter, std::move(call));
    }
    // The holder may have let go before the call was set.
    if (!CompilerBusy())
        PostWhenFree();
}

bool MainThreadRequest() {
    return Requested || (ParseThread && TParseThread::GetCancelState()) || TKibitzingMonitor::Canceled() ||
           GetBackgroundCompileActive();
}

}  // namespace pellam
