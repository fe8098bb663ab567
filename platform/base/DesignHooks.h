#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

/// What the end of a session asks of the design library runtime, which the runtime fills in as it loads, so that a
/// program that ends before anything was designed needs none of it. Until it is filled, there is no build to stop and
/// no call into a component's code under way. Safe on any thread. Beside them, what the designer tells the session
/// before components' code runs, which the session fills in.
namespace design {

struct TDesignHooks {
    /// The call into a component's code that has run for `after` or longer, as a sentence written into buffer with a
    /// closing zero; answers its length, 0 for none. Async-signal-safe.
    std::atomic<size_t (*)(char* buffer, size_t size, std::chrono::milliseconds after) noexcept> StalledCall = nullptr;
    /// Kills the design library builds under way, and lets none start any more.
    std::atomic<void (*)()> StopLibraryBuilds = nullptr;
    /// Whether a build asked for in the background has not yet handed its end to the application's thread.
    std::atomic<bool (*)()> LibraryBuildsRunning = nullptr;
    /// On the application's thread, as a change of a designed root begins and before the components' code runs for
    /// it: what was changed before is copied for recovery first, so that a component whose code never returns loses
    /// none of the user's work. Throws nothing.
    std::atomic<void (*)() noexcept> ChangeBeginning = nullptr;
    /// On the application's thread, as the outermost call into a component's code begins, whatever asks for it: a
    /// property read for the Object Inspector, a paint of the form, a component editor's verb. What was typed since
    /// the last copy for recovery is copied first; nothing else is, so that a repaint costs nothing more. Throws
    /// nothing.
    std::atomic<void (*)() noexcept> ComponentCodeBeginning = nullptr;
};

TDesignHooks& DesignHooks();

}  // namespace design
