#pragma once

#include <optional>
#include <string>
#include <string_view>

inline namespace tessel {

/// Ansi is code page 1252.
enum class TEncoding { Ansi, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

/// The byte-order mark; Ansi has none.
std::string_view Preamble(TEncoding encoding);
/// The encoding whose byte-order mark starts the bytes.
std::optional<TEncoding> DetectPreamble(std::string_view bytes);

/// Converts to UTF-8. What cannot be read becomes U+FFFD, except that UTF-8 is taken as it is.
std::string Decode(std::string_view bytes, TEncoding encoding);
/// Converts from UTF-8, without a byte-order mark. What the encoding lacks becomes "?" and sets `lossy`.
std::string Encode(std::string_view text, TEncoding encoding, bool* lossy = nullptr);
/// Whether Encode keeps every character of the text: a look at it that makes no bytes.
bool EncodesWithoutLoss(std::string_view text, TEncoding encoding);
/// The text of a file: by its byte-order mark, else UTF-8 if it is valid as that, else Ansi.
std::string DecodeText(std::string_view bytes);

/// Converts between any two character sets that the system knows by name. Throws EConvertError.
std::string Transcode(std::string_view bytes, std::string_view from, std::string_view to);

}  // namespace tessel
