#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Which component's code the application's thread runs in the design library, for when it does not come back.
///
/// The library tells each call into a component's code as it begins and ends (the component, its class and package,
/// and what it does), and this keeps the calls under way in one record of fixed size that another thread, or a
/// signal handler, reads without locks. A watchdog thread names a call that has not returned for a while.
namespace design {

/// How long a call into a component may run before it counts as stalled.
inline constexpr std::chrono::milliseconds StallTime{2000};

/// On the application's thread, around each call into a component's code; calls nest. `who` is "The component
/// Looper1 (TLooper, package LoopPack)", `what` "setting Value". Long texts are cut.
void EnterDesignCall(std::string_view who, std::string_view what) noexcept;
void LeaveDesignCall() noexcept;

/// The call into a component's code that has run for `after` or longer without returning, as a sentence: "The
/// component Looper1 (TLooper, package LoopPack) did not return from setting Value". Written into buffer with a
/// closing zero, cut to fit; answers its length, 0 when no call has run that long. Async-signal-safe: it takes no
/// lock and allocates nothing, so a signal handler or any thread may call it.
size_t StalledCall(char* buffer, size_t size, std::chrono::milliseconds after = StallTime) noexcept;
/// The same as a string, for threads that may allocate.
std::string StalledCall(std::chrono::milliseconds after = StallTime);

/// Starts the watchdog, once: when a call has not returned for StallTime it says so on the standard error and
/// writes the sentence to recordFile, and removes that file again when the call returns after all. So a session
/// that is ended while a component's code stalls leaves the file for the next start. Later calls change nothing.
void WatchDesignCalls(std::string recordFile);

/// What a session that was ended in a stalled call left: the message for the user ("... did not return from
/// setting Value; the IDE was ended."), after which the file is gone. Nothing when there was none.
std::optional<std::string> TakeStalledDesignCall(const std::string& recordFile);

}  // namespace design
