/*
 * Walks UTF-8 text by characters and sorts code points by their Unicode category, both on top of
 * utf8proc. A walk steps by the length that DecodeUtf8 gives, which is at least 1 even for broken
 * bytes, so malformed input cannot stall it. Offsets and lengths are in bytes, while counts are of
 * code points: a letter and a separate combining mark after it make two.
 */
#include "base/Utf8.h"

#include <utf8proc.h>

#include "base/Identifiers.h"

inline namespace tessel {
namespace {

utf8proc_category_t Category(char32_t code) {
    return utf8proc_category(static_cast<utf8proc_int32_t>(code));
}

}  // namespace

// The offset must be less than the text's size, as the first byte is read before the remaining
// length is looked at.
TDecodedChar DecodeUtf8(std::string_view text, size_t offset) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset);
    if (*bytes < 0x80)
        return {*bytes, 1, true};
    utf8proc_int32_t code = 0;
    const auto length = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - offset), &code);
    // A stray continuation byte or a sequence cut off by the end of the text ends here. Taking a
    // single byte lets the next call start afresh right behind it.
    if (length <= 0)
        return {ReplacementChar, 1, false};
    return {static_cast<char32_t>(code), static_cast<int>(length), true};
}

size_t PreviousCharOffset(std::string_view text, size_t offset) {
    if (offset == 0)
        return 0;
    size_t start = offset - 1;
    while (start > 0 && offset - start < 4 && IsUtf8Continuation(text[start]))
        --start;
    // The start found counts only if its character reaches the offset. In the bytes 61 C3 A9,
    // offset 3 leads back to 1, and 1 + 2 reaches 3. In 61 80, offset 2 leads back to 0, but 0 + 1
    // falls short, so the stray 80 at 1 stands alone.
    return start + DecodeUtf8(text, start).Length >= offset ? start : offset - 1;
}

void AppendUtf8(std::string& text, char32_t code) {
    const auto point = static_cast<utf8proc_int32_t>(code);
    utf8proc_uint8_t bytes[4];
    // Surrogates and values above 0x10FFFF become ReplacementChar, so what is appended is valid
    // and fits the four bytes.
    const auto length = utf8proc_encode_char(utf8proc_codepoint_valid(point) ? point : ReplacementChar, bytes);
    text.append(reinterpret_cast<const char*>(bytes), length);
}

std::string EncodeUtf8(char32_t code) {
    std::string text;
    AppendUtf8(text, code);
    return text;
}

bool IsAscii(std::string_view text) {
    // Many bytes at a time, also where the compiler does not vectorize the loop by itself, as in a debug build.
    using TLanes [[gnu::vector_size(32), gnu::aligned(1), gnu::may_alias]] = unsigned char;
    constexpr size_t Width = sizeof(TLanes);
    const char* at = text.data();
    const char* const end = at + text.size();
    TLanes lanes{};
    for (; end - at >= static_cast<ptrdiff_t>(Width); at += Width)
        lanes |= *reinterpret_cast<const TLanes*>(at);
    // A byte of 0x80 or more leaves its top bit in the OR, wherever it stood. For 70 bytes, two
    // rounds take 64 and the last loop takes 6.
    unsigned char bits = 0;
    for (size_t lane = 0; lane < Width; ++lane)
        bits |= lanes[lane];
    for (; at < end; ++at)
        bits |= static_cast<unsigned char>(*at);
    return bits < 0x80;
}

bool IsValidUtf8(std::string_view text) {
    constexpr size_t Stretch = 256;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(at + Stretch, text.size());
        if (IsAscii(text.substr(at, Stretch)))
            at = end;
        while (at < end) {
            // Text that is mostly ASCII with a letter here and there decodes only the letters.
            if (static_cast<unsigned char>(text[at]) < 0x80) {
                ++at;
                continue;
            }
            const auto decoded = DecodeUtf8(text, at);
            if (!decoded.Valid)
                return false;
            // This may pass the end of the stretch: a two-byte letter at 255 leads to 257, where
            // the next stretch then begins.
            at += decoded.Length;
        }
    }
    return true;
}

size_t CharCount(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += DecodeUtf8(text, at).Length)
        ++count;
    return count;
}

std::string_view LeftChars(std::string_view text, size_t count) {
    size_t at = 0;
    // A count beyond the text's characters gives the whole text, and the cut never splits a valid
    // character.
    for (; at < text.size() && count > 0; --count)
        at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : DecodeUtf8(text, at).Length;
    return text.substr(0, at);
}

char32_t ToLower(char32_t code) {
    return utf8proc_tolower(static_cast<utf8proc_int32_t>(code));
}

char32_t ToUpper(char32_t code) {
    return utf8proc_toupper(static_cast<utf8proc_int32_t>(code));
}

bool IsLetter(char32_t code) {
    const auto category = Category(code);
    // Relies on utf8proc numbering the letter categories LU, LL, LT, LM and LO in a row.
    return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO;
}

bool IsLetterOrDigit(char32_t code) {
    return IsLetter(code) || Category(code) == UTF8PROC_CATEGORY_ND;
}

bool IsCombiningMark(char32_t code) {
    const auto category = Category(code);
    return category >= UTF8PROC_CATEGORY_MN && category <= UTF8PROC_CATEGORY_ME;
}

bool IsWhiteSpaceChar(char32_t code) {
    // Line feed and carriage return are not among these, so callers see line breaks as something
    // else.
    constexpr std::u32string_view Spaces = U"\t\v\f \u00A0\u1680\u202F\u3000";
    return Spaces.find(code) != Spaces.npos || (code >= U'\u2000' && code <= U'\u200B');
}

bool IsIdentifierStartChar(char32_t code) {
    return code == '_' || IsLetter(code) || Category(code) == UTF8PROC_CATEGORY_NL;
}

bool IsIdentifierPartChar(char32_t code) {
    constexpr utf8proc_category_t Parts[] = {UTF8PROC_CATEGORY_MN, UTF8PROC_CATEGORY_MC, UTF8PROC_CATEGORY_ND,
                                             UTF8PROC_CATEGORY_PC, UTF8PROC_CATEGORY_CF};
    return IsIdentifierStartChar(code) || std::ranges::count(Parts, Category(code)) > 0;
}

int CharWidth(char32_t code) {
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code));
}

}  // namespace tessel
