/*
 * Converts between UTF-8, which the program uses for text, and the encodings a file may have.
 * Decode and Encode work unit by unit from the Traits table and neither strip nor write a byte
 * order mark; DecodeText finds the mark, cuts it off and picks the encoding. For Ansi, ASCII runs
 * are copied whole and only the other characters are looked up. Transcode stands apart: it hands
 * any pair of named encodings to iconv and throws where the others substitute a character.
 */
#include "base/Encodings.h"

#include <iconv.h>

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Utf8.h"

inline namespace tessel {
namespace {

using namespace std::string_view_literals;

struct TEncodingTraits {
    std::string_view Preamble;
    size_t UnitSize;
    bool BigEndian;
};

// Indexed by the value of TEncoding, so the rows must stay in the order of that enumeration. The
// sv suffix keeps the zero bytes in the UTF-32 marks, where a plain literal would end.
constexpr TEncodingTraits Traits[] = {
    {"", 1, false},        {"\xEF\xBB\xBF", 1, false},   {"\xFF\xFE", 2, false},
    {"\xFE\xFF", 2, true}, {"\xFF\xFE\0\0"sv, 4, false}, {"\0\0\xFE\xFF"sv, 4, true},
};

/// What the bytes from 0x80 mean in code page 1252. The five unassigned ones stand for themselves, so that every
/// file survives a load and save.
constexpr std::u32string_view AnsiSpecials = U"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
constexpr char32_t FirstSpecial = 0x80, PastSpecials = 0xA0;
constexpr char32_t HighSurrogates = 0xD800, LowSurrogates = 0xDC00, SurrogateCount = 0x400, PastBasicPlane = 0x10000;

const TEncodingTraits& TraitsOf(TEncoding encoding) {
    return Traits[static_cast<int>(encoding)];
}

char32_t ReadUnit(std::string_view bytes, size_t at, const TEncodingTraits& traits) {
    // A unit cut off by the end of the bytes reads as the replacement character, so three bytes of
    // UTF-16 give one unit and one U+FFFD.
    if (at + traits.UnitSize > bytes.size())
        return ReplacementChar;
    char32_t unit = 0;
    // Takes the most significant byte first in either order: the little-endian bytes 3D D8 give
    // D83D.
    for (size_t index = 0; index < traits.UnitSize; ++index)
        unit = unit << 8 | static_cast<uint8_t>(bytes[at + (traits.BigEndian ? index : traits.UnitSize - 1 - index)]);
    return unit;
}

void AppendUnit(std::string& bytes, char32_t unit, const TEncodingTraits& traits) {
    for (size_t index = 0; index < traits.UnitSize; ++index)
        bytes += static_cast<char>(unit >> 8 * (traits.BigEndian ? traits.UnitSize - 1 - index : index));
}

/// How many bytes from the start are ASCII.
size_t AsciiRun(std::string_view text) {
    // Long stretches are passed over many bytes at a time.
    constexpr size_t Stretch = 256;
    size_t start = 0;
    // A stretch with any other byte in it ends this loop, and the search below finds the exact
    // place.
    while (text.size() - start >= Stretch && IsAscii(text.substr(start, Stretch)))
        start += Stretch;
    const std::string_view rest = text.substr(start);
    const auto other = std::ranges::find_if(rest, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return start + static_cast<size_t>(other - rest.begin());
}

std::optional<char32_t> ToAnsi(char32_t code) {
    // Below 0x80 and from 0xA0 to 0xFF, code page 1252 and Unicode agree.
    if (code < FirstSpecial || (code >= PastSpecials && code <= 0xFF))
        return code;
    const size_t special = AnsiSpecials.find(code);
    // The place in the table gives the byte: the euro sign is at 0 and becomes 0x80. A code such
    // as U+0085, which is not in the table, has no byte.
    return special == AnsiSpecials.npos ? std::nullopt : std::optional<char32_t>(FirstSpecial + special);
}

}  // namespace

std::string_view Preamble(TEncoding encoding) {
    return TraitsOf(encoding).Preamble;
}

std::optional<TEncoding> DetectPreamble(std::string_view bytes) {
    using enum TEncoding;
    for (TEncoding encoding : {Utf8, Utf32LE, Utf32BE, Utf16LE, Utf16BE})  // Utf16LE's mark starts Utf32LE's.
        if (bytes.starts_with(Preamble(encoding)))
            return encoding;
    return std::nullopt;
}

std::string Decode(std::string_view bytes, TEncoding encoding) {
    // Passed on unchecked, so malformed UTF-8 stays malformed.
    if (encoding == TEncoding::Utf8)
        return std::string(bytes);
    const auto& traits = TraitsOf(encoding);
    std::string text;
    text.reserve(bytes.size() / traits.UnitSize);
    for (size_t at = 0; at < bytes.size(); at += traits.UnitSize) {
        if (encoding == TEncoding::Ansi) {
            // Most of a source is ASCII, which stays as it is.
            const size_t plain = AsciiRun(bytes.substr(at));
            text.append(bytes.substr(at, plain));
            // Unless the text ends here, the next byte is 0x80 or above.
            if ((at += plain) == bytes.size())
                break;
        }
        char32_t code = ReadUnit(bytes, at, traits);
        if (encoding == TEncoding::Ansi && code >= FirstSpecial && code < PastSpecials) {
            code = AnsiSpecials[code - FirstSpecial];
        } else if (traits.UnitSize == 2 && code - HighSurrogates < SurrogateCount) {
            // The subtractions are unsigned, so a smaller unit wraps to a huge number and one
            // comparison checks both ends of the range. A high half without a low one is passed on
            // as it is, and the unit after it is read in its own turn.
            if (const char32_t low = ReadUnit(bytes, at + 2, traits) - LowSurrogates; low < SurrogateCount) {
                // D83D DE00 gives 10000 + 3D * 400 + 200 = 1F600, all in hexadecimal.
                code = PastBasicPlane + (code - HighSurrogates) * SurrogateCount + low;
                // Skips the low half; the loop's own step skips the high one.
                at += 2;
            }
        }
        AppendUtf8(text, code);
    }
    return text;
}

// Malformed UTF-8 and characters that Ansi lacks become a question mark and set lossy, which may
// be null. For UTF-8 the text is copied unchecked and lossy stays false.
std::string Encode(std::string_view text, TEncoding encoding, bool* lossy) {
    if (lossy)
        *lossy = false;
    if (encoding == TEncoding::Utf8)
        return std::string(text);
    const auto& traits = TraitsOf(encoding);
    std::string bytes;
    bytes.reserve(text.size() * traits.UnitSize);
    for (size_t at = 0; at < text.size();) {
        if (encoding == TEncoding::Ansi) {
            const size_t plain = AsciiRun(text.substr(at));
            bytes.append(text.substr(at, plain));
            if ((at += plain) == text.size())
                break;
        }
        const auto [code, length, valid] = DecodeUtf8(text, at);
        at += length;
        const auto unit = encoding == TEncoding::Ansi ? ToAnsi(code) : code;
        if (!valid || !unit) {
            AppendUnit(bytes, '?', traits);
            if (lossy)
                *lossy = true;
        } else if (traits.UnitSize == 2 && code >= PastBasicPlane) {
            AppendUnit(bytes, HighSurrogates + (code - PastBasicPlane) / SurrogateCount, traits);
            // 0x10000 is a multiple of 0x400, so it need not be subtracted for the remainder:
            // 1F600 gives D83D above and DE00 here.
            AppendUnit(bytes, LowSurrogates + code % SurrogateCount, traits);
        } else {
            AppendUnit(bytes, *unit, traits);
        }
    }
    return bytes;
}

// Tells beforehand whether Encode would have to substitute something, without building the bytes.
// The Unicode encodings can hold every character, so there only malformed text counts.
bool EncodesWithoutLoss(std::string_view text, TEncoding encoding) {
    if (encoding == TEncoding::Utf8)
        return true;
    if (encoding != TEncoding::Ansi)
        return IsValidUtf8(text);
    // Each round begins at a character that is not ASCII, and the step passes over the ASCII after
    // it.
    for (size_t at = AsciiRun(text); at < text.size(); at += AsciiRun(text.substr(at))) {
        const auto [code, length, valid] = DecodeUtf8(text, at);
        if (!valid || !ToAnsi(code))
            return false;
        at += length;
    }
    return true;
}

std::string DecodeText(std::string_view bytes) {
    if (const auto encoding = DetectPreamble(bytes))
        return Decode(bytes.substr(Preamble(*encoding).size()), *encoding);
    // Without a mark, bytes that are not valid UTF-8 are read as Ansi, which has a meaning for
    // every byte: a lone E9 at the end of a word becomes é.
    return Decode(bytes, IsValidUtf8(bytes) ? TEncoding::Utf8 : TEncoding::Ansi);
}

std::string Transcode(std::string_view bytes, std::string_view from, std::string_view to) {
    const auto failure = [&] { return EConvertError(Format("Cannot convert text from %s to %s", from, to)); };
    const iconv_t converter = iconv_open(std::string(to).c_str(), std::string(from).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw failure();
    TFinally done([&] { iconv_close(converter); });

    std::string result;
    // iconv wants a pointer to non-const characters but only moves it forward and does not write
    // to the input.
    char* input = const_cast<char*>(bytes.data());
    size_t inputLeft = bytes.size();
    for (bool finishing = false; !finishing;) {
        // Empty input goes straight to this last call.
        finishing = inputLeft == 0;  // A last call without input returns to the initial shift state.
        char buffer[4096], *output = buffer;
        size_t room = sizeof buffer;
        // E2BIG only says that the buffer is full: what was converted is appended and the next
        // round goes on from the moved input pointer. Invalid or cut-off input throws, and the
        // partial result is lost.
        if (iconv(converter, finishing ? nullptr : &input, &inputLeft, &output, &room) == size_t(-1) && errno != E2BIG)
            throw failure();
        result.append(buffer, output);
    }
    return result;
}

}  // namespace tessel
