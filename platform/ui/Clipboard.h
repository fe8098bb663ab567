#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"

/// The desktop's clipboard. A format is a MIME type.
inline namespace tessel {

struct TClipboardData {
    std::string Format;
    std::string Bytes;
};

/// Asks the program that owns the clipboard, and waits for its answer: for a paste, which needs the text next.
bool ClipboardHasText();
/// Whether the clipboard offers text, as far as is known without waiting: for the state of a Paste command. Ours
/// answers at once; another program's is asked aside when it takes the clipboard, and until its answer comes this
/// tells what the last one said. ClipboardTextKnown is sent when an answer changes it.
bool ClipboardOffersText();
TEvent<>& ClipboardTextKnown();
std::string ClipboardText();
/// Replaces the contents with the text, and with the same in other formats.
void SetClipboardText(std::string_view text, const std::vector<TClipboardData>& otherFormats = {});

bool ClipboardHasFormat(std::string_view format);
std::optional<std::string> ClipboardData(std::string_view format);
void SetClipboardData(const std::vector<TClipboardData>& formats);

}  // namespace tessel
