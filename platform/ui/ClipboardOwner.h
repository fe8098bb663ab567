#pragma once

#include <functional>
#include <optional>
#include <string>

/// The owner of the X clipboard, asked on a connection of the caller's own, so that a slow owner holds nobody else.
inline namespace tessel {

/// Whether the owner offers the contents as text; false when nobody owns the clipboard, nothing when the owner does
/// not answer within the time or the display cannot be reached. Waits for the answer: for a worker. `stop` is asked
/// now and then while it waits, and ends the wait when it answers true.
std::optional<bool> ClipboardOwnerOffersText(const std::string& display, const std::function<bool()>& stop);

/// The X display that the application is on; empty on any other platform.
std::string ApplicationX11Display();

}  // namespace tessel
