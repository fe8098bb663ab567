#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

/// What the end of a session asks of the design library runtime, which the runtime fills in as it loads, so that a
/// program that ends before anything was designed needs none of it. Until it is filled, there is no build to stop and
/// no call into a component's code under way. Safe on any thread.
namespace design {

struct TDesignHooks {
    /// The call into a component's code that has run for `after` or longer, as a sentence written into buffer with a
    /// closing zero; answers its length, 0 for none. Async-signal-safe.
    std::atomic<size_t (*)(char* buffer, size_t size, std::chrono::milliseconds after) noexcept> StalledCall = nullptr;
    /// Kills the design library builds under way, and lets none start any more.
    std::atomic<void (*)()> StopLibraryBuilds = nullptr;
    /// Whether a build asked for in the background has not yet handed its end to the application's thread.
    std::atomic<bool (*)()> LibraryBuildsRunning = nullptr;
};

TDesignHooks& DesignHooks();

}  // namespace design
