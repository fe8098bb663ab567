#pragma once

#include <functional>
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

/// What is kept with each line besides its text.
struct TLineInfo {
    /// Its number when lines were last frozen. A line made since has minus the number of the last such line before
    /// it, so that the absolute values never fall.
    int Frozen = 0;
    uint16_t Flags = 0;
    /// The tokenizer's state at the line's start.
    uint8_t Class = 0;
    TLineBreakStyle Break = TLineBreakStyle::None;
};

/// The bytes of a file exactly as they are, divided into lines at CR LF, LF and CR. The last line, and only that
/// one, has no line end; so there is always a line. Const operations write nothing and suit any thread.
///
/// The lines lie in chunks of a few kilobytes, so an edit costs the same in a text of any size.
class TTextStore {
public:
    TTextStore();
    static TTextStore Load(const TEkReadProc& read);

    int LineCount() const { return FTotal.Lines; }
    int64_t Size() const { return FTotal.Bytes; }
    bool HasLine(int line) const { return line >= 1 && line <= LineCount(); }

    /// Without its line end; empty where there is no such line. Valid until the next edit.
    std::string_view Line(int line) const;
    int LineLength(int line) const { return static_cast<int>(Line(line).size()); }
    TCharPos LineEnd(int line) const { return {LineLength(line), line}; }
    TCharPos End() const { return LineEnd(LineCount()); }
    /// The line must exist.
    const TLineInfo& Info(int line) const;
    TLineInfo& Info(int line);
    void ForEachInfo(const std::function<void(int line, TLineInfo&)>& visit);

    /// The nearest position that lies in the text.
    TCharPos Clamp(TCharPos pos) const;
    /// These clamp their argument. An offset inside a CR LF is that line's end.
    int64_t OffsetOf(TCharPos pos) const;
    TCharPos PosOf(int64_t offset) const;

    /// Hands over the bytes between two offsets, in a few pieces.
    void Write(int64_t from, int64_t to, const TEkWriteProc& write) const;
    std::string Bytes(int64_t from, int64_t to) const;

    /// Answers where the new text ends. The range must lie in the text, and the edit must not bring a CR before an
    /// LF at either of its edges. The line of the range's end keeps its info; the lines before it get a blank one.
    TCharPos Replace(TCharRange range, std::string_view text);

private:
    struct TLine {
        uint32_t End;  ///< In the chunk, after the line end.
        TLineInfo Info;
    };
    struct TChunk {
        std::string Text;
        std::vector<TLine> Lines;

        uint32_t Start(size_t row) const { return row ? Lines[row - 1].End : 0; }
        TExtent Extent() const { return {static_cast<int>(Lines.size()), static_cast<int64_t>(Text.size())}; }
    };
    using TPlace = TLineIndex::TPlace;

    static void ScanLines(std::string_view text, size_t base, std::vector<TLine>& lines);
    static void CutUp(const TChunk& whole, std::vector<TChunk>& pieces);
    TPlace Locate(int line) const;
    void Join(size_t first, size_t last);
    void Split(size_t chunk);
    void Reindex();

    std::vector<TChunk> FChunks;
    TLineIndex FIndex;
    TExtent FTotal;
    /// The chunk edited last, where most look-ups fall.
    TPlace FRecent;
};

}  // namespace qvreditu
