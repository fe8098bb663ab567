#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The owner of the X clipboard, asked on a connection of the caller's own, so that a slow owner holds nobody else.
inline namespace tessel {

/// The formats in which the owner offers the contents, as the owner names them (a MIME type, or an X name such as
/// "UTF8_STRING"); none when nobody owns the clipboard, nothing when the owner does not answer within the time or the
/// display cannot be reached. Waits for the answer: for a worker. `stop` is asked now and then while it waits, and
/// ends the wait when it answers true.
std::optional<std::vector<std::string>> ClipboardOwnerFormats(const std::string& display,
                                                              const std::function<bool()>& stop);

/// Whether one of an owner's formats is a form of text.
bool FormatsHoldText(const std::vector<std::string>& formats);

/// The X display that the application is on; empty on any other platform.
std::string ApplicationX11Display();

}  // namespace tessel
