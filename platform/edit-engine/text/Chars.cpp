/*
 * Classifies and measures characters and steps through UTF-8 text by what the user sees as one
 * character. Functions that take a text decode the character at a byte index and put it to those
 * that take a code; indexes inside the text must lie at a character's start.
 */
#include "edit-engine/text/Chars.h"

#include "base/Text.h"
#include "base/Utf8.h"

namespace qvreditu {
namespace {

constexpr char32_t LastBasicChar = 0xFFFF;
constexpr std::string_view Blanks = " \t";

int EncodedLength(char32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code <= LastBasicChar ? 3 : 4;
}

// Were U+0131 mapped to "I", 2 bytes would become 1, so it stays as it is.
char32_t IfSameLength(char32_t code, char32_t mapped) {
    return code <= LastBasicChar && EncodedLength(mapped) == EncodedLength(code) ? mapped : code;
}

bool HasNoWidth(std::string_view text, int index) {
    return EkGetCharWidth(DecodeUtf8(text, index).Code) == 0;
}

}  // namespace

char32_t EkToUpper(char32_t code) {
    return IfSameLength(code, ToUpper(code));
}

char32_t EkToLower(char32_t code) {
    return IfSameLength(code, ToLower(code));
}

// This asks ToLower itself, so a capital counts even where EkToLower leaves it alone.
bool EkIsUpper(char32_t code) {
    return code <= LastBasicChar && ToLower(code) != code;
}

bool EkIsWordChar(char32_t code) {
    if (code < 0x80)
        return IsAsciiLetter(static_cast<char>(code)) || IsDigit(static_cast<char>(code)) || code == '_';
    // The range is taken whole, including the middle dot U+30FB.
    bool kana = code >= 0x30A1 && code <= 0x30FE;
    return code <= LastBasicChar && (kana || IsLetterOrDigit(code) || IsCombiningMark(code));
}

int EkGetCharWidth(char32_t code) {
    // Control characters take a cell, so that they can be seen and deleted.
    return code <= 0xFF ? 1 : CharWidth(code);
}

bool IsWordCharAt(std::string_view text, int index) {
    return index >= 0 && index < std::ssize(text) && EkIsWordChar(DecodeUtf8(text, index).Code);
}

bool IsWordCharBefore(std::string_view text, int index) {
    return index > 0 && index <= std::ssize(text) &&
           IsWordCharAt(text, static_cast<int>(PreviousCharOffset(text, index)));
}

// Past the end an index simply counts on, without a limit. An "e" with U+0301 takes 1 + 2 bytes,
// so 0 leads to 3.
int NextGlyph(std::string_view text, int index) {
    if (index >= std::ssize(text))
        return index + 1;
    do
        index += DecodeUtf8(text, index).Length;
    while (index < std::ssize(text) && HasNoWidth(text, index));
    return index;
}

// It stops at 0 even if the text starts with a combining mark.
int PreviousGlyph(std::string_view text, int index) {
    if (index <= 0 || index > std::ssize(text))
        return index - 1;
    do
        index = static_cast<int>(PreviousCharOffset(text, index));
    while (index > 0 && HasNoWidth(text, index));
    return index;
}

// In a blank text the search gives npos, which min turns into the full length.
int IndentLength(std::string_view text) {
    return static_cast<int>(std::min(text.find_first_not_of(Blanks), text.size()));
}

// With nothing but blanks, npos + 1 wraps to 0.
int TrimmedLength(std::string_view text) {
    return static_cast<int>(text.find_last_not_of(Blanks) + 1);
}

}  // namespace qvreditu
