#include "base/Memory.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "base/Scope.h"
#include "base/Threads.h"

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;
using TMs = std::chrono::duration<double, std::milli>;

/// Leaves the main thread's arena with many free runs of whole pages between blocks still held, each of which a trim
/// gives back by a call of its own, under the arena's lock: some 50 ms of it here, more on a busy machine.
std::vector<void*> FragmentTheArena() {
    constexpr int Runs = 16000;
    constexpr size_t Run = 8192;
    std::vector<void*> held, freed;
    for (int run = 0; run < Runs; ++run) {
        freed.push_back(std::malloc(Run));
        std::memset(freed.back(), 1, Run);
        held.push_back(std::malloc(64));
    }
    for (void* run : freed)
        std::free(run);
    return held;
}

/// The times this thread gave up its processor to wait (for a lock, say), as against being preempted by the scheduler.
long Waits() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

/// The longest that one allocation of the main thread waited while it allocated for the time given and until `over`
/// held, serving nothing else: blocks too large for the thread's own cache, which take its arena's lock. Only an
/// allocation in which the thread went to sleep counts: on a busy machine the scheduler preempts it for tens of
/// milliseconds at a time, which is no wait for the arena.
TMs LongestAllocation(TMs time, const std::function<bool()>& over) {
    std::vector<void*> ring(64, nullptr);
    TMs longest{};
    const auto until = TClock::now() + time;
    for (size_t turn = 0; !over() || TClock::now() < until; ++turn) {
        const long waitsBefore = Waits();
        const auto start = TClock::now();
        void*& slot = ring[turn % ring.size()];
        std::free(slot);
        slot = std::malloc(3000);
        static_cast<char*>(slot)[0] = 1;
        const TMs took = TClock::now() - start;
        if (Waits() != waitsBefore)
            longest = std::max(longest, took);
    }
    for (void* block : ring)
        std::free(block);
    return longest;
}

TEST(Memory, AWorkersGiveBackWaitsForTheMainThreadsIdleMomentAndHoldsUpNoneOfItsAllocations) {
    std::vector<void*> held = FragmentTheArena();
    TFinally freeHeld([&] {
        for (void* block : held)
            std::free(block);
    });
    std::function<void()> atIdle;
    SetGiveBackWhenIdle([&](std::function<void()> givingBack) { atIdle = std::move(givingBack); });
    TFinally unset([] { SetGiveBackWhenIdle(nullptr); });
    const size_t before = FreedMemoryGivenBack();

    std::atomic<bool> asked = false;
    std::thread worker([&] {
        GiveBackFreedMemory();
        GiveBackFreedMemory();
        asked = true;
    });
    // Normally a few microseconds; a trim of the arena under way would hold one for all of its 50 ms.
    const TMs busy = LongestAllocation(200ms, [&] { return asked.load(); });
    worker.join();
    EXPECT_LT(busy.count(), 20) << "an allocation of the main thread waited for the worker's give-back";
    EXPECT_EQ(FreedMemoryGivenBack(), before);

    ProcessPostedCalls();
    ASSERT_TRUE(atIdle) << "the give-back never asked for the main thread's idle moment";
    EXPECT_EQ(FreedMemoryGivenBack(), before) << "given back before the idle moment";
    std::exchange(atIdle, nullptr)();
    // Once for both calls, on a worker: the main thread goes on meanwhile.
    const auto deadline = TClock::now() + 30s;
    while (FreedMemoryGivenBack() == before && TClock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(FreedMemoryGivenBack(), before + 1);
    ProcessPostedCalls();
    EXPECT_FALSE(atIdle) << "a second give-back for calls that the first served";

    // Without a way to wait for the idle moment, as in a program with no event loop, the pages go back at once.
    SetGiveBackWhenIdle(nullptr);
    GiveBackFreedMemory();
    EXPECT_EQ(FreedMemoryGivenBack(), before + 2);
}

}  // namespace
