/*
 * Searches for a pattern by cutting it at each "*" and finding the pieces in turn, each from where
 * the one before it ended.
 */
#include "controls/Filters.h"

#include "base/Utf8.h"

inline namespace kiriv {
namespace {

struct TSpan {
    size_t Start, End;
};

/// Where a piece without "*" ends if it matches at the offset.
std::optional<size_t> MatchAt(std::string_view text, size_t offset, std::string_view piece) {
    for (size_t position = 0; position < piece.size();) {
        // A "?" needs a character too, so it fails at the end of the text; an empty piece skips
        // the loop and matches anywhere.
        if (offset >= text.size())
            return std::nullopt;
        const TDecodedChar wanted = DecodeUtf8(piece, position), found = DecodeUtf8(text, offset);
        if (wanted.Code != '?' && ToLower(wanted.Code) != ToLower(found.Code))
            return std::nullopt;
        position += wanted.Length;
        offset += found.Length;
    }
    return offset;
}

std::optional<TSpan> FindPiece(std::string_view text, size_t from, std::string_view piece) {
    for (size_t start = from;; start += DecodeUtf8(text, start).Length) {
        if (const auto end = MatchAt(text, start, piece))
            return TSpan{start, *end};
        if (start >= text.size())
            return std::nullopt;
    }
}

}  // namespace

std::optional<size_t> PatternMatch(std::string_view text, std::string_view pattern) {
    std::optional<size_t> start;
    for (size_t offset = 0;;) {
        const size_t star = pattern.find('*');
        const auto span = FindPiece(text, offset, pattern.substr(0, star));
        if (!span)
            return std::nullopt;
        // Only the first piece sets the result: "ab*d" in "xabcd" finds "ab" at 1, then "d" at 4,
        // and answers 1. A leading "*" makes the first piece empty, which answers 0.
        start = start.value_or(span->Start);
        if (star == std::string_view::npos)
            return start;
        offset = span->End;
        pattern.remove_prefix(star + 1);
    }
}

}  // namespace kiriv
