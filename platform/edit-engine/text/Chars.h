#pragma once

#include <string_view>

/// How the editor classes characters. Those above U+FFFF have no case and belong to no word.
namespace qvreditu {

/// A character keeps its case where the other case has another length in UTF-8, so that positions stay valid.
char32_t EkToUpper(char32_t code);
char32_t EkToLower(char32_t code);
bool EkIsUpper(char32_t code);
bool EkIsWordChar(char32_t code);
constexpr bool EkIsWhiteSpace(char32_t code) {
    return code == ' ' || code == '\t';
}
inline bool EkIsSpecialChar(char32_t code) {
    return !EkIsWordChar(code) && !EkIsWhiteSpace(code);
}
/// The cells that it takes: 0 for a combining mark, 2 for a wide character, else 1.
int EkGetCharWidth(char32_t code);

/// False outside the text.
bool IsWordCharAt(std::string_view text, int index);
bool IsWordCharBefore(std::string_view text, int index);

/// These step over one character together with its combining marks.
int NextGlyph(std::string_view text, int index);
int PreviousGlyph(std::string_view text, int index);

/// The number of spaces and tabs that the text starts with.
int IndentLength(std::string_view text);
/// The text's length without its trailing spaces and tabs.
int TrimmedLength(std::string_view text);

}  // namespace qvreditu
