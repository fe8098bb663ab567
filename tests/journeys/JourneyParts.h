#pragma once

#include <functional>
#include <string>

#include "base/Threads.h"

// What the files of the journeys' harness share, and only they include: Journey.cpp (a run of the IDE in a process
// of its own, its waits and settling, and the stall meter) and JourneyInput.cpp (what the user does at the window:
// menus, keys, clicks, the answers to dialogs, and the windows and controls that they reach).
namespace journeys {

inline constexpr TMilliseconds WaitLimit(60'000);

/// Keeps the step among the last ones taken, for a failure to say what led to it.
void Took(std::string step);
/// The same for a step of the user's, at which the stall meter ends the gap before it.
void Doing(std::string step);
std::string LastSteps();
/// The loop would serve its timers here, between pieces of the work that a step runs.
void Served();

/// After a failed step the IDE is in no state to be closed in good order.
[[noreturn]] void GiveUp(const std::string& reason);
void OrGiveUp(const std::function<void()>& work);

}  // namespace journeys
