#pragma once

/// The classes of characters that languages with Unicode identifiers use.
inline namespace tessel {

/// Not the line ends.
bool IsWhiteSpaceChar(char32_t code);
bool IsIdentifierStartChar(char32_t code);
bool IsIdentifierPartChar(char32_t code);

}  // namespace tessel
