#include "tavrin/editor-core/buffer/Source.h"

#include <algorithm>
#include <climits>

#include "base/Text.h"

namespace tavrin {
namespace {

constexpr size_t ChunkSize = 16384, LargestChunk = size_t{8} << 20;

/// Appends the next chunk of the text, as large as what has been read up to 8 MB: a large text is read in a few
/// dozen calls rather than in a thousand. False at its end.
bool ReadMore(IReader& reader, std::string& text) {
    const size_t count = std::clamp(text.size(), ChunkSize, LargestChunk);
    const std::string chunk = reader.GetText(static_cast<int>(text.size()), static_cast<int>(count));
    text += chunk;
    return !chunk.empty();
}

}  // namespace

std::string ReadAllText(IReader& reader) {
    std::string text;
    ReadAllText(reader, text);
    return text;
}

void ReadAllText(IReader& reader, std::string& text) {
    text.clear();
    // A text of known size is read in one piece into memory of that size: a large one is not copied as it grows.
    if (const auto size = reader.TextSize(); size && *size > 0 && *size <= INT_MAX) {
        text = reader.GetText(0, static_cast<int>(*size));
        if (static_cast<int64_t>(text.size()) < *size)
            return;
    }
    while (ReadMore(reader, text)) {
    }
}

std::string_view LineBreakOf(IReader& reader) {
    std::string text;
    size_t lineEnd = std::string::npos;
    for (size_t searched = 0; lineEnd == std::string::npos && ReadMore(reader, text); searched = text.size())
        lineEnd = text.find_first_of(CRLF, searched);
    if (lineEnd == std::string::npos)
        return CRLF;
    return reader.GetText(static_cast<int>(lineEnd), 2) == CRLF ? CRLF : text[lineEnd] == '\n' ? "\n" : "\r";
}

bool StartsBlankLine(IReader& reader, int position) {
    constexpr int PieceSize = 256;
    if (position > 0) {
        const std::string before = reader.GetText(position - 1, 1);
        if (before != "\n" && before != "\r" && !before.empty())
            return false;
    }
    for (int at = position;; at += PieceSize) {
        const std::string piece = reader.GetText(at, PieceSize);
        if (const size_t first = piece.find_first_not_of(" \t"); first != piece.npos)
            return piece[first] == '\r' || piece[first] == '\n';
        if (piece.size() < PieceSize)
            return true;
    }
}

}  // namespace tavrin
