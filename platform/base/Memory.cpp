#include "base/Memory.h"

#include <malloc.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "base/Threads.h"

inline namespace tessel {
namespace {

struct TGiveBack {
    std::mutex Mutex;
    std::function<void(std::function<void()>)> WhenIdle;
    /// A give-back waits for the main thread's idle moment.
    bool Waiting = false;
    /// A give-back runs; another was asked for meanwhile, which follows it.
    bool Running = false, AskedAgain = false;
    /// Only the main thread starts or replaces it, and only once it has done.
    std::unique_ptr<TKeptJob> Job;
    std::atomic<size_t> Count = 0;
};

TGiveBack& GiveBack() {
    // Never destroyed: a worker may give back as the process ends.
    static auto* state = new TGiveBack;
    return *state;
}

void GiveBackNow() {
    malloc_trim(0);
    GiveBack().Count.fetch_add(1, std::memory_order_relaxed);
}

void WaitForIdle();

/// On the main thread, at its idle moment.
void GiveBackAside() {
    TGiveBack& state = GiveBack();
    {
        const std::lock_guard lock(state.Mutex);
        if (state.Running) {
            state.AskedAgain = true;
            return;
        }
        state.Waiting = false;
        state.Running = true;
    }
    state.Job = SharedWorkers().Run("Freed memory given back", [](const TKeptJob&) {
        GiveBackNow();
        TGiveBack& state = GiveBack();
        std::unique_lock lock(state.Mutex);
        state.Running = false;
        if (!std::exchange(state.AskedAgain, false) || state.Waiting)
            return;
        state.Waiting = true;
        lock.unlock();
        Post(nullptr, WaitForIdle);
    });
}

void WaitForIdle() {
    TGiveBack& state = GiveBack();
    std::unique_lock lock(state.Mutex);
    const auto whenIdle = state.WhenIdle;
    lock.unlock();
    if (whenIdle)
        whenIdle(GiveBackAside);
    else
        GiveBackAside();
}

}  // namespace

void GiveBackLargeBlocksWhenFreed() {
    // Setting the bound also keeps the library from moving it.
    constexpr int LargeBlock = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, LargeBlock);
}

void GrowTheHeapInLargeSteps() {
    constexpr int Step = 1 << 20;
    mallopt(M_TOP_PAD, Step);
    mallopt(M_TRIM_THRESHOLD, 2 * Step);
}

void ShareFewArenas() {
    constexpr int Arenas = 4;
    mallopt(M_ARENA_MAX, Arenas);
}

void UseTheIDEsMemoryOptions() {
    GiveBackLargeBlocksWhenFreed();
    GrowTheHeapInLargeSteps();
    ShareFewArenas();
}

void GiveBackFreedMemory() {
    TGiveBack& state = GiveBack();
    std::unique_lock lock(state.Mutex);
    if (!state.WhenIdle) {
        lock.unlock();
        return GiveBackNow();
    }
    if (state.Running) {
        state.AskedAgain = true;
        return;
    }
    if (std::exchange(state.Waiting, true))
        return;
    lock.unlock();
    Post(nullptr, WaitForIdle);
}

void SetGiveBackWhenIdle(std::function<void(std::function<void()> givingBack)> whenIdle) {
    TGiveBack& state = GiveBack();
    const std::lock_guard lock(state.Mutex);
    state.WhenIdle = std::move(whenIdle);
    state.Waiting = false;
}

size_t FreedMemoryGivenBack() {
    return GiveBack().Count.load(std::memory_order_relaxed);
}

}  // namespace tessel
