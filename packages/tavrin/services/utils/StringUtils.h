#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace tavrin {

/// The items of a comma-separated text, in which an item may stand in single quotes. Blanks belong to plain items.
class TDelimitedString {
public:
    explicit TDelimitedString(std::string_view text = {}) { SetTextString(text); }

    void SetTextString(std::string_view text);
    int GetItemCount() const { return static_cast<int>(FItems.size()); }
    /// Empty for an index that has no item.
    std::string GetItem(int index) const;

private:
    TStrings FItems;
};

/// The leading run of the given characters.
std::string GetToken(std::string_view text, std::string_view characters);
/// The first of the given characters that the text holds, or nothing.
std::string HasToken(std::string_view text, std::string_view characters);
/// Whether the text holds no others than the given characters.
bool CompToken(std::string_view text, std::string_view characters);

/// Without its first and last character, if each is a single or double quote.
std::string StripQuotes(std::string_view text);
/// In double quotes if it holds a blank.
std::string QuoteFileName(std::string_view fileName);
/// Trimmed, and in double quotes if it holds a blank or comma and has none yet.
std::string FixFileSpaces(std::string_view fileName);
/// The pieces that are not empty. A stretch in double quotes is not cut, and keeps its quotes.
TStrings SplitOutsideQuotes(std::string_view text, char delimiter);

/// Joins the parts, leaving out the empty ones at the front.
std::string Combine(std::span<const std::string> parts, std::string_view delimiter);
/// The list with one more item; an empty item adds nothing.
[[nodiscard]] std::string AppendDelimitedStrings(std::string_view list, std::string_view item,
                                                 std::string_view delimiter);
[[nodiscard]] std::string AppendPath(std::string_view paths, std::string_view directory);

/// Whether it holds a character beyond U+00FF.
bool ContainsNonANSIChars(std::string_view text);
/// Whether the bytes look like UTF-16 or UTF-32 text.
bool IsUnicodeText(std::string_view bytes);

/// Drops the arguments that start with one of the prefixes. With `exact`, only "+" or "-" may follow the prefix.
std::string RemoveOptions(std::string_view commandLine, const TStrings& prefixes, bool exact);

std::string BytesToBase64(std::string_view bytes);
/// Skips whatever is not of the alphabet.
std::string Base64ToBytes(std::string_view base64);
/// Undoes the "+" and "%XX" of a URL. Throws EConvertError.
std::string HTTPDecode(std::string_view text);

/// A label's caption without accelerator marks and final colon.
std::string LabelDisplayName(std::string_view caption);

}  // namespace tavrin
