/*
 * Reads a reader's text in chunks, either whole or only as far as its first line break. ReadMore
 * asks for the bytes after those already held and takes an empty chunk as the end.
 */
#include "tavrin/projects/code/Source.h"

#include "base/Text.h"

namespace tavrin {
namespace {

constexpr int ChunkSize = 16384;

/// Appends the next chunk of the text. False at its end.
bool ReadMore(IReader& reader, std::string& text) {
    const std::string chunk = reader.GetText(static_cast<int>(text.size()), ChunkSize);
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
    // A CR may be the last byte of a chunk, its LF not yet in `text`, so both bytes are asked of
    // the reader again.
    return reader.GetText(static_cast<int>(lineEnd), 2) == CRLF ? CRLF : text[lineEnd] == '\n' ? "\n" : "\r";
}

}  // namespace tavrin
