#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The desktop's clipboard. A format is a MIME type.
inline namespace tessel {

struct TClipboardData {
    std::string Format;
    std::string Bytes;
};

bool ClipboardHasText();
std::string ClipboardText();
/// Replaces the contents with the text, and with the same in other formats.
void SetClipboardText(std::string_view text, const std::vector<TClipboardData>& otherFormats = {});

bool ClipboardHasFormat(std::string_view format);
std::optional<std::string> ClipboardData(std::string_view format);
void SetClipboardData(const std::vector<TClipboardData>& formats);

}  // namespace tessel
