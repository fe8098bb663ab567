#include "tavrin/editor/search/FileScanner.h"

#include <cstring>
#include <unordered_set>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Utf8.h"
#include "base/forms/FormStreams.h"
#include "tavrin/editor-core/buffer/FormFilters.h"
#include "tavrin/editor/search/VClient.h"

namespace tavrin {
namespace {

/// Small enough to stay in the processor's cache between reading and searching.
constexpr size_t WindowSize = 256 << 10;
/// A zero byte this near the start makes a file binary.
constexpr size_t BinaryProbeSize = 1024;
constexpr size_t MostBytesBeforeMatch = 256, LongestExcerpt = 1024;
constexpr char LineEnds[] = "\r\n";

class TDirectoryWalk {
public:
    void Walk(const std::string& directory) {
        if (!Seen.insert(RealPath(directory)).second)
            return;
        for (const TFileInfo& entry : ListDirectory(directory)) {
            if (!GoOn())
                return;
            const std::string path = IncludeTrailingPathDelimiter(directory) + entry.Name;
            if (entry.IsDirectory && Recurse && !entry.Name.starts_with('.'))
                Walk(path);
            else if (entry.IsRegular && Wanted(entry.Name))
                Visit(path);
        }
    }

    bool Wanted(std::string_view name) const {
        return std::ranges::any_of(Masks, [name](const std::string& mask) { return MatchesMask(name, mask); });
    }

    const TStrings& Masks;
    bool Recurse;
    const TGoOn& GoOn;
    const std::function<void(const std::string&)>& Visit;
    std::unordered_set<std::string> Seen;
};

/// This sees nearly every byte that is searched, so it takes many at a time.
int CountLineEnds(std::string_view text) {
    using TLanes [[gnu::vector_size(64), gnu::aligned(1), gnu::may_alias]] = signed char;
    constexpr ptrdiff_t Width = sizeof(TLanes), MostRounds = 127;
    const char* at = text.data();
    const char* const end = at + text.size();
    int count = 0;
    while (end - at > Width) {
        TLanes counts{};
        for (int round = 0; round < MostRounds && end - at > Width; ++round, at += Width) {
            const TLanes here = *reinterpret_cast<const TLanes*>(at), next = *reinterpret_cast<const TLanes*>(at + 1);
            counts -= (here == '\n') | ((here == '\r') & (next != '\n'));  // True is -1.
        }
        for (int lane = 0; lane < Width; ++lane)
            count += counts[lane];
    }
    for (; at < end; ++at)
        count += *at == '\n' || (*at == '\r' && (at + 1 == end || at[1] != '\n'));
    return count;
}

size_t CharStartAt(std::string_view text, size_t offset) {
    while (offset > 0 && offset < text.size() && IsUtf8Continuation(text[offset]))
        --offset;
    return offset;
}

TMatchInfo Describe(std::string_view line, int lineNumber, const TRegexMatch& match) {
    const bool whole = line.size() <= LongestExcerpt;
    const size_t first = whole ? 0 : CharStartAt(line, match.Start - std::min(match.Start, MostBytesBeforeMatch));
    return {.MatchText = std::string(line.substr(first, CharStartAt(line, first + LongestExcerpt) - first)),
            .LineNumber = lineNumber,
            .NavigateColumnNumber = static_cast<int>(match.Start) + 1,
            .PaintColumnNumber = static_cast<int>(match.Start - first) + 1,
            .MatchLength = static_cast<int>(match.End - match.Start)};
}

}  // namespace

void ScanDirectories(const TStrings& directories, const TStrings& masks, bool recurse, const TGoOn& goOn,
                     const std::function<void(const std::string&)>& visit) {
    TDirectoryWalk walk{masks, recurse, goOn, visit};
    for (const std::string& directory : directories)
        walk.Walk(directory);
}

TFileScanner::TFileScanner(std::string_view pattern, TEdSearchFlags flags, TGoOn goOn, TReport report)
    : FPattern(pattern, flags),
      FSkipsAhead(!flags.Has(sfRegExp) && IsAscii(pattern) && pattern.find_first_of(LineEnds) == pattern.npos),
      FGoOn(std::move(goOn)),
      FReport(std::move(report)),
      FBuffer(WindowSize, '\0') {
    CheckPattern();
}

void TFileScanner::CheckPattern() const {
    if (FPattern.Error() != SearchOk)
        throw EEditorError(ExplainSearchError(FPattern.Error()));
}

void TFileScanner::SearchFile(const std::string& fileName) {
    std::optional<TFileStream> file;
    try {
        file.emplace(fileName);
    } catch (const EOSError&) {
        return;
    }
    const std::string_view head(FBuffer.data(), file->Read(FBuffer.data(), FBuffer.size()));
    const auto wholeFile = [&] { return std::string(head) + file->ReadToEnd(); };
    const std::optional<TEncoding> encoding = DetectPreamble(head);
    if (IsFormFile(fileName) && TestStreamFormat(head) == TStreamOriginalFormat::Binary)
        SearchText(ObjectResourceToText(wholeFile()));
    else if (encoding && encoding != TEncoding::Utf8)
        SearchText(DecodeText(wholeFile()));
    else if (head.substr(0, BinaryProbeSize).find('\0') == head.npos)
        SearchStream(*file, head.size(), encoding ? Preamble(*encoding).size() : 0);
}

void TFileScanner::SearchText(std::string_view text) {
    FCurrentLine = 1;
    SearchLines(text);
}

/// The buffer holds the file's first `filled` bytes, of which the text begins at `start`.
void TFileScanner::SearchStream(TStream& stream, size_t filled, size_t start) {
    FCurrentLine = 1;
    while (FGoOn()) {
        const std::string_view window = std::string_view(FBuffer).substr(start, filled - start);
        if (filled < FBuffer.size())
            return SearchLines(window);

        // A CR at the very end may be half of a line end.
        const size_t whole = window.find_last_of(LineEnds, window.size() - 1 - window.ends_with('\r')) + 1;
        const size_t rest = window.size() - whole;
        SearchLines(window.substr(0, whole));
        std::memmove(FBuffer.data(), window.data() + whole, rest);
        if (rest > FBuffer.size() / 2)
            FBuffer.resize(2 * FBuffer.size());
        start = 0;
        filled = rest + stream.Read(FBuffer.data() + rest, FBuffer.size() - rest);
    }
}

void TFileScanner::SearchLines(std::string_view lines) {
    while (!lines.empty() && FGoOn()) {
        if (FSkipsAhead) {
            const std::optional<TRegexMatch> next = FPattern.Find(lines);
            const size_t skipped = next ? lines.find_last_of(LineEnds, next->Start) + 1 : lines.size();
            FCurrentLine += CountLineEnds(lines.substr(0, skipped));
            lines.remove_prefix(skipped);
            if (!next)
                break;
        }
        const size_t length =
            std::ranges::find_if(lines, [](char c) { return c == '\r' || c == '\n'; }) - lines.begin();
        SearchLine(lines.substr(0, length));
        lines.remove_prefix(std::min(length + (lines.substr(length).starts_with(CRLF) ? 2 : 1), lines.size()));
        ++FCurrentLine;
    }
    CheckPattern();
}

void TFileScanner::SearchLine(std::string_view line) {
    std::string converted;
    if (!IsValidUtf8(line))
        line = converted = Decode(line, TEncoding::Ansi);
    for (size_t from = 0; const std::optional<TRegexMatch> match = FPattern.Find(line, from);) {
        // An empty match, as of "^$", counts only where the line has no other before it.
        const bool empty = match->Start == match->End;
        if (!empty || from == 0)
            FReport(Describe(line, FCurrentLine, *match));
        if (match->End == line.size() || !FGoOn())
            break;
        from = match->End + (empty ? DecodeUtf8(line, match->End).Length : 0);
    }
    CheckPattern();
}

}  // namespace tavrin
