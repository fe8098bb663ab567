#pragma once

#include <string>
#include <string_view>

inline namespace tessel {

inline constexpr char32_t ReplacementChar = 0xFFFD;

struct TDecodedChar {
    char32_t Code;
    int Length;
    bool Valid;
};

constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

/// The character at an offset inside the text. A byte that starts none is ReplacementChar, one byte long.
TDecodedChar DecodeUtf8(std::string_view text, size_t offset);
/// Where the character before the offset starts, stepping as DecodeUtf8 would.
size_t PreviousCharOffset(std::string_view text, size_t offset);
void AppendUtf8(std::string& text, char32_t code);
std::string EncodeUtf8(char32_t code);

bool IsAscii(std::string_view text);
bool IsValidUtf8(std::string_view text);
size_t CharCount(std::string_view text);
/// The first `count` characters.
std::string_view LeftChars(std::string_view text, size_t count);

char32_t ToLower(char32_t code);
char32_t ToUpper(char32_t code);
bool IsLetter(char32_t code);
bool IsLetterOrDigit(char32_t code);
bool IsCombiningMark(char32_t code);
/// The cells that it takes in a fixed font: 0, 1 or 2.
int CharWidth(char32_t code);

}  // namespace tessel
