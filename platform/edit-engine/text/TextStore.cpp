/*
 * Keeps a text as a row of chunks, where each chunk has its bytes, the ends of its lines and,
 * where needed, line classes and marks. Loading scans the input for line ends and cuts it into
 * chunks; an index over the chunks' sizes then turns a line or a byte offset into a chunk, and the
 * chunk's own tables do the rest. Replace edits one chunk in place, or rebuilds the chunks that
 * the range touches. Chunks, index, total and the recently edited place must agree, so whatever
 * changes the number of chunks ends with Reindex. Bytes may be shared with snapshots and joined
 * blocks, so they are changed only through TChunkText::Edit.
 */
#include "edit-engine/text/TextStore.h"

#include <algorithm>
#include <atomic>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Errors.h"

namespace qvreditu {
namespace {

// A chunk is cut to this size, and cut again at twice the size. A longer line has a chunk to itself.
constexpr size_t ChunkLines = 512, ChunkBytes = 16 << 10;
// What Load asks of its reader at a time, and how far Adopt scans in one turn. Load also lets up
// to this much text wait before it starts to cut, so a small file ends up in one block.
constexpr size_t ReadSize = 128 << 10;
/// Keeps every index and column within an int, with room for tabs.
constexpr size_t LongestLine = 1 << 29;

}  // namespace

// The default covers CRLF and any value outside the enumeration.
std::string_view LineBreakText(TLineBreakStyle style) {
    switch (style) {
        case TLineBreakStyle::LF: return "\n";
        case TLineBreakStyle::CR: return "\r";
        case TLineBreakStyle::None: return {};
        default: return "\r\n";
    }
}

TTextStore::TTextStore() : FChunks(1) {
    Reindex();
}

namespace {

/// The line end at the end of a line's bytes. No line holds a CR or an LF before its end.
TLineBreakStyle BreakOf(std::string_view line) {
    if (line.empty())
        return TLineBreakStyle::None;
    if (line.back() == '\r')
        return TLineBreakStyle::CR;
    if (line.back() != '\n')
        return TLineBreakStyle::None;
    // The size is checked first, so a line that is just "\n" does not read before its start.
    return line.size() > 1 && line[line.size() - 2] == '\r' ? TLineBreakStyle::CRLF : TLineBreakStyle::LF;
}

// Puts `count` blank rows where rows `first` up to, not including, `last` were. Row `last`
// survives, which is how the line of an edit's end keeps its class and marks.
template <class T>
void ReplaceRows(std::vector<T>& rows, size_t first, size_t last, size_t count) {
    auto gap = rows.erase(rows.begin() + first, rows.begin() + last);
    rows.insert(gap, count, T{});
}

}  // namespace

// An own block is viewed whole, whatever its length, so FFrom and FSize carry no meaning here and
// are just zeroed.
void TTextStore::TChunkText::Assign(std::string_view bytes) {
    FBlock = std::make_shared<std::string>(bytes);
    FFrom = FSize = 0;
    FOwn = true;
}

// The casts to 32 bits lose nothing as long as the caller bounds the block: Load by LongestLine,
// Adopt and Join by UINT32_MAX.
void TTextStore::TChunkText::Share(std::shared_ptr<const std::string> block, size_t from, size_t size) {
    FBlock = std::move(block);
    FFrom = static_cast<uint32_t>(from);
    FSize = static_cast<uint32_t>(size);
    FOwn = false;
}

// The block may be written in place only if it was made for this chunk and no snapshot or caller
// shares it. The use count alone would not do: a part of a joined block may be held by one last
// chunk and still be a constant string.
std::string& TTextStore::TChunkText::Edit() {
    if (FBlock && FOwn && FBlock.use_count() == 1) {
        // The last snapshot that held these bytes may have let them go on another thread just now: what it read of
        // them comes before what is written here.
        std::atomic_thread_fence(std::memory_order_acquire);
        // Made as a string of its own to be changed (`Assign`, below), so it may be.
        return const_cast<std::string&>(*FBlock);
    }
    // The copy takes just the part in view and must be made before FBlock is replaced, since View
    // reads through it. The old block lives on for its other holders.
    auto own = std::make_shared<std::string>(View());
    FBlock = own;
    FFrom = FSize = 0;
    FOwn = true;
    return *own;
}

// With FrozenFrom 41 and no Marks, row 2 answers 43 without flags; with FrozenFrom 0, every row
// answers 0.
TTextStore::TMarks TTextStore::TChunk::MarksAt(size_t row) const {
    if (!Marks.empty())
        return Marks[row];
    return {FrozenFrom ? FrozenFrom + static_cast<int>(row) : 0, 0};
}

void TTextStore::TChunk::MakeMarks() {
    if (!Marks.empty())
        return;
    // Filled apart from Marks, because MarksAt takes a non-empty Marks as the truth and would read
    // rows that are not there yet. FrozenFrom is needed until the last row is done, so it is
    // cleared last.
    std::vector<TMarks> marks;
    marks.reserve(Count());
    for (size_t row = 0; row < Count(); ++row)
        marks.push_back(MarksAt(row));
    Marks = std::move(marks);
    FrozenFrom = 0;
}

void TTextStore::TChunk::Compact() {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    if (std::ranges::all_of(Classes, [](uint8_t lineClass) { return lineClass == 0; }))
        std::vector<uint8_t>().swap(Classes);
    if (Marks.empty())
        return;
    // Marks 7, 8, 9 without flags shrink to FrozenFrom 7, and all zeros to 0. A negative first
    // number, a gap or any flag keeps the table.
    int from = Marks.front().Frozen;
    bool implied = from >= 0;
    for (size_t row = 0; implied && row < Marks.size(); ++row)
        implied = Marks[row] == TMarks{from ? from + static_cast<int>(row) : 0, 0};
    if (implied) {
        std::vector<TMarks>().swap(Marks);
        FrozenFrom = from;
    }
}

/// Adds the end of each line that ends in the text, which starts at `base`. Every byte that is loaded passes here, so
/// it looks at many at a time for the bytes that can end a line.
void TTextStore::ScanLines(std::string_view text, size_t base, std::vector<uint32_t>& ends) {
    const char* const data = text.data();
    const size_t size = text.size();
    // A CR ends a line unless an LF follows, which ends it instead.
    const auto take = [&](size_t at) {
        // In "a\r\nb" the CR at 1 is passed over and the LF at 2 gives end 3. A CR that is the
        // last byte counts as a line end, so a caller that expects more input must hold it back.
        if (data[at] == '\n' || at + 1 == size || data[at + 1] != '\n')
            ends.push_back(static_cast<uint32_t>(base + at + 1));
    };
    size_t start = 0;
#if defined(__SSE2__)
    constexpr size_t Width = 16;
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; start + Width <= size; start += Width) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
        // One bit stands for each of the 16 bytes. Taking the lowest bit first and then clearing
        // it keeps the ends in rising order, which the lookups rely on.
        for (auto found = static_cast<unsigned>(
                 _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
             found != 0; found &= found - 1)
            take(start + std::countr_zero(found));
    }
#endif
    // Does the last bytes, fewer than 16, or the whole text where SSE2 is not there.
    for (; start < size; ++start)
        if (data[start] == '\n' || data[start] == '\r')
            take(start);
}

/// Adds the lines of a span of any size as chunks of the proper size. Unless it takes `all`, it leaves a last piece
/// that could take more lines. Answers how many lines it took.
size_t TTextStore::CutUp(const TSpan& whole, std::vector<TChunk>& pieces, bool all,
                         const std::shared_ptr<const std::string>* block, size_t base) {
    size_t first = 0;
    for (size_t after; first < whole.Ends.size(); first = after) {
        uint32_t start = whole.Start(first);
        size_t most = std::min(first + ChunkLines, whole.Ends.size());
        // Starts at one line, so a line longer than ChunkBytes still gets a piece. With ends
        // 10000, 16000 and 17000 the first piece takes two lines, because 17000 passes 16384.
        for (after = first + 1; after < most && whole.Ends[after] - start <= ChunkBytes;)
            ++after;
        // No further line is known yet, so the piece might still grow; its lines stay with the
        // caller for the next call.
        if (!all && after == whole.Ends.size() && after - first < ChunkLines)
            break;
        TChunk& piece = pieces.emplace_back();
        // With a block the span's Text is not read at all: Load has moved it away by then, and
        // Adopt never fills it.
        if (block)
            piece.Text.Share(*block, base + start, whole.Ends[after - 1] - start);
        else
            piece.Text.Assign(std::string_view(whole.Text).substr(start, whole.Ends[after - 1] - start));
        // The last line's end is left out, since it is the size of the text. That is why a single
        // long line needs no 16-bit end; in a piece of more lines, every end is at most
        // ChunkBytes.
        piece.Ends.reserve(after - first - 1);
        for (size_t row = first; row + 1 < after; ++row)
            piece.Ends.push_back(static_cast<uint16_t>(whole.Ends[row] - start));
        if (!whole.Classes.empty())
            piece.Classes.assign(whole.Classes.begin() + first, whole.Classes.begin() + after);
        if (!whole.Marks.empty())
            piece.Marks.assign(whole.Marks.begin() + first, whole.Marks.begin() + after);
        piece.Compact();
    }
    return first;
}

TTextStore TTextStore::Load(const TEkReadProc& read) {
    TTextStore store;
    store.FChunks.clear();
    TSpan pending;
    auto piece = std::make_unique_for_overwrite<char[]>(ReadSize);
    size_t scanned = 0;
    // The read that gives 0 bytes still makes a turn, which adds the last line and cuts up what is
    // left.
    for (bool atEnd = false; !atEnd;) {
        size_t count = read(piece.get(), ReadSize);
        atEnd = count == 0;
        pending.Text.append(piece.get(), count);
        // Measures all the text that waits, finished lines included, which also keeps the 32-bit
        // ends from overflowing.
        if (pending.Text.size() > LongestLine)
            throw Exception("A line is too long");

        // A CR at the end may be half of a CR LF.
        size_t known = pending.Text.size() - (!atEnd && pending.Text.back() == '\r');
        // Scans only what is new. If a read ends in "ab\r", known is 2; when "\ncd" follows, the
        // scan resumes at 2, sees the CR LF whole and adds the one end 4.
        ScanLines(std::string_view(pending.Text).substr(scanned, known - scanned), scanned, pending.Ends);
        // The last line ends with the text, even when empty: "a\n" gives ends 2 and 2, and no
        // input at all gives the single end 0.
        if (atEnd)
            pending.Ends.push_back(static_cast<uint32_t>(known));
        // A text that came whole before it was cut up, as most do, is cut up where it lies: its chunks are parts of
        // one block rather than each a copy of its own.
        if (atEnd && store.FChunks.empty()) {
            // The block may live as long as the store, so spare room of more than an eighth is not
            // kept with it.
            if (pending.Text.capacity() - pending.Text.size() > pending.Text.size() / 8)
                pending.Text.shrink_to_fit();
            const auto block = std::make_shared<const std::string>(std::move(pending.Text));
            CutUp(pending, store.FChunks, true, &block, 0);
            break;
        }
        // Up to a read's worth waits to be cut up; then a piece that is not full yet waits for the next lines.
        if (!atEnd && pending.Text.size() <= ReadSize) {
            scanned = known;
            continue;
        }
        size_t lines = CutUp(pending, store.FChunks, atEnd);
        // Not one full piece yet, such as a long line still without its end. This cannot happen at
        // the end, where CutUp takes everything.
        if (lines == 0) {
            scanned = known;
            continue;
        }
        // Ends, text and scan position must move back by the same amount. Ends 10000, 16000 and
        // 20000 with two lines taken leave 4000, the first 16000 bytes go, and a scan position of
        // 140000 becomes 124000.
        const uint32_t taken = pending.ForgetEnds(lines);
        pending.Text.erase(0, taken);
        scanned = known - taken;
    }
    store.Reindex();
    return store;
}

TTextStore TTextStore::Adopt(std::shared_ptr<const std::string> bytes) {
    // Chunks address a block with 32-bit offsets, so a larger text is copied through Load, which
    // gives chunks blocks of their own. The reader gives 0 once the view is used up, and that ends
    // the load.
    if (bytes->size() > size_t{UINT32_MAX})
        return Load([text = std::string_view(*bytes)](char* buffer, size_t size) mutable {
            const size_t count = text.copy(buffer, size);
            text.remove_prefix(count);
            return count;
        });
    TTextStore store;
    store.FChunks.clear();
    // As Load goes, but the lines not yet cut into chunks are those of the bytes from `from` on, where they lie.
    const std::string_view text = *bytes;
    // Its Text stays empty; only the ends are used, counted from `from`. `read` is how far into
    // the bytes the window reaches, and `scanned` is counted from `from` too.
    TSpan pending;
    size_t from = 0, read = 0, scanned = 0;
    for (bool atEnd = false; !atEnd;) {
        const size_t count = std::min(ReadSize, text.size() - read);
        read += count;
        atEnd = count == 0;
        const std::string_view window = text.substr(from, read - from);
        if (window.size() > LongestLine)
            throw Exception("A line is too long");

        size_t known = window.size() - (!atEnd && window.back() == '\r');
        ScanLines(window.substr(scanned, known - scanned), scanned, pending.Ends);
        if (atEnd)
            pending.Ends.push_back(static_cast<uint32_t>(known));
        // May take no lines. ForgetEnds then answers 0 and the window just grows, so no case of
        // its own is needed.
        size_t lines = CutUp(pending, store.FChunks, atEnd, &bytes, from);
        const uint32_t taken = pending.ForgetEnds(lines);
        from += taken;
        scanned = known - taken;
    }
    store.Reindex();
    return store;
}

// Goes through all chunks, so edits that stay within one avoid it. FRecent is reset because its
// chunk may no longer exist or may start at another line.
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
    return row >= 0 && row < static_cast<int>(FChunks[FRecent.Chunk].Count()) ? FRecent : FIndex.FindLine(line - 1);
}

std::pair<const TTextStore::TChunk*, size_t> TTextStore::Find(int line) const {
    TPlace place = Locate(line);
    return {&FChunks[place.Chunk], line - 1 - place.Before.Lines};
}

std::pair<TTextStore::TChunk*, size_t> TTextStore::Find(int line) {
    // The const cast is sound because this overload is called on a store that is not const.
    auto [chunk, row] = std::as_const(*this).Find(line);
    return {const_cast<TChunk*>(chunk), row};
}

namespace {

/// Often called: this drops the line end without naming it.
std::string_view WithoutBreak(std::string_view bytes) {
    size_t length = bytes.size();
    if (length && bytes[length - 1] == '\n')
        --length;
    // Tested whether or not an LF went before, so it serves both CR LF and a lone CR.
    if (length && bytes[length - 1] == '\r')
        --length;
    return bytes.substr(0, length);
}

}  // namespace

std::string_view TTextStore::Line(int line) const {
    // Callers may pass any number, so LineLength is 0 for a line that does not exist.
    if (!HasLine(line))
        return {};
    auto [chunk, row] = Find(line);
    return WithoutBreak(chunk->LineWithBreak(row));
}

std::vector<std::string_view> TTextStore::Lines() const {
    std::vector<std::string_view> lines;
    lines.reserve(LineCount());
    for (const TChunk& chunk : FChunks)
        for (size_t row = 0; row < chunk.Count(); ++row)
            lines.push_back(WithoutBreak(chunk.LineWithBreak(row)));
    return lines;
}

std::vector<int> TTextStore::FrozenNumbers() const {
    std::vector<int> numbers;
    numbers.reserve(LineCount());
    for (const TChunk& chunk : FChunks)
        for (size_t row = 0; row < chunk.Count(); ++row)
            numbers.push_back(chunk.MarksAt(row).Frozen);
    return numbers;
}

void TTextStore::SetFrozenNumbers(std::span<const int> numbers) {
    size_t line = 0;
    for (TChunk& chunk : FChunks) {
        // Written out first so that flags survive; Compact then folds the table again where the
        // new numbers run on. Two numbers for three lines give 1, 2 and 0.
        chunk.MakeMarks();
        for (TMarks& marks : chunk.Marks)
            marks.Frozen = line < numbers.size() ? numbers[line++] : 0;
        chunk.Compact();
    }
}

TLineBreakStyle TTextStore::Break(int line) const {
    auto [chunk, row] = Find(line);
    return BreakOf(chunk->LineWithBreak(row));
}

uint8_t TTextStore::Class(int line) const {
    auto [chunk, row] = Find(line);
    return chunk->ClassAt(row);
}

TLineInfo TTextStore::Info(int line) const {
    auto [chunk, row] = Find(line);
    TMarks marks = chunk->MarksAt(row);
    return {marks.Frozen, marks.Flags, chunk->ClassAt(row), BreakOf(chunk->LineWithBreak(row))};
}

void TTextStore::SetClass(int line, uint8_t lineClass) {
    auto [chunk, row] = Find(line);
    // Setting the class that a line already has, most of all 0, must not make a table for the
    // whole chunk.
    if (chunk->ClassAt(row) == lineClass)
        return;
    if (chunk->Classes.empty())
        chunk->Classes.assign(chunk->Count(), 0);
    chunk->Classes[row] = lineClass;
}

void TTextStore::SetMarks(int line, int frozen, uint16_t flags) {
    auto [chunk, row] = Find(line);
    if (chunk->MarksAt(row) == TMarks{frozen, flags})
        return;
    // Must come before the write: it gives the other lines of the chunk the numbers they had by
    // implication.
    chunk->MakeMarks();
    chunk->Marks[row] = {frozen, flags};
}

void TTextStore::FreezeNumbers() {
    int number = 1;
    for (TChunk& chunk : FChunks) {
        // A chunk without marks needs just its first number: after a first chunk of 512 lines, the
        // second gets 513. Where there are marks, each row is numbered and its flags are kept.
        if (chunk.Marks.empty())
            chunk.FrozenFrom = number;
        for (size_t row = 0; row < chunk.Marks.size(); ++row)
            chunk.Marks[row].Frozen = number + static_cast<int>(row);
        chunk.Compact();
        number += static_cast<int>(chunk.Count());
    }
}

void TTextStore::ChangeFlags(const std::function<uint16_t(uint16_t)>& change) {
    for (TChunk& chunk : FChunks) {
        // A chunk without Marks has no flags, so nothing is missed by passing it over.
        for (TMarks& marks : chunk.Marks) {
            if (marks.Flags)
                marks.Flags = change(marks.Flags);
        }
    }
}

TCharPos TTextStore::Clamp(TCharPos pos) const {
    if (pos.LineNum < 1)
        return {0, 1};
    if (pos.LineNum > LineCount())
        return End();
    // The length leaves out the line end, so index 5 in "ab\r\n" becomes 2.
    return {std::clamp(pos.Index, 0, LineLength(pos.LineNum)), pos.LineNum};
}

int64_t TTextStore::OffsetOf(TCharPos pos) const {
    pos = Clamp(pos);
    TPlace place = Locate(pos.LineNum);
    // The bytes before the chunk, the line's start within it and the index: 40000 + 120 + 5 gives
    // 40125.
    return place.Before.Bytes + FChunks[place.Chunk].Start(pos.LineNum - 1 - place.Before.Lines) + pos.Index;
}

TCharPos TTextStore::PosOf(int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, Size());
    TPlace place = FIndex.FindByte(offset);
    const TChunk& chunk = FChunks[place.Chunk];
    auto inChunk = static_cast<uint32_t>(offset - place.Before.Bytes);
    size_t row = std::ranges::upper_bound(chunk.Ends, inChunk, {}, [](uint16_t end) { return uint32_t{end}; }) -
                 chunk.Ends.begin();
    return Clamp({static_cast<int>(inChunk - chunk.Start(row)), place.Before.Lines + static_cast<int>(row) + 1});
}

void TTextStore::Write(int64_t from, int64_t to, const TEkWriteProc& write) const {
    from = std::max<int64_t>(from, 0);
    int64_t left = std::min(to, Size()) - from;
    if (left <= 0)
        return;
    TPlace place = FIndex.FindByte(from);
    // Only the first chunk is entered midway. The last one is cut by `left`, as substr stops at
    // whichever comes first, that count or the chunk's end.
    for (size_t chunk = place.Chunk, skip = from - place.Before.Bytes; left > 0; ++chunk, skip = 0) {
        std::string_view bytes = std::string_view(FChunks[chunk].Text).substr(skip, left);
        write(bytes);
        left -= std::ssize(bytes);
    }
}

std::string TTextStore::Bytes(int64_t from, int64_t to) const {
    std::string bytes;
    // Of its own size at once: a whole large text is not copied as it grows.
    bytes.reserve(size_t(std::max<int64_t>(std::min(to, Size()) - std::max<int64_t>(from, 0), 0)));
    Write(from, to, [&](std::string_view piece) { bytes += piece; });
    return bytes;
}

TTextSnapshot TTextStore::Snapshot() const {
    TTextSnapshot snapshot;
    snapshot.Pieces.reserve(FChunks.size());
    // A chunk can be without bytes, as when the empty last line falls in a chunk of its own.
    // Holding the block raises its use count, which is what makes Edit copy it.
    for (const TChunk& chunk : FChunks)
        if (chunk.Text.size())
            snapshot.Pieces.push_back({chunk.Text.Block(), chunk.Text.View()});
    snapshot.Size = Size();
    return snapshot;
}

std::shared_ptr<const std::string> TTextStore::Whole() const {
    const std::shared_ptr<const std::string>* block = nullptr;
    size_t at = 0;
    for (const TChunk& chunk : FChunks) {
        // An empty chunk adds nothing to the text, and its block may be another one, which would
        // wrongly fail the test below.
        if (!chunk.Text.size())
            continue;
        if (!block)
            block = &chunk.Text.Block();
        // The parts must lie in the same block, one right behind the other; after an edit, a chunk
        // has a block of its own and the text no longer passes.
        if (chunk.Text.Block() != *block || chunk.Text.data() != (*block)->data() + at)
            return nullptr;
        at += chunk.Text.size();
    }
    if (!block)
        return std::make_shared<const std::string>();
    // The chunks must also reach the block's end, or the caller would get bytes that are not in
    // the text. A lone chunk's own block passes too, and sharing it makes the next Edit copy.
    return at == (*block)->size() ? *block : nullptr;
}

std::shared_ptr<const std::string> TTextStore::Join() {
    if (auto whole = Whole())
        return whole;
    // A chunk finds its part of the block within 32 bits.
    if (Size() > int64_t{UINT32_MAX})
        return nullptr;
    // Complete before any chunk is pointed at it, since Bytes reads the chunks. Line ends and
    // sizes stay as they were, so the index needs no update.
    auto block = std::make_shared<const std::string>(Bytes(0, Size()));
    size_t at = 0;
    for (TChunk& chunk : FChunks) {
        const size_t size = chunk.Text.size();
        chunk.Text.Share(block, at, size);
        at += size;
    }
    return block;
}

TCharPos TTextStore::Replace(TCharRange range, std::string_view text) {
    TPlace place = Locate(range.Start.LineNum), endPlace = Locate(range.After.LineNum);
    size_t firstRow = range.Start.LineNum - 1 - place.Before.Lines;
    size_t lastRow = range.After.LineNum - 1 - endPlace.Before.Lines;
    TChunk& chunk = FChunks[place.Chunk];
    size_t from = chunk.Start(firstRow) + range.Start.Index;
    size_t to = FChunks[endPlace.Chunk].Start(lastRow) + range.After.Index;
    std::vector<uint32_t> newEnds;
    // Scanned from `from`, so the new ends are already offsets within the first chunk.
    ScanLines(text, from, newEnds);
    uint32_t lastStart = newEnds.empty() ? chunk.Start(firstRow) : newEnds.back();
    // Typing "x\nyz" at offset 100 of a line that starts at 90 gives the end 102, so the new text
    // ends at index 104 - 102 = 2, one line down. Without a line end, four bytes there end at
    // index 104 - 90 = 14.
    TCharPos end{static_cast<int>(from + text.size() - lastStart),
                 range.Start.LineNum + static_cast<int>(newEnds.size())};

    size_t count = chunk.Count() - (lastRow - firstRow) + newEnds.size();
    size_t size = chunk.Text.size() - (to - from) + text.size();
    // The count and size mean something only where both places are in one chunk, so that is tested
    // first. Twice ChunkBytes is 32768, which keeps the ends of several lines within 16 bits; a
    // single line has no stored end and may grow on.
    if (endPlace.Chunk != place.Chunk || count > 2 * ChunkLines || (count > 1 && size > 2 * ChunkBytes)) {
        Rebuild(place, endPlace.Chunk, from, to, firstRow, lastRow, text, newEnds);
        // Rebuild has reset it. The place still holds, since the chunks before it did not change
        // and the first new piece took its slot.
        FRecent = place;
        return end;
    }

    // Within the chunk: most edits.
    TExtent before = chunk.Extent();
    if (chunk.FrozenFrom && (!newEnds.empty() || lastRow != firstRow))
        chunk.MakeMarks();
    chunk.Text.Edit().replace(from, to - from, text);
    // Wraps around when the text shrinks, and the additions wrap back: taking out 3 bytes turns an
    // end of 50 into 47.
    size_t growth = text.size() - (to - from);
    // Must run before the rows are replaced, as lastRow counts the old rows. The ends between
    // firstRow and lastRow are not shifted, because they go.
    for (size_t row = lastRow; row < chunk.Ends.size(); ++row)
        chunk.Ends[row] = static_cast<uint16_t>(chunk.Ends[row] + growth);
    ReplaceRows(chunk.Ends, firstRow, lastRow, newEnds.size());
    for (size_t row = 0; row < newEnds.size(); ++row)
        chunk.Ends[firstRow + row] = static_cast<uint16_t>(newEnds[row]);
    if (!chunk.Classes.empty())
        ReplaceRows(chunk.Classes, firstRow, lastRow, newEnds.size());
    if (!chunk.Marks.empty())
        ReplaceRows(chunk.Marks, firstRow, lastRow, newEnds.size());

    TExtent change{chunk.Extent().Lines - before.Lines, chunk.Extent().Bytes - before.Bytes};
    FIndex.Grow(place.Chunk, change);
    FTotal += change;
    FRecent = place;
    return end;
}

/// Puts the text between two offsets of two chunks, and the chunks between, in chunks of the proper size.
void TTextStore::Rebuild(TPlace place, size_t lastChunk, size_t from, size_t to, size_t firstRow, size_t lastRow,
                         std::string_view text, const std::vector<uint32_t>& newEnds) {
    // These refer into FChunks, so all that is needed of them is copied into the span before the
    // chunks are erased.
    const TChunk &first = FChunks[place.Chunk], &last = FChunks[lastChunk];
    TSpan span;
    span.Text.reserve(from + text.size() + last.Text.size() - to);
    span.Text.append(first.Text.View().substr(0, from)).append(text).append(last.Text.View().substr(to));
    for (size_t row = 0; row < firstRow; ++row)
        span.Ends.push_back(first.End(row));
    span.Ends.insert(span.Ends.end(), newEnds.begin(), newEnds.end());
    // An end in the last chunk is moved from its old offset to the span's: with `to` 200, `from`
    // 100 and 4 new bytes, 250 becomes 154.
    for (size_t row = lastRow; row < last.Count(); ++row)
        span.Ends.push_back(static_cast<uint32_t>(last.End(row) - to + from + text.size()));

    // The new lines get blank info, and the line of the range's end keeps its own.
    if (!first.Classes.empty() || !last.Classes.empty()) {
        for (size_t row = 0; row < firstRow; ++row)
            span.Classes.push_back(first.ClassAt(row));
        span.Classes.resize(span.Classes.size() + newEnds.size());
        for (size_t row = lastRow; row < last.Count(); ++row)
            span.Classes.push_back(last.ClassAt(row));
    }
    // One table serves the whole span, so if either chunk has marks, rows of the other are filled
    // in through MarksAt; CutUp compacts each piece again.
    if (first.HasMarks() || last.HasMarks()) {
        for (size_t row = 0; row < firstRow; ++row)
            span.Marks.push_back(first.MarksAt(row));
        span.Marks.resize(span.Marks.size() + newEnds.size());
        for (size_t row = lastRow; row < last.Count(); ++row)
            span.Marks.push_back(last.MarksAt(row));
    }

    std::vector<TChunk> pieces;
    CutUp(span, pieces);
    // Drops the chunks after the first up to the last one touched. The first is overwritten
    // instead, with a piece that is always there because the span holds at least the line of the
    // range's end.
    FChunks.erase(FChunks.begin() + place.Chunk + 1, FChunks.begin() + lastChunk + 1);
    FChunks[place.Chunk] = std::move(pieces.front());
    FChunks.insert(FChunks.begin() + place.Chunk + 1, std::move_iterator(pieces.begin() + 1),
                   std::move_iterator(pieces.end()));
    Reindex();
}

}  // namespace qvreditu
