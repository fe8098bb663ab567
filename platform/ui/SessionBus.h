#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Threads.h"

inline namespace tessel {

/// Connects to the desktop session's message bus on a kept worker, for a program to start as soon as its application is
/// made. On a desktop whose accessibility Qt bridges over that bus, the first widget that sets its accessible name (a
/// tab bar, say) has the bridge connect, and the main thread waits for the connection, or for the attempt to start a
/// bus where the session has none: made ahead, the connection is there when the bridge asks, or the bridge waits for
/// what is left of it. Nothing is done on a platform without that bridge. Kept until the program ends.
[[nodiscard]] std::unique_ptr<TKeptJob> ConnectSessionBusAhead();

/// Where the bus library looks for a session's bus: the address that the session names, the session's runtime folder,
/// which holds the socket of a bus made for the user, and the folders where it looks for the launcher that would
/// start a bus: its own, then the search path.
struct TSessionBusPlaces {
    std::optional<std::string> Address;
    std::optional<std::string> RuntimeFolder;
    std::string SearchPath;
    std::string LauncherFolder = "/usr/bin";
};

/// Whether a connection to the session's bus can reach one or have one started, as the places stand.
bool SessionBusCanBeReached(const TSessionBusPlaces& places);

/// Where no session bus can be reached or started, tells this process's bus library so, so that each connection fails
/// at once where it would fork the whole program to run a launcher that is not installed; the programs that it starts
/// get the environment as it was. Call it before any thread starts.
void LeaveUnreachableSessionBusAlone();

}  // namespace tessel
