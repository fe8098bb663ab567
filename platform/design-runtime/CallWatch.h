#pragma once

#include <signal.h>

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

/// How long a call into a component may run before the watchdog stops it, as a fault in its code would be stopped: the
/// call fails with the sentence of TakeStoppedDesignCall, and the IDE goes on. Longer than a session's end waits for
/// the application's thread, so that an end asked for during such a call still ends the process with the copies.
inline constexpr std::chrono::milliseconds StopTime{10000};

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

/// On the application's thread, each time its event loop is about to wait for events, and as it wakes to serve them.
/// A call during which it did so within StopTime runs a loop of its own, a dialog's say, that waits for the user, or
/// has the events served as it works: the window is live, and the call is not stopped. The time between a wait and
/// the wake after it is the user's, as while the IDE's question about a form that is read waits for the answer: it
/// counts toward neither StallTime nor StopTime.
void NoteEventLoopWaits() noexcept;
void NoteEventLoopWakes() noexcept;
/// On the application's thread, as it serves an event: it waits no more, though its loop may not tell that it woke
/// until the dialog that it served has closed and the call has gone on.
void NoteEventServed() noexcept;

/// Whether the signal is the one that the watchdog sent to stop the call that has run for StopTime, and that call is
/// still under way. Async-signal-safe.
bool StopsTheStalledCall(const siginfo_t& info) noexcept;
/// After a call failed: "The component Looper1 (TLooper, package LoopPack) did not return from setting Value within
/// 10 seconds and was stopped" when the watchdog stopped it, once; nothing otherwise.
std::optional<std::string> TakeStoppedDesignCall();
/// That sentence told of the component's call within the stopped one that the library's error names, as in "The
/// component Loader1 (TLoader, package LoadPack) did not return from being loaded as its form was read": that call
/// takes the stopped one's place, "within 10 seconds and was stopped" stays. Unchanged where the error names none.
std::string StoppedWithin(std::string stopped, std::string_view error);

/// Starts the watchdog, once: when a call has not returned for StallTime it says so on the standard error, with the
/// StopTime it has left, and writes the sentence to recordFile, and removes that file again when the call returns
/// after all; at StopTime it says so again, in the words of TakeStoppedDesignCall, and stops the call, with a signal
/// that the library's fault handler turns into an exception where the call runs. So a session that is ended while a
/// component's code stalls leaves the file for the next start. Later calls change nothing.
void WatchDesignCalls(std::string recordFile);

/// What a session that was ended in a stalled call left: the message for the user ("... did not return from
/// setting Value; the IDE was ended."), after which the file is gone. Nothing when there was none.
std::optional<std::string> TakeStalledDesignCall(const std::string& recordFile);

}  // namespace design
