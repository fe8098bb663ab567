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

/// What the owner answered when asked for its contents.
struct TOwnerContents {
    /// Refused: nobody owns the clipboard, or the owner does not offer the format.
    enum { Read, Refused, NoAnswer } Outcome = NoAnswer;
    std::string Bytes;
};
/// The contents in the format as the owner names it, or as text in UTF-8 when the format is empty, from a connection
/// of their own; a large text that comes in pieces is read whole, and the owner is given the limit for each piece.
/// Waits as ClipboardOwnerFormats does. The primary selection, what was last selected, is read in place of the
/// clipboard when asked.
TOwnerContents ClipboardOwnerContents(const std::string& display, std::string_view format,
                                      const std::function<bool()>& stop, bool primary = false);

/// Whether one of an owner's formats is a form of text.
bool FormatsHoldText(const std::vector<std::string>& formats);

/// The X display that the application is on; empty on any other platform.
std::string ApplicationX11Display();

}  // namespace tessel
