#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Text is UTF-8 and positions are 0-based byte offsets. Functions named ...Text ignore case, in every script and
/// whatever the locale. Bytes that are not UTF-8 pass through unchanged.
inline namespace tessel {

using TStrings = std::vector<std::string>;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
/// A space or a control character.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);

int CompareText(std::string_view a, std::string_view b);
/// As CompareText, except that a run of digits counts as its number, as a user reads names: "Button2" before
/// "Button10", and "Button1: TButton" before "Button10: TButton". Leading zeros only break a tie.
int CompareNames(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view text, std::string_view prefix);
bool EndsText(std::string_view text, std::string_view suffix);
/// The offset of the first match at or after `from`, or npos.
size_t FindText(std::string_view text, std::string_view part, size_t from = 0);
bool ContainsText(std::string_view text, std::string_view part);
bool ContainsStr(std::string_view text, std::string_view part);
/// The index of the first item that is the same text, or -1.
int IndexText(std::string_view text, std::span<const std::string> items);
int IndexText(std::string_view text, std::initializer_list<std::string_view> items);

struct TLessText {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};
template <class T>
using TTextMap = std::map<std::string, T, TLessText>;
using TTextSet = std::set<std::string, TLessText>;

/// These remove blanks. TrimView answers a part of its argument.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string_view TrimView(std::string_view text);

std::string ReplaceStr(std::string_view text, std::string_view from, std::string_view to);
std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to);
std::string Concat(std::initializer_list<std::string_view> parts);

/// Every piece between delimiters, empty ones too; an empty text is one empty piece.
TStrings Split(std::string_view text, std::string_view delimiter);
/// The trimmed pieces that are not empty, as for a list of paths.
TStrings SplitList(std::string_view text, char delimiter = ';');
/// Lines end in CR LF, LF or CR. A final line end starts no further line.
TStrings SplitLines(std::string_view text);
std::string Join(std::span<const std::string> items, std::string_view delimiter);

inline constexpr std::string_view CRLF = "\r\n";
/// Makes every line end the given one.
std::string AdjustLineBreaks(std::string_view text, std::string_view lineBreak);

/// The text in quotes, with the quotes inside it doubled.
std::string QuotedStr(std::string_view text, char quote = '\'');
/// Takes the quoted string that starts `text` off it and answers its contents.
std::string ExtractQuotedStr(std::string_view& text, char quote = '\'');
/// Undoes QuotedStr. A text that does not start with the quote is answered as it is.
std::string DequotedStr(std::string_view text, char quote = '\'');

/// Whether it is a Pascal identifier, or with `allowDots` several joined by dots. Letters of any script count.
bool IsValidIdent(std::string_view text, bool allowDots = false);
/// A caption without its accelerator marks: "&&" becomes "&", a single "&" goes.
std::string StripHotkey(std::string_view caption);
/// Matches the whole text against a mask with "*", "?" and "[a-z]", ignoring case. "*.*" matches everything.
bool MatchesMask(std::string_view text, std::string_view mask);

/// Decimal, or hexadecimal after "$" or "0x", with an optional sign and leading blanks.
std::optional<int64_t> TryStrToInt64(std::string_view text);
/// Hexadecimal may use all 32 bits: "$FFFFFFFF" is -1.
std::optional<int> TryStrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int fallback);
/// Throws EConvertError.
int StrToInt(std::string_view text);
/// The decimal separator is always ".".
std::optional<double> TryStrToFloat(std::string_view text);
/// "true" or "false" in any case, or a number that is true unless 0.
std::optional<bool> TryStrToBool(std::string_view text);
std::string IntToHex(uint64_t value, int digits);
std::string FloatToStr(double value);

std::string BytesToHex(std::string_view bytes);
std::optional<std::string> HexToBytes(std::string_view hex);

}  // namespace tessel
