#include "design-runtime/CallWatch.h"

#include <pthread.h>
#include <time.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "base/DesignHooks.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"

namespace design {
namespace {

constexpr size_t MaxDepth = 8;
constexpr size_t WhoSize = 192;
constexpr size_t WhatSize = 128;
constexpr std::string_view DidNotReturn = " did not return from ";

/// The calls under way, innermost last. Only the application's thread writes it; readers copy it between two equal
/// even versions (a sequence lock), byte by byte through atomics, so that a reader never waits and never sees a
/// torn text. Calls nested deeper than MaxDepth are counted but not described.
struct TCallRecord {
    std::atomic<uint32_t> Version{0};
    std::atomic<uint32_t> Depth{0};
    /// When the outermost call began, in nanoseconds of the monotonic clock.
    std::atomic<int64_t> Since{0};
    /// How long the application's thread has waited for events during it, up to its last wake, and since when it
    /// waits now (0 when it does not): that time is the user's, as while a question waits for the answer, and no
    /// component's.
    std::atomic<int64_t> Waited{0};
    std::atomic<int64_t> WaitingSince{0};
    struct TLevel {
        char Who[WhoSize];
        char What[WhatSize];
    } Levels[MaxDepth]{};
};

TCallRecord Record;

/// The application's thread, which makes the calls.
std::atomic<pthread_t> CallingThread{};
/// The value that the watchdog's stopping signal carries, and the beginning (Since) of the call that it stops.
constexpr int StopToken = 0x53544F50;
std::atomic<int64_t> StopTarget{0};
/// When the application's thread last waited for events.
std::atomic<int64_t> LastWait{0};
/// The sentence of the call that was stopped, until the failure that follows takes it.
std::mutex StoppedLock;
std::string Stopped;

/// clock_gettime is async-signal-safe; steady_clock promises nothing of the kind.
int64_t Now() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Store(char* into, size_t size, std::string_view text) noexcept {
    const size_t count = std::min(text.size(), size - 1);
    for (size_t i = 0; i < count; ++i)
        std::atomic_ref<char>(into[i]).store(text[i], std::memory_order_relaxed);
    std::atomic_ref<char>(into[count]).store('\0', std::memory_order_relaxed);
}

/// Copies a text of the record up to its zero; answers its length.
size_t Load(char* into, const char* from, size_t size) noexcept {
    size_t count = 0;
    for (; count + 1 < size; ++count) {
        const char c = std::atomic_ref<char>(const_cast<char&>(from[count])).load(std::memory_order_relaxed);
        if (c == '\0')
            break;
        into[count] = c;
    }
    into[count] = '\0';
    return count;
}

/// Opens a change of the record; Published closes it.
uint32_t Changing() noexcept {
    const uint32_t version = Record.Version.load(std::memory_order_relaxed);
    Record.Version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    return version;
}

void Published(uint32_t version) noexcept { Record.Version.store(version + 2, std::memory_order_release); }

/// Within a change: the wait for events under way, if any, has ended.
void EndWaiting(int64_t now) noexcept {
    if (const int64_t since = Record.WaitingSince.load(std::memory_order_relaxed); since != 0) {
        Record.Waited.store(Record.Waited.load(std::memory_order_relaxed) + (now - since), std::memory_order_relaxed);
        Record.WaitingSince.store(0, std::memory_order_relaxed);
    }
}

/// Appends text to buffer at length, within size; answers the new length.
size_t Append(char* buffer, size_t size, size_t length, std::string_view text) noexcept {
    const size_t count = std::min(text.size(), size - 1 - length);
    for (size_t i = 0; i < count; ++i)
        buffer[length + i] = text[i];
    buffer[length + count] = '\0';
    return length + count;
}

}  // namespace

void EnterDesignCall(std::string_view who, std::string_view what) noexcept {
    // Before it is counted: what this runs may call into components' code again, and is no call of theirs.
    if (Record.Depth.load(std::memory_order_relaxed) == 0) {
        if (const auto beginning = DesignHooks().ComponentCodeBeginning.load())
            beginning();
        // A stop that no failure took, as where the component's own code caught it, is no new call's.
        StopTarget.store(0, std::memory_order_relaxed);
        const std::scoped_lock lock(StoppedLock);
        Stopped.clear();
    }
    const uint32_t version = Changing();
    const uint32_t depth = Record.Depth.load(std::memory_order_relaxed);
    if (depth < MaxDepth) {
        Store(Record.Levels[depth].Who, WhoSize, who);
        Store(Record.Levels[depth].What, WhatSize, what);
    }
    if (depth == 0) {
        Record.Since.store(Now(), std::memory_order_relaxed);
        Record.Waited.store(0, std::memory_order_relaxed);
        Record.WaitingSince.store(0, std::memory_order_relaxed);
        CallingThread.store(pthread_self(), std::memory_order_relaxed);
    } else {
        // A call runs: the thread no longer waits, whether or not its loop told that it woke.
        EndWaiting(Now());
    }
    Record.Depth.store(depth + 1, std::memory_order_relaxed);
    Published(version);
}

void LeaveDesignCall() noexcept {
    const uint32_t version = Changing();
    EndWaiting(Now());
    if (const uint32_t depth = Record.Depth.load(std::memory_order_relaxed); depth > 0)
        Record.Depth.store(depth - 1, std::memory_order_relaxed);
    Published(version);
}

size_t StalledCall(char* buffer, size_t size, std::chrono::milliseconds after) noexcept {
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    char who[WhoSize], what[WhatSize];
    // The application's thread changes the record in a few hundred nanoseconds; one that keeps changing it is busy,
    // not stalled.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const uint32_t before = Record.Version.load(std::memory_order_acquire);
        if (before % 2 != 0)
            continue;
        const uint32_t depth = Record.Depth.load(std::memory_order_relaxed);
        const int64_t since = Record.Since.load(std::memory_order_relaxed);
        const int64_t waited = Record.Waited.load(std::memory_order_relaxed);
        const bool waiting = Record.WaitingSince.load(std::memory_order_relaxed) != 0;
        if (depth > 0) {
            const auto& level = Record.Levels[std::min<size_t>(depth, MaxDepth) - 1];
            Load(who, level.Who, WhoSize);
            Load(what, level.What, WhatSize);
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (Record.Version.load(std::memory_order_relaxed) != before)
            continue;
        // While the thread waits for events, no component's code runs; nor did it while the thread waited before.
        if (depth == 0 || waiting || Now() - since - waited < std::chrono::nanoseconds(after).count())
            return 0;
        size_t length = Append(buffer, size, 0, who);
        length = Append(buffer, size, length, DidNotReturn);
        return Append(buffer, size, length, what);
    }
    return 0;
}

void NoteEventLoopWaits() noexcept {
    const int64_t now = Now();
    LastWait.store(now, std::memory_order_relaxed);
    if (Record.Depth.load(std::memory_order_relaxed) == 0)
        return;
    const uint32_t version = Changing();
    EndWaiting(now);
    Record.WaitingSince.store(now, std::memory_order_relaxed);
    Published(version);
}

void NoteEventLoopWakes() noexcept {
    LastWait.store(Now(), std::memory_order_relaxed);
    NoteEventServed();
}

void NoteEventServed() noexcept {
    if (Record.WaitingSince.load(std::memory_order_relaxed) == 0)
        return;
    const uint32_t version = Changing();
    EndWaiting(Now());
    Published(version);
}

bool StopsTheStalledCall(const siginfo_t& info) noexcept {
    if (info.si_code != SI_QUEUE || info.si_value.sival_int != StopToken)
        return false;
    const int64_t target = StopTarget.load(std::memory_order_acquire);
    return target != 0 && Record.Depth.load(std::memory_order_relaxed) > 0 &&
           Record.Since.load(std::memory_order_relaxed) == target;
}

std::optional<std::string> TakeStoppedDesignCall() {
    const std::scoped_lock lock(StoppedLock);
    if (Stopped.empty())
        return std::nullopt;
    return std::exchange(Stopped, {});
}

std::string StoppedWithin(std::string stopped, std::string_view error) {
    const size_t within = stopped.rfind(" within ");
    if (within == std::string::npos || error.find(DidNotReturn) == std::string_view::npos)
        return stopped;
    return std::string(error) + stopped.substr(within);
}

std::string StalledCall(std::chrono::milliseconds after) {
    char buffer[WhoSize + WhatSize + DidNotReturn.size()];
    const size_t length = StalledCall(buffer, sizeof buffer, after);
    return std::string(buffer, length);
}

namespace {

constexpr std::string_view IdeEnded = "; the IDE was ended.";

/// A call that has run for StopTime is stopped: a signal to the application's thread, which the fault handler of the
/// library that runs there turns into an exception. Sent again while the call goes on, as one that comes while the
/// thread runs code outside the library (Qt's, the C library's) is let pass.
void StopALongCall() {
    const std::string stalled = StalledCall(StopTime);
    const int64_t since = Record.Since.load(std::memory_order_relaxed);
    if (stalled.empty() || Record.Depth.load(std::memory_order_relaxed) == 0 ||
        Now() - LastWait.load(std::memory_order_relaxed) < std::chrono::nanoseconds(StopTime).count())
        return;
    std::string stopped = Format("%s within %d seconds and was stopped", stalled, int(StopTime.count() / 1000));
    if (StopTarget.load(std::memory_order_acquire) != since)
        std::fprintf(stderr, "orvo: %s.\n", stopped.c_str());
    {
        const std::scoped_lock lock(StoppedLock);
        Stopped = std::move(stopped);
    }
    StopTarget.store(since, std::memory_order_release);
    sigval value{};
    value.sival_int = StopToken;
    if (Record.Depth.load(std::memory_order_relaxed) > 0 && Record.Since.load(std::memory_order_relaxed) == since)
        pthread_sigqueue(CallingThread.load(std::memory_order_relaxed), SIGFPE, value);
}

/// Looks four times a second; the application's thread never waits for it.
void Watch(TWorkerThread& thread, const std::string& recordFile) {
    std::string written;
    while (thread.Sleep(TMilliseconds(250))) {
        StopALongCall();
        const std::string stalled = StalledCall();
        if (stalled == written)
            continue;
        try {
            if (stalled.empty()) {
                DeleteFile(recordFile);
                std::fprintf(stderr, "orvo: the call returned after all: %s\n", written.c_str());
            } else {
                ForceDirectories(ExtractFileDir(recordFile));
                WriteFile(recordFile, stalled + std::string(IdeEnded) + "\n");
                std::fprintf(stderr,
                             "orvo: %s within %lld seconds; it is stopped if it has not returned within %lld.\n",
                             stalled.c_str(), static_cast<long long>(StallTime.count() / 1000),
                             static_cast<long long>(StopTime.count() / 1000));
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvo: %s\n", e.what());
        }
        written = stalled;
    }
}

}  // namespace

void WatchDesignCalls(std::string recordFile) {
    static std::once_flag started;
    static std::unique_ptr<TWorkerThread> watchdog;
    std::call_once(started, [&] {
        watchdog = std::make_unique<TWorkerThread>(
            "design call watchdog", [file = std::move(recordFile)](TWorkerThread& thread) { Watch(thread, file); });
    });
}

std::optional<std::string> TakeStalledDesignCall(const std::string& recordFile) {
    if (!FileExists(recordFile))
        return std::nullopt;
    std::string text = ReadFile(recordFile);
    DeleteFile(recordFile);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty())
        return std::nullopt;
    return text;
}

}  // namespace design
