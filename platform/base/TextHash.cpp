#include "base/TextHash.h"

#include <cstdint>

#include "base/Utf8.h"

inline namespace tessel {

size_t HashText(std::string_view text) {
    // Over the characters as the comparisons without case fold them, an invalid byte as itself, so that texts that
    // are the same text hash the same.
    constexpr char32_t PastUnicode = 0x110000;
    uint64_t hash = 0xcbf29ce484222325;
    for (size_t at = 0; at < text.size();) {
        char32_t folded;
        if (const auto byte = static_cast<unsigned char>(text[at]); byte < 0x80) {
            folded = static_cast<unsigned char>(AsciiLower(text[at++]));
        } else {
            const auto decoded = DecodeUtf8(text, at);
            at += decoded.Length;
            folded = decoded.Valid ? ToLower(decoded.Code) : PastUnicode + byte;
        }
        hash = (hash ^ folded) * 0x100000001b3;
    }
    return static_cast<size_t>(hash);
}

}  // namespace tessel
