/*
 * Converts between memory bytes and text for a dump, and searches memory for a byte pattern. Typed
 * text is split into tokens, each goes through the caller's evaluator, and the result is written
 * through a capped byte writer; a token that fails becomes literal text or an error, depending on
 * the flags. The search is a state machine fed one block at a time, and SearchMemory is the loop
 * that drives it with a blocking reader.
 */
#include "controls/cpu/CpuValues.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/Utf8.h"

inline namespace kiriv {

std::string FormatCpuAddress(TCpuAddress address) {
    return address <= 0xFFFFFFFFu ? Format("%.8x", address) : Format("%.16x", address);
}

std::string FormatDumpElement(std::span<const uint8_t> bytes, TViewType type) {
    uint64_t value = 0;
    // Goes from the highest byte down, so the first byte ends up least significant: 34 12 becomes
    // 0x1234. At most eight bytes fit, which is why the floating-point cases copy from the span
    // instead.
    for (size_t i = std::min(bytes.size(), sizeof value); i-- > 0;)
        value = value << 8 | bytes[i];
    // Rejects the control codes 0 to 31, 127 and 0x80 to 0x9F.
    const auto printable = [](uint64_t code) { return code >= 32 && code != 127 && !(code >= 0x80 && code < 0xA0); };
    switch (type) {
        case TViewType::Singles: {
            float single = 0;
            // A span shorter than the element leaves the remaining bytes of the zeroed variable as
            // they are.
            std::memcpy(&single, bytes.data(), std::min(bytes.size(), sizeof single));
            return Format("%g", static_cast<double>(single));
        }
        case TViewType::Doubles: {
            double real = 0;
            std::memcpy(&real, bytes.data(), std::min(bytes.size(), sizeof real));
            return Format("%g", real);
        }
        case TViewType::Extendeds: {
            long double extended = 0;
            std::memcpy(&extended, bytes.data(), std::min<size_t>(bytes.size(), 10));
            return Format("%g", static_cast<double>(extended));
        }
        case TViewType::MultiByte:
            return value < 0x80 && printable(value) ? std::string(1, static_cast<char>(value)) : ".";
        case TViewType::Utf8: {
            if (bytes.empty() || IsUtf8Continuation(static_cast<char>(bytes[0])))
                return " ";
            // The whole span is decoded, not just the first byte, so the caller has to pass the
            // bytes that follow for a longer sequence to show.
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            const TDecodedChar c = DecodeUtf8(text, 0);
            return c.Valid && printable(c.Code) ? EncodeUtf8(c.Code) : ".";
        }
        case TViewType::Unicode:
            // Half of a surrogate pair is no character by itself, so it shows as a dot.
            return printable(value) && !(value >= 0xD800 && value < 0xE000) ? EncodeUtf8(static_cast<char32_t>(value)) : ".";
        default:
            return Format("%.*x", static_cast<int>(BytesPerElement(type) * 2), value);
    }
}

std::string DumpCharacters(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t byte : bytes)
        text += byte >= 32 && byte < 127 ? static_cast<char>(byte) : '.';
    return text;
}

namespace {

/// A number as the evaluator writes it: decimal, or hexadecimal after "$" or "0x", with a sign allowed. Hexadecimal
/// may use every bit of the width.
std::optional<uint64_t> ReadNumber(std::string text, bool wide) {
    // Turns the ":1F" form into "$1F", so one hexadecimal branch below serves both.
    if (text.starts_with(':'))
        text[0] = '$';
    const std::string trimmed = Trim(text);
    std::string_view digits = trimmed;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);
    int base = 10;
    if (digits.starts_with('$')) {
        digits.remove_prefix(1);
        base = 16;
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The digits must be used up to the end, so "12x" is refused, as are a lone sign or prefix and
    // a value beyond 64 bits.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return {};
    const uint64_t limit = wide ? UINT64_MAX : UINT32_MAX;
    if (value > limit)
        return {};
    // The magnitude was checked against the limit before this, and negation then wraps within the
    // width: "-1" gives 0xFFFFFFFF when narrow and all 64 bits set when wide.
    if (negative)
        value = (0 - value) & limit;
    return value;
}

class TByteWriter {
public:
    explicit TByteWriter(std::vector<uint8_t>& bytes) : FBytes(bytes) {}

    // Bytes past MaxParsedBytes are dropped silently, so callers need no length check of their
    // own.
    void Put(uint8_t byte) {
        if (FBytes.size() < MaxParsedBytes)
            FBytes.push_back(byte);
    }
    void PutZeros(size_t count) {
        for (size_t i = 0; i < count; ++i)
            Put(0);
    }
    /// Least significant byte first, as many as the value needs but at least one.
    void PutValue(uint64_t value) {
        // Testing at the end makes zero still write one byte. 0x1234 writes 34 12.
        do {
            Put(static_cast<uint8_t>(value));
            value >>= 8;
        } while (value != 0);
    }
    void PutRaw(const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            Put(static_cast<const uint8_t*>(data)[i]);
    }
    size_t Size() const { return FBytes.size(); }
    /// Moves the end to an element boundary, padding or cutting what the value wrote past it.
    void EndSlot(size_t slotStart, size_t slotSize) {
        // In a two-byte slot, 5 is padded to 05 00, while 0x12345 wrote 45 23 01 and is cut to 45
        // 23. Near the cap the slot itself may come out short.
        FBytes.resize(std::min(slotStart + slotSize, MaxParsedBytes), 0);
    }

private:
    std::vector<uint8_t>& FBytes;
};

void PutFloat(TByteWriter& out, TViewType type, long double value) {
    switch (type) {
        case TViewType::Singles: {
            const float single = static_cast<float>(value);
            out.PutRaw(&single, sizeof single);
            break;
        }
        case TViewType::Doubles: {
            const double real = static_cast<double>(value);
            out.PutRaw(&real, sizeof real);
            break;
        }
        default: {
            // The x87 extended format is the first ten bytes of a long double.
            uint8_t bytes[sizeof(long double)] = {};
            std::memcpy(bytes, &value, sizeof value);
            out.PutRaw(bytes, 10);
            break;
        }
    }
}

void PutLiteral(TByteWriter& out, std::string_view token, TViewType type) {
    // The token is taken as UTF-8 already, so its bytes go out unchanged; other views go through
    // UTF-16 units.
    if (type == TViewType::Utf8) {
        out.PutRaw(token.data(), token.size());
        return;
    }
    for (size_t offset = 0; offset < token.size();) {
        const TDecodedChar c = DecodeUtf8(token, offset);
        offset += c.Length;
        std::u16string units;
        if (c.Code > 0xFFFF) {
            // Splits a code point above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is
            // 0xF600, giving 0xD83D and 0xDE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c.Code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c.Code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c.Code));
        }
        for (const char16_t unit : units) {
            out.Put(static_cast<uint8_t>(unit));
            if (type == TViewType::MultiByte || type == TViewType::Unicode)
                out.Put(static_cast<uint8_t>(unit >> 8));
        }
    }
}

/// Writes the token's value; throws Exception when it has none.
void PutEvaluated(TByteWriter& out, const TTokenValue& value, TViewType type, bool aligned) {
    const bool wide = type == TViewType::DWords || type == TViewType::QWords;
    // Floating-point conversion happens only with aligned elements. Without alignment, a
    // floating-point view reads its tokens as integers and writes just the bytes they need.
    if (aligned && IsFloatView(type)) {
        long double number = 0;
        if (value.Address) {
            number = static_cast<long double>(*value.Address);
        } else if (const auto parsed = TryStrToFloat(Trim(value.Text))) {
            number = *parsed;
        } else {
            throw EConvertError(Format("'%s' is not a valid floating point value", value.Text));
        }
        PutFloat(out, type, number);
        return;
    }
    uint64_t number = 0;
    if (value.Address) {
        // An address too large for a narrow view loses its upper half, whereas a typed number that
        // large is refused by ReadNumber.
        number = wide ? *value.Address : *value.Address & UINT32_MAX;
    } else if (const auto parsed = ReadNumber(value.Text, wide)) {
        number = *parsed;
    } else {
        throw EConvertError(Format("'%s' is not a valid integer value", value.Text));
    }
    if (!aligned) {
        out.PutValue(number);
        return;
    }
    size_t slot = 1;
    if (type == TViewType::DWords)
        slot = 4;
    else if (type == TViewType::QWords)
        slot = 8;
    else if (type == TViewType::Words || type == TViewType::Unicode)
        slot = 2;
    const size_t start = out.Size();
    out.PutValue(number);
    out.EndSlot(start, slot);
}

}  // namespace

TParsedBytes ParseCpuInput(std::string_view text, const TTokenEvaluator& evaluate, TViewType type, TParseFlags flags) {
    TParsedBytes result;
    TByteWriter out(result.Bytes);
    const auto parseToken = [&](std::string_view token) {
        try {
            // PutEvaluated throws before it writes anything, so the literal fallback starts at the
            // same place and leaves no partial value behind. The catch covers both a failing
            // evaluator and result text that is not a number.
            PutEvaluated(out, evaluate(token), type, flags.Has(TParseFlag::AlignmentSize));
        } catch (const Exception& error) {
            if (flags.Has(TParseFlag::NoStrings))
                result.Errors.push_back(error.Message());
            else
                PutLiteral(out, token, type);
        }
    };
    if (flags.Has(TParseFlag::NoSpaceSeparator)) {
        parseToken(text);
        return result;
    }
    // Every single blank ends a token, so two in a row give an empty one.
    for (size_t start = 0;;) {
        const size_t blank = text.find(' ', start);
        parseToken(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
        if (blank == std::string_view::npos)
            break;
        start = blank + 1;
    }
    return result;
}

// Runs the real parser with an evaluator that always throws, so the splitting rules live in one
// place. Repeated tokens are listed once, in order of first appearance: "1 2 1" gives "1" and "2".
// The parsed bytes and errors are discarded.
std::vector<std::string> CpuInputTokens(std::string_view text, TParseFlags flags) {
    std::vector<std::string> tokens;
    // As ParseCpuInput splits the text: each token that it asks for is noted, and read as literal text meanwhile.
    ParseCpuInput(
        text,
        [&](std::string_view token) -> TTokenValue {
            if (std::find(tokens.begin(), tokens.end(), token) == tokens.end())
                tokens.emplace_back(token);
            throw Exception("not evaluated yet");
        },
        TViewType::Bytes, flags);
    return tokens;
}

// An empty pattern ends the search at once, which also keeps the pattern length less one in Take
// from wrapping below zero. A block size of at least one lets an empty block count as short and so
// end the search.
TMemorySearch::TMemorySearch(TCpuAddress start, std::vector<uint8_t> pattern, size_t blockSize)
    : FStart(start), FWindowStart(start), FReadAt(start), FPattern(std::move(pattern)),
      FBlockSize(std::max<size_t>(blockSize, 1)), FEnded(FPattern.empty()) {}

void TMemorySearch::Take(std::span<const uint8_t> block) {
    if (FEnded)
        return;
    // A short block is still searched; it ends the search only if the pattern is not in it.
    const bool last = block.size() < FBlockSize;
    FWindow.insert(FWindow.end(), block.begin(), block.end());
    // Kept to notice the read address wrapping past the top of the address space, where the sum
    // comes out smaller than before.
    const TCpuAddress before = FReadAt;
    FReadAt += block.size();
    const auto found = std::search(FWindow.begin(), FWindow.end(), FPattern.begin(), FPattern.end());
    if (found != FWindow.end()) {
        FFound = FWindowStart + static_cast<TCpuAddress>(found - FWindow.begin());
        FEnded = true;
        return;
    }
    // The end of readable memory, or of the address space.
    if (last || FReadAt < before) {
        FEnded = true;
        return;
    }
    // Keeps FWindowStart plus the window's size equal to FReadAt. With a 4-byte pattern and a
    // first block of 1024, 3 bytes stay and the window start moves on by 1021, so a match
    // beginning at offset 1022 is found with the next block. The kept tail is too short to hold a
    // match already searched for.
    const size_t keep = std::min(FWindow.size(), FPattern.size() - 1);
    FWindowStart += FWindow.size() - keep;
    FWindow.erase(FWindow.begin(), FWindow.end() - static_cast<std::ptrdiff_t>(keep));
}

std::optional<TCpuAddress> SearchMemory(const TMemoryReader& read, TCpuAddress start, std::span<const uint8_t> pattern) {
    TMemorySearch search(start, {pattern.begin(), pattern.end()});
    while (!search.Ended()) {
        std::vector<uint8_t> block;
        try {
            block = read(search.NextAddress(), search.BlockSize());
        } catch (const Exception&) {
            // A reader that throws ends the search with no result, the same answer as a pattern
            // that is not there.
            return {};
        }
        search.Take(block);
    }
    return search.Found();
}

}  // namespace kiriv
