#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edit-engine/Types.h"
#include "edit-engine/text/LineIndex.h"

namespace qvreditu {

/// Fills the buffer and answers how many bytes it gave; 0 ends the input.
using TEkReadProc = std::function<size_t(char* buffer, size_t size)>;
/// Takes all the bytes, or throws.
using TEkWriteProc = std::function<void(std::string_view bytes)>;

std::string_view LineBreakText(TLineBreakStyle style);

/// The bytes of a text as they were when it was taken, in pieces that stay as they are however the text changes
/// afterwards: for a reader on another thread, such as a writer of the copy that recovery keeps. Holding one costs
/// only the pieces that the text has changed since, which are copied before they change.
struct TTextSnapshot {
    /// Bytes of the block that holds them, which stays for as long as the piece.
    struct TPiece {
        std::shared_ptr<const std::string> Block;
        std::string_view Bytes;
    };
    std::vector<TPiece> Pieces;
    int64_t Size = 0;

    /// Hands over the pieces in order.
    void Write(const TEkWriteProc& write) const {
        for (const TPiece& piece : Pieces)
            write(piece.Bytes);
    }
};

/// What is kept with each line besides its text.
struct TLineInfo {
    /// Its number when lines were last frozen. A line made since has minus the number of the last such line before
    /// it, so that the absolute values never fall.
    int Frozen = 0;
    uint16_t Flags = 0;
    /// The tokenizer's state at the line's start.
    uint8_t Class = 0;
    /// Read from the text itself.
    TLineBreakStyle Break = TLineBreakStyle::None;
};

/// The bytes of a file exactly as they are, divided into lines at CR LF, LF and CR. The last line, and only that
/// one, has no line end; so there is always a line. Const operations write nothing and suit any thread.
///
/// The lines lie in chunks of a few kilobytes, so an edit costs the same in a text of any size. A line costs about
/// two bytes beyond its text: its end within the chunk. Its line end is read from the text, and its class, flags and
/// frozen number are kept only for the chunks where some line has one.
class TTextStore {
public:
    TTextStore();
    static TTextStore Load(const TEkReadProc& read);
    /// The store of those bytes, whose lines are parts of them (as after `Join`) rather than a copy. Throws as Load.
    static TTextStore Adopt(std::shared_ptr<const std::string> bytes);

    int LineCount() const { return FTotal.Lines; }
    int64_t Size() const { return FTotal.Bytes; }
    bool HasLine(int line) const { return line >= 1 && line <= LineCount(); }

    /// Without its line end; empty where there is no such line. Valid until the next edit.
    std::string_view Line(int line) const;
    int LineLength(int line) const { return static_cast<int>(Line(line).size()); }
    TCharPos LineEnd(int line) const { return {LineLength(line), line}; }
    TCharPos End() const { return LineEnd(LineCount()); }
    /// These need a line that exists.
    TLineInfo Info(int line) const;
    TLineBreakStyle Break(int line) const;
    uint8_t Class(int line) const;
    void SetClass(int line, uint8_t lineClass);
    void SetMarks(int line, int frozen, uint16_t flags);
    /// Gives every line its own number as its frozen number.
    void FreezeNumbers();
    /// Every line without its line end, in order; valid until the next edit.
    std::vector<std::string_view> Lines() const;
    /// Those of every line, in order.
    std::vector<int> FrozenNumbers() const;
    /// One for each line, in order; a line beyond them gets 0. Flags stay.
    void SetFrozenNumbers(std::span<const int> numbers);
    /// Passes the flags of each line that has some, and keeps what it answers.
    void ChangeFlags(const std::function<uint16_t(uint16_t)>& change);

    /// The nearest position that lies in the text.
    TCharPos Clamp(TCharPos pos) const;
    /// These clamp their argument. An offset inside a CR LF is that line's end.
    int64_t OffsetOf(TCharPos pos) const;
    TCharPos PosOf(int64_t offset) const;

    /// Hands over the bytes between two offsets, in a few pieces.
    void Write(int64_t from, int64_t to, const TEkWriteProc& write) const;
    std::string Bytes(int64_t from, int64_t to) const;
    /// The whole text as it stands, without copying it.
    TTextSnapshot Snapshot() const;
    /// The whole text as one block that nobody changes, where the lines lie in one already; null where they do not.
    std::shared_ptr<const std::string> Whole() const;
    /// The same, putting the lines in one block first where they are not: they are then parts of the block that the
    /// caller shares, rather than a copy beside it, until they change. Null only for a text of 4 GB or more.
    std::shared_ptr<const std::string> Join();

    /// Answers where the new text ends. The range must lie in the text, and the edit must not bring a CR before an
    /// LF at either of its edges. The line of the range's end keeps its info; the lines before it get a blank one.
    TCharPos Replace(TCharRange range, std::string_view text);

private:
    struct TMarks {
        int Frozen = 0;
        uint16_t Flags = 0;
        bool operator==(const TMarks&) const = default;
    };
    /// Lines whose ends are counted from the start of their text, such as a chunk before it is cut up.
    struct TSpan {
        std::string Text;
        /// Where each line ends, after its line end.
        std::vector<uint32_t> Ends;
        /// Empty, or one for each line.
        std::vector<uint8_t> Classes;
        std::vector<TMarks> Marks;

        uint32_t Start(size_t row) const { return row ? Ends[row - 1] : 0; }
        /// Forgets the ends of the first `lines` lines, which have been cut off, and counts the others from where
        /// those ended. Answers how many bytes they took; the text itself is the caller's.
        uint32_t ForgetEnds(size_t lines) {
            const uint32_t taken = Start(lines);
            Ends.erase(Ends.begin(), Ends.begin() + static_cast<ptrdiff_t>(lines));
            for (uint32_t& end : Ends)
                end -= taken;
            return taken;
        }
    };
    /// A chunk's bytes: a block of its own, or a part of the block that the whole text was joined into, shared with
    /// whoever holds that block. A change makes them the chunk's own first, and copies them while a snapshot holds
    /// them.
    class TChunkText {
    public:
        std::string_view View() const {
            return FBlock ? std::string_view(*FBlock).substr(FFrom, FOwn ? std::string_view::npos : FSize)
                          : std::string_view();
        }
        operator std::string_view() const { return View(); }
        size_t size() const { return View().size(); }
        const char* data() const { return View().data(); }
        const std::shared_ptr<const std::string>& Block() const { return FBlock; }
        void Assign(std::string_view bytes);
        /// Becomes that part of the block.
        void Share(std::shared_ptr<const std::string> block, size_t from, size_t size);
        /// The bytes to change, this chunk's own.
        std::string& Edit();

    private:
        std::shared_ptr<const std::string> FBlock;
        uint32_t FFrom = 0, FSize = 0;
        /// The block is the chunk's own, made to be changed while nobody else holds it, and all of it is the chunk's.
        bool FOwn = true;
    };
    struct TChunk {
        TChunkText Text;
        /// Where each line but the last ends, after its line end; the last ends with the text. The text of a chunk
        /// of more than one line fits these.
        std::vector<uint16_t> Ends;
        /// Empty while every line's class is 0.
        std::vector<uint8_t> Classes;
        /// Empty while no line has flags and the frozen numbers run on from `FrozenFrom`.
        std::vector<TMarks> Marks;
        /// The first line's frozen number, or 0 where none is frozen.
        int FrozenFrom = 0;

        size_t Count() const { return Ends.size() + 1; }
        uint32_t Start(size_t row) const { return row ? Ends[row - 1] : 0; }
        uint32_t End(size_t row) const { return row < Ends.size() ? Ends[row] : static_cast<uint32_t>(Text.size()); }
        std::string_view LineWithBreak(size_t row) const {
            uint32_t start = Start(row);
            return {Text.data() + start, End(row) - start};
        }
        TExtent Extent() const { return {static_cast<int>(Count()), static_cast<int64_t>(Text.size())}; }
        uint8_t ClassAt(size_t row) const { return Classes.empty() ? 0 : Classes[row]; }
        TMarks MarksAt(size_t row) const;
        bool HasMarks() const { return !Marks.empty() || FrozenFrom != 0; }
        void MakeMarks();
        /// Drops what the defaults say as well.
        void Compact();
    };
    using TPlace = TLineIndex::TPlace;

    static void ScanLines(std::string_view text, size_t base, std::vector<uint32_t>& ends);
    /// Given a block, the span's text is that block's from `base` on, and the pieces are parts of it.
    static size_t CutUp(const TSpan& whole, std::vector<TChunk>& pieces, bool all = true,
                        const std::shared_ptr<const std::string>* block = nullptr, size_t base = 0);
    TPlace Locate(int line) const;
    /// The chunk and row of a line that exists.
    std::pair<const TChunk*, size_t> Find(int line) const;
    std::pair<TChunk*, size_t> Find(int line);
    void Rebuild(TPlace place, size_t lastChunk, size_t from, size_t to, size_t firstRow, size_t lastRow,
                 std::string_view text, const std::vector<uint32_t>& newEnds);
    void Reindex();

    std::vector<TChunk> FChunks;
    TLineIndex FIndex;
    TExtent FTotal;
    /// The chunk edited last, where most look-ups fall.
    TPlace FRecent;
};

}  // namespace qvreditu
