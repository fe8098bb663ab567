#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/Object.h"

/// The desktop's clipboard. A format is a MIME type.
inline namespace tessel {

struct TClipboardData {
    std::string Format;
    std::string Bytes;
};

/// Whether a paste may find text, without waiting: our own contents answer at once, and another program's as its
/// formats were told, or true while they are still being asked, for the paste to read and see.
bool ClipboardHasText();
/// Whether the clipboard offers text, or the format, as far as is known without waiting: for the state of a Paste
/// command, which reads no contents. Ours answer at once; another program's formats are asked aside when it takes the
/// clipboard, and until its answer comes these tell what the last one said. ClipboardTextKnown is sent when an answer
/// changes either.
bool ClipboardOffersText();
bool ClipboardOffers(std::string_view format);
TEvent<>& ClipboardTextKnown();
/// The text of the contents when reading it takes no round trip: ours, or any on a platform where no other program
/// can own the clipboard. None while another program owns it, or when the contents hold no text.
std::optional<std::string> ClipboardLocalText();
/// Goes up with each change of the contents: what was learnt of them holds while it stays the same.
unsigned ClipboardGeneration();
/// The contents, read from their owner for a paste: a round trip that waits for the answer.
std::string ClipboardText();
/// How a read of the contents for a paste ended: Absent when they are not offered in the format.
enum class TClipboardRead { Read, Absent, NoAnswer };
using TClipboardReadDone = std::function<void(TClipboardRead, std::string)>;
/// Reads the contents in the format, or as text when it is empty, for a paste, without holding the window. Our own
/// contents are read at once, and the call comes before this returns; another program's are read aside, and the call
/// is posted to the receiver when they come, or after the time an owner is given to answer, and dropped if the
/// receiver dies first.
void ReadClipboard(std::string_view format, const TObject* receiver, TClipboardReadDone done);
/// As ReadClipboard, the text of the primary selection, which a middle click pastes.
void ReadPrimarySelection(const TObject* receiver, TClipboardReadDone done);
/// Replaces the contents with the text, and with the same in other formats.
void SetClipboardText(std::string_view text, const std::vector<TClipboardData>& otherFormats = {});

/// Of our own contents, without waiting: another program's answer as if they lacked the format, and are read with
/// ReadClipboard.
bool ClipboardHasFormat(std::string_view format);
std::optional<std::string> ClipboardData(std::string_view format);
void SetClipboardData(const std::vector<TClipboardData>& formats);

}  // namespace tessel
