/*
 * Implements the text helpers: case mapping, comparison, search, splitting, quoting, masks and
 * number conversion. Functions that ignore case rest largely on NextFolded, which steps over one
 * character and answers its folded code, and on MatchTextAt, which runs it over two texts in step.
 * As the two cases of a letter may differ in length, searches take the end of a match from
 * MatchTextAt, not from the length of the part sought. Numbers are read by ParseWhole, which
 * accepts a text only if it is used up.
 */
#include "base/Text.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "base/Errors.h"
#include "base/Utf8.h"

inline namespace tessel {
namespace {

constexpr size_t npos = std::string_view::npos;

constexpr uint64_t EachByte(uint8_t value) {
    return 0x0101010101010101u * value;
}

/// Eight ASCII bytes with their capitals made small, as AsciiLower makes one.
constexpr uint64_t AsciiLower8(uint64_t bytes) {
    // Adding 0x3F lifts bytes from 'A' on to 0x80 or more, and adding 0x25 does so from '[' on, so
    // a top bit set in fromA but not in pastZ marks a capital. Shifted right by two it becomes
    // 0x20, the distance between the cases. Bytes must be below 0x80, or a sum could carry into
    // its neighbour.
    const uint64_t fromA = bytes + EachByte(0x80 - 'A'), pastZ = bytes + EachByte(0x80 - 'Z' - 1);
    return bytes | (fromA & ~pastZ & EachByte(0x80)) >> 2;
}
static_assert(AsciiLower8(0x405A415B7A61) == 0x407A615B7A61);

/// Steps over one character and answers it without its case. An invalid byte equals only itself.
char32_t NextFolded(std::string_view text, size_t& at) {
    // A code past Unicode equals no valid character, and adding the byte keeps different invalid
    // bytes apart: 0xFF becomes 0x1100FF.
    constexpr char32_t PastUnicode = 0x110000;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80)
        return AsciiLower(text[at++]);
    const auto decoded = DecodeUtf8(text, at);
    at += decoded.Length;
    return decoded.Valid ? ToLower(decoded.Code) : PastUnicode + byte;
}

/// Where the part ends if it stands at that offset, else npos. The two cases of a letter may differ in length.
size_t MatchTextAt(std::string_view text, size_t at, std::string_view part) {
    for (size_t index = 0; index < part.size();)
        if (at == text.size() || NextFolded(text, at) != NextFolded(part, index))
            return npos;
    return at;
}

std::string MapChars(std::string_view text, char (*mapAscii)(char), char32_t (*map)(char32_t)) {
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto decoded = DecodeUtf8(text, at);
        // A step of one byte goes through mapAscii, which alters ASCII letters alone, so a stray
        // byte is kept.
        if (decoded.Length == 1)
            result += mapAscii(text[at]);
        else
            AppendUtf8(result, map(decoded.Code));
        at += decoded.Length;
    }
    return result;
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// Matches one character against "?", a "[...]" set or a literal, and steps over that element of the mask.
bool MatchMaskElement(char32_t code, std::string_view mask, size_t& at) {
    // The search starts two bytes on, so a "]" right after the "[" belongs to the set: "[]a]"
    // matches "]" or "a". Without a closing bracket, "[" is a literal.
    const size_t close = mask[at] == '[' ? mask.find(']', at + 2) : npos;
    if (close == npos) {
        const char32_t wanted = NextFolded(mask, at);
        return wanted == '?' || wanted == code;
    }
    const bool negated = mask[++at] == '!';
    bool found = false;
    for (at += negated; at < close;) {
        const char32_t low = NextFolded(mask, at);
        // A "-" makes a range only if something stands between it and the closing bracket; in
        // "[a-]" it means itself. Both ends are folded, so "[A-F]" matches "c".
        const char32_t high = mask[at] == '-' && at + 1 < close ? NextFolded(mask, ++at) : low;
        found |= code >= low && code <= high;
    }
    ++at;
    return found != negated;
}

// std::from_chars accepts neither leading blanks nor "+", so callers remove them first. An empty
// text, leftover characters and a value out of range all answer nullopt.
template <class T>
std::optional<T> ParseWhole(std::string_view text, auto... base) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base...);
    return error == std::errc{} && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

// The sign and the prefix are taken off here and the rest is parsed as unsigned, so a second sign,
// as in "--5", fails.
template <class TSigned>
std::optional<TSigned> ParseInteger(std::string_view text) {
    using TUnsigned = std::make_unsigned_t<TSigned>;
    text = WithoutLeadingBlanks(text);
    const bool negative = text.starts_with('-');
    text.remove_prefix(negative || text.starts_with('+'));
    const size_t hexPrefix = text.starts_with('$') ? 1 : StartsText(text, "0x") ? 2 : 0;
    const auto magnitude = ParseWhole<TUnsigned>(text.substr(hexPrefix), hexPrefix ? 16 : 10);
    // Negative numbers reach one further: for int the limit is 2147483647, or 2147483648 after
    // "-". Hexadecimal digits need only fit the unsigned type.
    const TUnsigned limit = TUnsigned(std::numeric_limits<TSigned>::max()) + negative;
    if (!magnitude || (!hexPrefix && *magnitude > limit))
        return std::nullopt;
    // Unsigned negation wraps, so the lowest value needs no special case: 0 - 2147483648 keeps its
    // bits, which as an int are -2147483648.
    return static_cast<TSigned>(negative ? 0 - *magnitude : *magnitude);
}

int IndexIn(std::string_view text, const auto& items) {
    const auto found = std::ranges::find_if(items, [&](std::string_view item) { return SameText(item, text); });
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

}  // namespace

std::string LowerCase(std::string_view text) {
    return MapChars(text, AsciiLower, ToLower);
}

std::string UpperCase(std::string_view text) {
    return MapChars(text, AsciiUpper, ToUpper);
}

// Answers -1, 0 or 1 by the first difference between folded codes. The paths for eight bytes, one
// byte and one character must agree on that order, since TTextMap and sorted lists depend on it.
int CompareText(std::string_view a, std::string_view b) {
    size_t inA = 0, inB = 0;
    while (inA < a.size() && inB < b.size()) {
        // Most names are ASCII, whose letters fold eight at a time without decoding, and those compared share long
        // runs of the same bytes: the settings' keys alone are compared some hundred thousand times as the IDE starts.
        if constexpr (std::endian::native == std::endian::little)
            if (inA + 8 <= a.size() && inB + 8 <= b.size()) {
                uint64_t left8 = 0, right8 = 0;
                std::memcpy(&left8, a.data() + inA, 8);
                std::memcpy(&right8, b.data() + inB, 8);
                if (((left8 | right8) & EachByte(0x80)) == 0) {
                    if (left8 != right8) {
                        left8 = AsciiLower8(left8), right8 = AsciiLower8(right8);
                        if (left8 != right8) {
                            // On a little-endian machine the lowest byte comes first in the text.
                            // Rounding the lowest differing bit down to a multiple of 8 finds its
                            // byte: "a" against "c" in third place first differ at bit 17, which
                            // gives 16.
                            const int first = std::countr_zero(left8 ^ right8) & ~7;
                            return ((left8 >> first) & 0xFF) < ((right8 >> first) & 0xFF) ? -1 : 1;
                        }
                    }
                    inA += 8, inB += 8;
                    continue;
                }
            }
        // Both bytes must be ASCII here; if either is not, both sides go through NextFolded.
        if (const auto x = static_cast<unsigned char>(a[inA]), y = static_cast<unsigned char>(b[inB]); (x | y) < 0x80) {
            if (x != y) {
                const char left = AsciiLower(a[inA]), right = AsciiLower(b[inB]);
                if (left != right)
                    return left < right ? -1 : 1;
            }
            ++inA, ++inB;
            continue;
        }
        const char32_t left = NextFolded(a, inA), right = NextFolded(b, inB);
        if (left != right)
            return left < right ? -1 : 1;
    }
    // At least one text is used up here. "ab" against "abc" gives 0 - 1, so the shorter comes
    // first.
    return (inA < a.size()) - (inB < b.size());
}

int CompareNames(std::string_view a, std::string_view b) {
    const auto number = [](std::string_view text, size_t& at) {
        const size_t start = at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        std::string_view digits = text.substr(start, at - start);
        // In a run of zeros no other digit is found, and the minimum then removes the whole run,
        // so zero becomes an empty text.
        digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
        return digits;
    };
    size_t inA = 0, inB = 0;
    int tie = 0;
    while (inA < a.size() && inB < b.size()) {
        if (IsDigit(a[inA]) && IsDigit(b[inB])) {
            const size_t startA = inA, startB = inB;
            const std::string_view x = number(a, inA), y = number(b, inB);
            // Without leading zeros, more digits mean a larger number, and equally many compare as
            // text. No value is computed, so a long run cannot overflow.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int order = x.compare(y))
                return order < 0 ? -1 : 1;
            // The numbers are equal here, so the runs differ only in leading zeros. The first such
            // difference is kept: "a1" goes before "a01".
            if (!tie && inA - startA != inB - startB)
                tie = inA - startA < inB - startB ? -1 : 1;
            continue;
        }
        const char32_t left = NextFolded(a, inA), right = NextFolded(b, inB);
        if (left != right)
            return left < right ? -1 : 1;
    }
    // Leftover text outweighs the zeros: "a01" comes before "a1b".
    if (const int longer = (inA < a.size()) - (inB < b.size()))
        return longer;
    return tie;
}

bool SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

bool StartsText(std::string_view text, std::string_view prefix) {
    return MatchTextAt(text, 0, prefix) != npos;
}

bool EndsText(std::string_view text, std::string_view suffix) {
    size_t start = text.size();
    // Counts characters back from the end, since a suffix in the other case may take up a
    // different number of bytes.
    for (size_t count = CharCount(suffix); count > 0; --count)
        start = PreviousCharOffset(text, start);
    return SameText(text.substr(start), suffix);
}

size_t FindText(std::string_view text, std::string_view part, size_t from) {
    for (size_t at = from; at < text.size(); NextFolded(text, at))
        if (MatchTextAt(text, at, part) != npos)
            return at;
    // The loop does not run at the end of the text, where an empty part still matches.
    return part.empty() && from == text.size() ? from : npos;
}

bool ContainsText(std::string_view text, std::string_view part) {
    return FindText(text, part) != npos;
}

bool ContainsStr(std::string_view text, std::string_view part) {
    return text.find(part) != npos;
}

int IndexText(std::string_view text, std::span<const std::string> items) {
    return IndexIn(text, items);
}

int IndexText(std::string_view text, std::initializer_list<std::string_view> items) {
    return IndexIn(text, items);
}

std::string_view TrimView(std::string_view text) {
    return WithoutTrailingBlanks(WithoutLeadingBlanks(text));
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::string TrimLeft(std::string_view text) {
    return std::string(WithoutLeadingBlanks(text));
}

std::string TrimRight(std::string_view text) {
    return std::string(WithoutTrailingBlanks(text));
}

std::string ReplaceStr(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    size_t done = 0;
    // The search resumes behind the match, so inserted text is not searched again: replacing "aa"
    // by "b" in "aaa" gives "ba". An empty `from` would match without end, so it replaces nothing.
    for (size_t at; !from.empty() && (at = text.find(from, done)) != npos; done = at + from.size())
        result.append(text.substr(done, at - done)).append(to);
    return result.append(text.substr(done));
}

std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    size_t done = 0;
    // The match may be longer or shorter than `from`, so its end is asked for.
    for (size_t at; !from.empty() && (at = FindText(text, from, done)) != npos; done = MatchTextAt(text, at, from))
        result.append(text.substr(done, at - done)).append(to);
    return result.append(text.substr(done));
}

std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string result;
    for (std::string_view part : parts)
        result += part;
    return result;
}

TStrings Split(std::string_view text, std::string_view delimiter) {
    TStrings pieces;
    for (size_t at; !delimiter.empty() && (at = text.find(delimiter)) != npos;) {
        pieces.emplace_back(text.substr(0, at));
        text.remove_prefix(at + delimiter.size());
    }
    pieces.emplace_back(text);
    return pieces;
}

TStrings SplitList(std::string_view text, char delimiter) {
    TStrings items;
    for (const auto& piece : Split(text, {&delimiter, 1}))
        if (const auto item = TrimView(piece); !item.empty())
            items.emplace_back(item);
    return items;
}

TStrings SplitLines(std::string_view text) {
    TStrings lines;
    while (!text.empty()) {
        text.remove_prefix(lines.emplace_back(text.substr(0, text.find_first_of(CRLF))).size());
        // Removes 2 bytes for CR LF, 1 for a lone CR or LF and 0 when the text is used up.
        text.remove_prefix(text.starts_with(CRLF) ? 2 : !text.empty());
    }
    return lines;
}

std::string Join(std::span<const std::string> items, std::string_view delimiter) {
    std::string result;
    // The first item is known by its address, so an empty first item still gets a delimiter after
    // it.
    for (const auto& item : items)
        result.append(&item == items.data() ? "" : delimiter).append(item);
    return result;
}

std::string AdjustLineBreaks(std::string_view text, std::string_view lineBreak) {
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n') {
            result += text[at];
            continue;
        }
        result += lineBreak;
        at += text.substr(at).starts_with(CRLF);
    }
    return result;
}

std::string QuotedStr(std::string_view text, char quote) {
    return quote + ReplaceStr(text, {&quote, 1}, std::string(2, quote)) + quote;
}

// Each turn takes the stretch up to the next quote. If another quote follows directly, the two
// stand for one, and the second opens the next stretch: 'it''s' yields "it", a quote, then "s".
// Whatever follows the closing quote stays in `text`.
std::string ExtractQuotedStr(std::string_view& text, char quote) {
    std::string contents;
    while (text.starts_with(quote)) {
        const auto stretch = text.substr(1, text.find(quote, 1) - 1);
        contents += stretch;
        // Without a closing quote the stretch is the whole rest, and the minimum keeps the removal
        // within the text.
        text.remove_prefix(std::min(stretch.size() + 2, text.size()));
        if (text.starts_with(quote))
            contents += quote;
    }
    return contents;
}

std::string DequotedStr(std::string_view text, char quote) {
    return text.starts_with(quote) ? ExtractQuotedStr(text, quote) : std::string(text);
}

bool IsValidIdent(std::string_view text, bool allowDots) {
    bool atStart = true;
    for (size_t at = 0; at < text.size();) {
        const char32_t code = NextFolded(text, at);
        const bool continues = IsLetterOrDigit(code) || IsCombiningMark(code) || (code == '.' && allowDots);
        if (code != '_' && !(atStart ? IsLetter(code) : continues))
            return false;
        // A dot starts a new part, which again needs a letter or "_" first. So "a..b" fails in the
        // loop, while "a." and an empty text end with atStart set and fail below.
        atStart = code == '.';
    }
    return !atStart;
}

std::string StripHotkey(std::string_view caption) {
    std::string result;
    // The character after a "&" is copied without being looked at, which leaves one "&" of a pair.
    // A "&" at the very end is dropped.
    for (size_t at = 0; at < caption.size(); ++at)
        if (caption[at] != '&' || ++at < caption.size())
            result += caption[at];
    return result;
}

bool MatchesMask(std::string_view text, std::string_view mask) {
    if (mask == "*.*")
        return true;
    // Only the latest star ever needs another try, so the time is at most the product of the lengths.
    size_t inText = 0, inMask = 0, afterStar = npos, starTakesUpTo = 0;
    while (inText < text.size()) {
        if (inMask < mask.size() && mask[inMask] == '*') {
            // A star takes nothing at first. When a later element fails, the star takes one more
            // character and matching resumes right behind it: "*bd" on "abcbd" fails at "c", then
            // succeeds from the second "b".
            afterStar = ++inMask;
            starTakesUpTo = inText;
        } else if (inMask == mask.size() || !MatchMaskElement(NextFolded(text, inText), mask, inMask)) {
            if (afterStar == npos)
                return false;
            NextFolded(text, starTakesUpTo);
            inText = starTakesUpTo;
            inMask = afterStar;
        }
    }
    // The text is used up, so what remains of the mask may only be stars.
    return mask.find_first_not_of('*', inMask) == npos;
}

std::optional<int64_t> TryStrToInt64(std::string_view text) {
    return ParseInteger<int64_t>(text);
}

std::optional<int> TryStrToInt(std::string_view text) {
    return ParseInteger<int>(text);
}

int StrToIntDef(std::string_view text, int fallback) {
    return TryStrToInt(text).value_or(fallback);
}

int StrToInt(std::string_view text) {
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EConvertError(Concat({"'", text, "' is not a valid integer value"}));
}

std::optional<double> TryStrToFloat(std::string_view text) {
    text = TrimView(text);
    // std::from_chars rejects a leading "+", so it is skipped here.
    return ParseWhole<double>(text.substr(text.starts_with('+')));
}

std::optional<bool> TryStrToBool(std::string_view text) {
    if (const int index = IndexText(TrimView(text), {"false", "true"}); index >= 0)
        return index == 1;
    const auto number = TryStrToInt64(text);
    return number ? std::optional(*number != 0) : std::nullopt;
}

std::string IntToHex(uint64_t value, int digits) {
    // 64 bits make at most 16 hexadecimal digits. `digits` is a minimum and cuts nothing off: 255
    // with 4 gives "00FF".
    char buffer[16];
    const std::string hex = UpperCase({buffer, std::to_chars(buffer, std::end(buffer), value, 16).ptr});
    return std::string(std::max(0, digits - static_cast<int>(hex.size())), '0') + hex;
}

std::string FloatToStr(double value) {
    // Up to 15 significant digits, without trailing zeros: 0.1 + 0.2 gives "0.3", and 1e20 gives
    // "1E+20".
    char buffer[32];
    return UpperCase({buffer, std::to_chars(buffer, std::end(buffer), value, std::chars_format::general, 15).ptr});
}

std::string BytesToHex(std::string_view bytes) {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::string hex;
    // The byte must be unsigned, or values from 0x80 on would give negative indexes.
    for (unsigned char byte : bytes)
        hex += {Digits[byte / 16], Digits[byte % 16]};
    return hex;
}

std::optional<std::string> HexToBytes(std::string_view hex) {
    std::string bytes;
    for (size_t at = 0; at < hex.size(); at += 2) {
        const auto byte = ParseWhole<uint8_t>(hex.substr(at, 2), 16);
        // A single digit left at the end would parse as a byte, so an odd length is refused here:
        // "ABC" answers nullopt.
        if (!byte || at + 1 == hex.size())
            return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

}  // namespace tessel
