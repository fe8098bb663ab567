#include "edit-engine/text/TextStore.h"

#include <algorithm>

#include "base/Errors.h"

namespace qvreditu {
namespace {

// A chunk is cut to this size, and cut again at twice the size. A longer line has a chunk to itself.
constexpr size_t ChunkLines = 128, ChunkBytes = 16 << 10;
constexpr size_t ReadSize = 128 << 10;
/// Keeps every index and column within an int, with room for tabs.
constexpr size_t LongestLine = 1 << 29;

}  // namespace

std::string_view LineBreakText(TLineBreakStyle style) {
    switch (style) {
        case TLineBreakStyle::LF: return "\n";
        case TLineBreakStyle::CR: return "\r";
        case TLineBreakStyle::None: return {};
        default: return "\r\n";
    }
}

TTextStore::TTextStore() : FChunks{{"", {{0, {}}}}} {
    Reindex();
}

/// Adds a line for each line end in the text, which starts at `base` in its chunk.
void TTextStore::ScanLines(std::string_view text, size_t base, std::vector<TLine>& lines) {
    size_t lf = text.find('\n'), cr = text.find('\r');
    for (size_t at; (at = std::min(lf, cr)) != text.npos;) {
        auto style = at == lf ? TLineBreakStyle::LF : lf == cr + 1 ? TLineBreakStyle::CRLF : TLineBreakStyle::CR;
        size_t end = at + LineBreakText(style).size();
        lines.push_back({static_cast<uint32_t>(base + end), {.Break = style}});
        if (lf < end)
            lf = text.find('\n', end);
        if (cr < end)
            cr = text.find('\r', end);
    }
}

/// Adds the lines of a chunk of any size as chunks of the proper size.
void TTextStore::CutUp(const TChunk& whole, std::vector<TChunk>& pieces) {
    for (size_t first = 0, after; first < whole.Lines.size(); first = after) {
        uint32_t start = whole.Start(first);
        size_t most = std::min(first + ChunkLines, whole.Lines.size());
        for (after = first + 1; after < most && whole.Lines[after].End - start <= ChunkBytes;)
            ++after;
        TChunk& piece = pieces.emplace_back();
        piece.Text.assign(whole.Text, start, whole.Start(after) - start);
        piece.Lines.assign(whole.Lines.begin() + first, whole.Lines.begin() + after);
        for (TLine& line : piece.Lines)
            line.End -= start;
    }
}

TTextStore TTextStore::Load(const TEkReadProc& read) {
    TTextStore store;
    store.FChunks.clear();
    TChunk pending;
    auto piece = std::make_unique_for_overwrite<char[]>(ReadSize);
    size_t scanned = 0;
    for (bool atEnd = false; !atEnd;) {
        size_t count = read(piece.get(), ReadSize);
        atEnd = count == 0;
        pending.Text.append(piece.get(), count);
        if (pending.Text.size() > LongestLine)
            throw Exception("A line is too long");

        // A CR at the end may be half of a CR LF.
        size_t known = pending.Text.size() - (!atEnd && pending.Text.back() == '\r');
        ScanLines(std::string_view(pending.Text).substr(scanned, known - scanned), scanned, pending.Lines);
        if (atEnd)
            pending.Lines.push_back({static_cast<uint32_t>(known), {}});
        CutUp(pending, store.FChunks);

        size_t taken = pending.Start(pending.Lines.size());
        pending.Text.erase(0, taken);
        pending.Lines.clear();
        scanned = known - taken;
    }
    store.Reindex();
    return store;
}

void TTextStore::Reindex() {
    std::vector<TExtent> extents;
    extents.reserve(FChunks.size());
    FTotal = {};
    for (const TChunk& chunk : FChunks)
        FTotal += extents.emplace_back(chunk.Extent());
    FIndex.Assign(std::move(extents));
    FRecent = {};
}

TTextStore::TPlace TTextStore::Locate(int line) const {
    int row = line - 1 - FRecent.Before.Lines;
    return row >= 0 && row < std::ssize(FChunks[FRecent.Chunk].Lines) ? FRecent : FIndex.FindLine(line - 1);
}

std::string_view TTextStore::Line(int line) const {
    if (!HasLine(line))
        return {};
    TPlace place = Locate(line);
    const TChunk& chunk = FChunks[place.Chunk];
    size_t row = line - 1 - place.Before.Lines, start = chunk.Start(row);
    const TLine& found = chunk.Lines[row];
    return {chunk.Text.data() + start, found.End - start - LineBreakText(found.Info.Break).size()};
}

const TLineInfo& TTextStore::Info(int line) const {
    TPlace place = Locate(line);
    return FChunks[place.Chunk].Lines[line - 1 - place.Before.Lines].Info;
}

TLineInfo& TTextStore::Info(int line) {
    return const_cast<TLineInfo&>(std::as_const(*this).Info(line));
}

void TTextStore::ForEachInfo(const std::function<void(int, TLineInfo&)>& visit) {
    int number = 0;
    for (TChunk& chunk : FChunks) {
        for (TLine& line : chunk.Lines)
            visit(++number, line.Info);
    }
}

TCharPos TTextStore::Clamp(TCharPos pos) const {
    if (pos.LineNum < 1)
        return {0, 1};
    if (pos.LineNum > LineCount())
        return End();
    return {std::clamp(pos.Index, 0, LineLength(pos.LineNum)), pos.LineNum};
}

int64_t TTextStore::OffsetOf(TCharPos pos) const {
    pos = Clamp(pos);
    TPlace place = Locate(pos.LineNum);
    return place.Before.Bytes + FChunks[place.Chunk].Start(pos.LineNum - 1 - place.Before.Lines) + pos.Index;
}

TCharPos TTextStore::PosOf(int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, Size());
    TPlace place = FIndex.FindByte(offset);
    const TChunk& chunk = FChunks[place.Chunk];
    auto inChunk = static_cast<uint32_t>(offset - place.Before.Bytes);
    size_t row = std::ranges::upper_bound(chunk.Lines, inChunk, {}, &TLine::End) - chunk.Lines.begin();
    row = std::min(row, chunk.Lines.size() - 1);
    return Clamp({static_cast<int>(inChunk - chunk.Start(row)), place.Before.Lines + static_cast<int>(row) + 1});
}

void TTextStore::Write(int64_t from, int64_t to, const TEkWriteProc& write) const {
    from = std::max<int64_t>(from, 0);
    int64_t left = std::min(to, Size()) - from;
    if (left <= 0)
        return;
    TPlace place = FIndex.FindByte(from);
    for (size_t chunk = place.Chunk, skip = from - place.Before.Bytes; left > 0; ++chunk, skip = 0) {
        std::string_view bytes = std::string_view(FChunks[chunk].Text).substr(skip, left);
        write(bytes);
        left -= std::ssize(bytes);
    }
}

std::string TTextStore::Bytes(int64_t from, int64_t to) const {
    std::string bytes;
    Write(from, to, [&](std::string_view piece) { bytes += piece; });
    return bytes;
}

/// Appends the last chunk to the first, and drops those between them.
void TTextStore::Join(size_t first, size_t last) {
    TChunk& chunk = FChunks[first];
    auto base = static_cast<uint32_t>(chunk.Text.size());
    chunk.Text += FChunks[last].Text;
    for (const TLine& line : FChunks[last].Lines)
        chunk.Lines.push_back({base + line.End, line.Info});
    FChunks.erase(FChunks.begin() + first + 1, FChunks.begin() + last + 1);
}

void TTextStore::Split(size_t chunk) {
    std::vector<TChunk> pieces;
    CutUp(FChunks[chunk], pieces);
    FChunks[chunk] = std::move(pieces.front());
    FChunks.insert(FChunks.begin() + chunk + 1, std::move_iterator(pieces.begin() + 1),
                   std::move_iterator(pieces.end()));
}

TCharPos TTextStore::Replace(TCharRange range, std::string_view text) {
    TPlace place = Locate(range.Start.LineNum), endPlace = Locate(range.After.LineNum);
    size_t firstRow = range.Start.LineNum - 1 - place.Before.Lines;
    size_t lastRow = range.After.LineNum - 1 - endPlace.Before.Lines;
    bool joined = endPlace.Chunk != place.Chunk;
    if (joined) {
        lastRow += FChunks[place.Chunk].Lines.size();
        Join(place.Chunk, endPlace.Chunk);
    }

    TChunk& chunk = FChunks[place.Chunk];
    TExtent before = chunk.Extent();
    size_t from = chunk.Start(firstRow) + range.Start.Index, to = chunk.Start(lastRow) + range.After.Index;
    std::vector<TLine> newLines;
    ScanLines(text, from, newLines);
    chunk.Text.replace(from, to - from, text);
    for (size_t row = lastRow; row < chunk.Lines.size(); ++row)
        chunk.Lines[row].End += static_cast<uint32_t>(text.size() - (to - from));
    auto gap = chunk.Lines.erase(chunk.Lines.begin() + firstRow, chunk.Lines.begin() + lastRow);
    chunk.Lines.insert(gap, newLines.begin(), newLines.end());
    TCharPos end{static_cast<int>(from + text.size() - chunk.Start(firstRow + newLines.size())),
                 range.Start.LineNum + static_cast<int>(newLines.size())};

    bool tooBig = chunk.Lines.size() > 2 * ChunkLines || (chunk.Text.size() > 2 * ChunkBytes && chunk.Lines.size() > 1);
    if (tooBig)
        Split(place.Chunk);
    if (tooBig || joined) {
        Reindex();
    } else {
        TExtent growth{chunk.Extent().Lines - before.Lines, chunk.Extent().Bytes - before.Bytes};
        FIndex.Grow(place.Chunk, growth);
        FTotal += growth;
    }
    FRecent = place;
    return end;
}

}  // namespace qvreditu
