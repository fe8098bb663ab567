#pragma once

#include <memory>

#include "base/Threads.h"

inline namespace tessel {

/// Connects to the desktop session's message bus on a kept worker, for a program to start as soon as its application is
/// made. On a desktop whose accessibility Qt bridges over that bus, the first widget that sets its accessible name (a
/// tab bar, say) has the bridge connect, and the main thread waits for the connection, or for the attempt to start a
/// bus where the session has none: made ahead, the connection is there when the bridge asks, or the bridge waits for
/// what is left of it. Nothing is done on a platform without that bridge. Kept until the program ends.
[[nodiscard]] std::unique_ptr<TKeptJob> ConnectSessionBusAhead();

}  // namespace tessel
