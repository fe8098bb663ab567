/*
 * Turns a line of a buffer into the bytes and the runs of attributes that a painter draws.
 * EkBeginPaint comes first: it stores the window's reach and the highlights in the context, and
 * EkGetLineContents uses them for each line after it. There a TLineWriter adds the text with its
 * syntax runs, and MarkRuns then lays the highlights over them by splitting runs at their edges.
 * Finish has to come before MarkRuns, because its endless last run is what SplitRuns relies on to
 * find a run for any column.
 */
#include <algorithm>

#include "base/Utf8.h"
#include "edit-engine/Engine.h"
#include "edit-engine/Queries.h"
#include "edit-engine/Tokenizer.h"

namespace qvreditu {
namespace {

/// Tokenized beyond the window, so that a word at its edge gets the colour of the whole word.
constexpr int SpareCells = 256;
constexpr char InvalidByte = '\xFF';

/// Adds text to a context's Buf, with its runs.
class TLineWriter {
public:
    TLineWriter(TEditorBuffer& buffer, TPaintContext& context) : FBuffer(buffer), FContext(context) {}

    /// The part of a line between two indexes, as far as the window reaches. What lies before the context's first
    /// cell is left out, if nothing was added yet.
    void AddLine(int line, int from, int to) {
        std::string_view text = FBuffer.Text().Line(line);
        TLineRuler ruler = FBuffer.Ruler(line);
        TSpot spot = ruler.AtIndex(from);
        // Bounds the work on a very long line. With LastCell at EndlessCol, 1 << 30, the sum still
        // fits an int.
        int reach = ruler.AtCell(spot.Cell + FContext.LastCell + SpareCells).Index;
        to = std::min({to, reach, static_cast<int>(text.size())});
        // Only the first part written can skip cells; what follows a fold's description is added
        // whole. If FirstCell lies beyond this part, the spot stops at its end and nothing of it
        // is added.
        if (FContext.Buf.empty() && FContext.AttrVec.empty() && FContext.FirstCell > spot.Cell) {
            spot = ruler.AtIndex(std::min(ruler.AtCell(FContext.FirstCell).Index, to));
            // Columns count from 1: if the first character kept stands at column 41, 40 columns
            // are skipped and Buf[0] is column 41.
            FContext.SkippedCols = spot.Col - 1;
            FContext.SkippedCells = spot.Cell - 1;
        }
        // Indexed by byte of the line. The loop stays inside the codes because `to` is never
        // beyond `reach`.
        std::span<const uint8_t> codes = FBuffer.Classes().Tokenize(line, reach);
        while (spot.Index < to) {
            TSpot next = ruler.Next(spot);
            AddChar(text.substr(spot.Index, next.Index - spot.Index), next.Col - spot.Col);
            EndRun(codes[spot.Index]);
            spot = next;
        }
    }

    void AddDescription(std::string_view description) {
        // A tab or line end becomes one space, so that each byte of the description stays one
        // column and the row stays one line.
        for (char c : description.empty() ? "..." : description)
            FContext.Buf += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
        EndRun(scFoldedCode);
    }

    void Finish() {
        // Added even if the last run has the same code, so that the end of the text stays visible
        // in the runs.
        FContext.AttrVec.push_back({TMarkAttr::None, FContext.SyntaxHilight ? scWhiteSpace : scPlainText, EndlessCol});
    }

private:
    void AddChar(std::string_view bytes, int cols) {
        std::string& buf = FContext.Buf;
        char first = bytes.front();
        if (first == '\t') {
            buf += FContext.TabChar ? FContext.TabChar : FContext.TabsToSpaces ? ' ' : '\t';
            // Fills the rest of the tab, so Buf keeps one byte for each column: a tab of 4 columns
            // adds its first byte and three spaces.
            buf.append(cols - 1, ' ');
        } else if (first == ' ' && FContext.SpaceChar) {
            buf += FContext.SpaceChar;
        } else if (IsUtf8Continuation(first) && (FContext.TabChar || FContext.SpaceChar)) {
            buf += InvalidByte;
        } else {
            buf += bytes;
        }
    }

    void EndRun(uint8_t code) {
        std::vector<TAttrEntry>& runs = FContext.AttrVec;
        // The mark need not be compared, as highlights are laid on only after all runs are
        // written.
        if (runs.empty() || runs.back().SyntaxCode != code)
            runs.push_back({TMarkAttr::None, code});
        // ToCol is the run's last column, itself included: 40 skipped columns and 5 bytes in Buf
        // give 45.
        runs.back().ToCol = FContext.SkippedCols + static_cast<int>(FContext.Buf.size());
    }

    TEditorBuffer& FBuffer;
    TPaintContext& FContext;
};

/// Makes a run end at the column, and answers how many runs end at or before it.
size_t SplitRuns(std::vector<TAttrEntry>& runs, int col) {
    if (col < 1)
        return 0;
    // There is always such a run, since the last one ends at EndlessCol and no caller asks for
    // more. With runs ending at 4, 10 and EndlessCol, column 7 puts a copy of the second run,
    // ending at 7, before it, and the answer is 2.
    auto run = std::ranges::lower_bound(runs, col, {}, &TAttrEntry::ToCol);
    if (run->ToCol != col)
        run = runs.insert(run, {run->MarkAttr, run->SyntaxCode, col});
    return run - runs.begin() + 1;
}

void MarkRuns(const TEditorBuffer& buffer, int line, const std::optional<TMarkedBlock>& block, TMarkAttr mark,
              std::vector<TAttrEntry>& runs) {
    if (!block || line < block->Range.Start.LineNum || line > block->Range.After.LineNum)
        return;
    auto [start, after] = block->Range;
    TLineRuler ruler = buffer.Ruler(line);
    // What holds for a line in the middle of a stream block: the mark covers the row beyond its
    // text too. `afterCol` is the first column not marked.
    int fromCol = 1, afterCol = EndlessCol + 1;
    if (block->IsColumn()) {
        fromCol = ruler.AtCell(block->LeftCell).Col;
        afterCol = ruler.AtCell(block->AfterCell).Col;
    } else {
        if (line == start.LineNum)
            fromCol = ruler.AtIndex(start.Index).Col;
        if (line == after.LineNum)
            afterCol = ruler.AtIndex(after.Index).Col;
    }
    // A stream block that ends at index 0 of a line gives `afterCol` 1 there, so that line gets no
    // mark.
    if (fromCol >= afterCol)
        return;
    // The left edge is split first: the second split inserts at or after `first`, which therefore
    // stays right. For columns 5 to 8, the runs are split at 4 and 8.
    size_t first = SplitRuns(runs, fromCol - 1), end = SplitRuns(runs, afterCol - 1);
    for (size_t run = first; run < end; ++run)
        runs[run].MarkAttr = mark;
}

/// The top left and the bottom right corner.
std::pair<TEdPos, TEdPos> Corners(const TEditorBuffer& buffer, const std::optional<TMarkedBlock>& block) {
    if (!block)
        return {};
    auto [start, after] = block->Range;
    if (!block->IsColumn())
        return {buffer.ToEdPos(start), buffer.ToEdPos(after)};
    return {{buffer.Ruler(start.LineNum).AtCell(block->LeftCell).Col, start.LineNum},
            {buffer.Ruler(after.LineNum).AtCell(block->AfterCell).Col, after.LineNum}};
}

}  // namespace

void TEkInstance::EkBeginPaint(TEkView& view, TPaintContext& context, bool tabsToSpaces) {
    TEditorBuffer& buffer = *view.Editor;
    // Without a tokenizer this is 0 even if the buffer has a language set.
    context.SyntaxHilight = buffer.Classes().Tokenizer() ? buffer.SyntaxLang() : 0;
    context.TabsToSpaces = tabsToSpaces;
    context.LastCell = view.WinLeftCol + view.WinWidth;
    // Undoes what a painter set in a context kept from an earlier refresh.
    context.FirstCell = 1;
    // Taken once for all the lines that follow; a block changed later shows only after the next
    // call.
    context.Highlights = queries::Highlights(view);
    context.ShowMarkedBlock = context.Highlights.Block.has_value();
    context.ShowSpecialBlock = context.Highlights.Special.has_value();
    std::tie(context.StartPos, context.AfterPos) = Corners(buffer, context.Highlights.Block);
    std::tie(context.SpecialStartPos, context.SpecialAfterPos) = Corners(buffer, context.Highlights.Special);
}

void TEkInstance::EkGetLineContents(TEkView& view, int line, TPaintContext& context, bool foldContext) {
    TEditorBuffer& buffer = *view.Editor;
    context.Text = buffer.Text().Line(line);
    context.LineFlags = buffer.LineFlags(line);
    context.FrozenNum = buffer.RealToFrozen(line);
    // An empty Buf and AttrVec also tell AddLine that it writes the row's first part.
    context.Buf.clear();
    context.SkippedCols = context.SkippedCells = 0;
    context.AttrVec.clear();

    TLineWriter writer(buffer, context);
    if (const TElision* folded = foldContext ? buffer.Folds.FoldedAt(line) : nullptr) {
        auto [start, end] = folded->Range;
        writer.AddLine(line, 0, start.Index);
        writer.AddDescription(folded->Description.BlockDesc);
        // An end index below 0 means that nothing of the end line shows after the description.
        if (end.Index >= 0)
            writer.AddLine(end.LineNum, end.Index, EndlessCol);
    } else {
        writer.AddLine(line, 0, EndlessCol);
    }
    writer.Finish();

    // The order decides where highlights overlap, as each overwrites the marks before it: a match
    // covers the block, and the block covers the special one.
    if (context.ShowSpecialBlock)
        MarkRuns(buffer, line, context.Highlights.Special, TMarkAttr::SpecialBlock, context.AttrVec);
    if (context.ShowMarkedBlock)
        MarkRuns(buffer, line, context.Highlights.Block, TMarkAttr::Block, context.AttrVec);
    MarkRuns(buffer, line, context.Highlights.Match, TMarkAttr::Match, context.AttrVec);
}

}  // namespace qvreditu
