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

}  // namespace

void Lock() {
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

void UnLock() {
    if (RunsTheBuilds())
        Requested = false;
    Mutex.unlock();
    PostWhenFree();
}

bool TryLock() {
    return Mutex.try_lock();
}

bool CompilerBusy() {
    if (!Mutex.try_lock())
        return true;
    Mutex.unlock();
    return false;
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
