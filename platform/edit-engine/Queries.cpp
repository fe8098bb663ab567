/*
 * Answers questions about a view and its buffer without changing them: what is marked, what holds
 * at the caret, how far the next stop is, and what text a block holds. StoredBlock turns the
 * buffer's markers and block type into one form, a range whose end is not part of it, with a span
 * of cells for a column block. MarkedBlock adds the hidden mode to that, and the highlights, the
 * queries and WriteBlock build on it. Columns are turned into cells wherever lines are compared
 * with each other, since tabs make the same column fall on different cells.
 */
#include "edit-engine/Queries.h"

#include <algorithm>

#include "base/Utf8.h"
#include "edit-engine/EditorBuffer.h"
#include "edit-engine/text/Chars.h"

namespace qvreditu::queries {
namespace {

std::optional<TMarkedBlock> StreamBlock(const TTextStore& text, TCharPos start, TCharPos after) {
    TCharRange range{text.Clamp(start), text.Clamp(after)};
    // The line is tested as it was given, because clamping could turn a marker that is not set
    // into a real place. A block wholly beyond the text shrinks to nothing and counts as none.
    if (start.LineNum < 1 || range.Start >= range.After)
        return {};
    return TMarkedBlock{range};
}

std::optional<TMarkedBlock> ColumnBlock(const TEditorBuffer& buffer, TCharPos start, TCharPos end) {
    // A marker can only stand at the tab itself, so the cells into it are added: a tab that starts
    // at cell 9, with 3 cells into it, gives cell 12.
    int startCell = buffer.Ruler(start.LineNum).AtIndex(start.Index).Cell + buffer.BlockStartIntoTab;
    int endCell = buffer.Ruler(end.LineNum).AtIndex(end.Index).Cell + buffer.BlockEndIntoTab;
    if (startCell == endCell || start.LineNum > std::min(end.LineNum, buffer.LastLine()))
        return {};
    end.LineNum = std::min(end.LineNum, buffer.LastLine());
    // The block may run from top right to bottom left: a start at cell 20 and an end at cell 5
    // give LeftCell 5 and AfterCell 20.
    return TMarkedBlock{{start, end}, std::min(startCell, endCell), std::max(startCell, endCell)};
}

bool CursorInBlock(const TEkView& view) {
    std::optional<TMarkedBlock> block = MarkedBlock(*view.Editor);
    if (!block)
        return false;
    auto [start, after] = block->Range;
    TCharPos caret = view.Editor->Text().Clamp(Caret(view));
    // A caret right behind the last character still counts as inside.
    if (!block->IsColumn())
        return caret >= start && caret <= after;
    // Not clamped, unlike `caret`: in a column block the caret can be inside while it stands
    // beyond the end of a short line.
    int cell = CaretCell(view);
    return caret.LineNum >= start.LineNum && caret.LineNum <= after.LineNum && cell >= block->LeftCell &&
           cell <= block->AfterCell;
}

/// The nearest start of a word in the nearest line above that has one on the wanted side of the cell.
std::optional<int> SmartStop(const TEditorBuffer& buffer, int caretLine, int cell, bool forward) {
    constexpr int linesToSearch = 100;
    for (int line = caretLine - 1; line >= std::max(caretLine - linesToSearch, 1); --line) {
        std::string_view text = buffer.Text().Line(line);
        TLineRuler ruler = buffer.Ruler(line);
        std::optional<int> before;
        for (TSpot spot; spot.Index < std::ssize(text) && (forward || spot.Cell < cell); spot = ruler.Next(spot)) {
            // Passes over all but the first character of a word, which is one at the line's start
            // or after white space.
            if (EkIsWhiteSpace(text[spot.Index]) || (spot.Index > 0 && !EkIsWhiteSpace(text[spot.Index - 1])))
                continue;
            if (spot.Cell > cell)
                return spot.Cell;
            before = spot.Cell;
        }
        // Backward, the loop ended at the cell, so this is the last word before it: with words at
        // cells 3 and 7 and the caret at 9, the answer is 7.
        if (before && !forward)
            return before;
        if (before)
            break;
    }
    return {};
}

void WriteRange(const TEditorBuffer& buffer, TCharRange range, bool preserveEnds, const TEkWriteProc& write) {
    const TTextStore& text = buffer.Text();
    int64_t from = text.OffsetOf(range.Start);
    for (int line = range.Start.LineNum; !preserveEnds && line < range.After.LineNum; ++line) {
        if (text.Info(line).Break == buffer.LineBreak)
            continue;
        text.Write(from, text.OffsetOf(text.LineEnd(line)), write);
        write(LineBreakText(buffer.LineBreak));
        from = text.OffsetOf({0, line + 1});
    }
    text.Write(from, text.OffsetOf(range.After), write);
}

/// The part of a line in a column block. Of a tab that an edge cuts, the cells inside count as spaces.
std::string ColumnText(const TEditorBuffer& buffer, const TMarkedBlock& block, int line) {
    std::string_view text = buffer.Text().Line(line);
    TLineRuler ruler = buffer.Ruler(line);
    std::string row;
    TSpot left = ruler.AtCell(block.LeftCell);
    // Starts again from the character's own start, as the left edge may lie inside a tab. A line
    // that ends before the block gives an empty row; rows are not padded.
    for (TSpot spot = ruler.AtIndex(left.Index), next; spot.Index < std::ssize(text); spot = next) {
        next = ruler.Next(spot);
        // For a tab over cells 5 to 8 and a block with LeftCell 7 and AfterCell 12, this is 9 - 7
        // = 2 spaces. Another character that crosses the right edge is left out whole.
        if (text[spot.Index] == '\t')
            row.append(std::min(next.Cell, block.AfterCell) - std::max(spot.Cell, block.LeftCell), ' ');
        else if (next.Cell <= block.AfterCell)
            row += text.substr(spot.Index, next.Index - spot.Index);
        if (next.Cell > block.AfterCell)
            break;
    }
    return row;
}

}  // namespace

TCharPos Caret(const TEkView& view) {
    // The index can exceed the line's length when the cursor stands beyond its end, which
    // CursorPastEOL relies on. Clamp it before using it as a place in the text.
    return view.Editor->ToCharPos(view.Cursor);
}

int CaretCell(const TEkView& view) {
    return view.Editor->Ruler(view.Cursor.LineNum).AtCol(view.Cursor.Col).Cell;
}

std::optional<TMarkedBlock> StoredBlock(const TEditorBuffer& buffer) {
    const TTextStore& text = buffer.Text();
    auto [start, end] = buffer.BlockState().Range;
    if (start.LineNum < 1 || end.LineNum < start.LineNum)
        return {};
    switch (buffer.BlockType) {
        case TBlockType::Inclusive: {
            std::string_view last = text.Line(end.LineNum);
            // The character at the end marker belongs to the block. In "abc", an end at index 2
            // gives 3, while an end at index 3 takes the line end too, so the block stops at the
            // start of the next line. On the last line, StreamBlock clamps that to the end of the
            // text.
            bool takesLineEnd = end.Index >= std::ssize(last);
            return StreamBlock(
                text, start,
                takesLineEnd ? TCharPos{0, end.LineNum + 1} : TCharPos{NextGlyph(last, end.Index), end.LineNum});
        }
        case TBlockType::Line: return StreamBlock(text, {0, start.LineNum}, {0, end.LineNum + 1});
        case TBlockType::Column: return ColumnBlock(buffer, start, end);
        default: return StreamBlock(text, start, end);
    }
}

std::optional<TMarkedBlock> MarkedBlock(const TEditorBuffer& buffer) {
    // A hidden block keeps its markers, so StoredBlock still finds it.
    return buffer.Has(TEdMode::BlockHidden) ? std::nullopt : StoredBlock(buffer);
}

std::optional<TMarkedBlock> TempBlock(const TEditorBuffer& buffer) {
    // The two markers may stand in either order.
    auto [start, after] = std::minmax({buffer.Markers.Get(TempPosMarker), buffer.Markers.Get(TempEndMarker)});
    return StreamBlock(buffer.Text(), start, after);
}

THighlights Highlights(const TEkView& view) {
    const TEditorBuffer& buffer = *view.Editor;
    THighlights highlights{MarkedBlock(buffer)};
    if (!buffer.SpecialBlockHidden) {
        highlights.Special =
            StreamBlock(buffer.Text(), buffer.Markers.Get(SpecialStartMarker), buffer.Markers.Get(SpecialEndMarker));
    }
    if (view.Match)
        highlights.Match = TMarkedBlock{*view.Match};
    return highlights;
}

TCharRange PartOnLine(const TEditorBuffer& buffer, const TMarkedBlock& block, int line) {
    const TTextStore& text = buffer.Text();
    if (!block.IsColumn())
        return {std::max(block.Range.Start, {0, line}), std::min(block.Range.After, text.LineEnd(line))};
    TLineRuler ruler = buffer.Ruler(line);
    return {text.Clamp({ruler.AtCell(block.LeftCell).Index, line}),
            text.Clamp({ruler.AtCell(block.AfterCell).Index, line})};
}

int Value(const TEkView& view, TEdQuery query) {
    const TEditorBuffer& buffer = *view.Editor;
    std::string_view text = buffer.Text().Line(view.Cursor.LineNum);
    int index = Caret(view).Index, length = static_cast<int>(text.size());
    switch (query) {
        using enum TEdQuery;
        case CursorAtBOL: return view.Cursor.Col <= 1;
        // False beyond the end, where CursorPastEOL holds instead.
        case CursorAtEOL: return index == length;
        case CursorAtBOW: return IsWordCharAt(text, index) && !IsWordCharBefore(text, index);
        case CursorAtEOW: return IsWordCharBefore(text, index) && !IsWordCharAt(text, index);
        case AutoIndent: return buffer.Has(TEdMode::AutoIndent);
        case AutoOutdent: return buffer.Has(TEdMode::BackspaceUnindents);
        case Overtype: return !buffer.Has(TEdMode::InsertMode);
        case CursorOnChar: return index < length ? static_cast<int>(DecodeUtf8(text, index).Code) : 0;
        case ValidBlock: return MarkedBlock(buffer).has_value();
        case BlockType: return static_cast<int>(buffer.BlockType);
        case EmptyLine: return TrimmedLength(text) == 0;
        case ValidTempBlock: return TempBlock(buffer).has_value();
        case CursorPastEOL: return index > length;
        case CursorPastEOF: return view.Cursor.LineNum > buffer.NLines;
        case CursorInBlock: return queries::CursorInBlock(view);
        case CursorPastRightMargin: return CaretCell(view) > buffer.RightMargin;
        case ValidEmptyBlock: {
            auto [start, end] = buffer.BlockState().Range;
            // Equal ends do not always mean an empty block: an inclusive one still holds the
            // character there and a line block the whole line. StoredBlock finds those, and the
            // answer is then 0.
            return !buffer.Has(TEdMode::BlockHidden) && start.LineNum > 0 && start == end && !StoredBlock(buffer);
        }
    }
    return 0;
}

int DistanceToTab(const TEkView& view, bool smart, bool forward) {
    const TEditorBuffer& buffer = *view.Editor;
    int cell = CaretCell(view);
    int fixedStop = forward ? buffer.TabRack().NextStop(cell) : buffer.TabRack().PreviousStop(cell);
    int stop = smart ? SmartStop(buffer, view.Cursor.LineNum, cell, forward).value_or(fixedStop) : fixedStop;
    // A number of cells, not below 0 in either direction: from cell 10 back to a stop at 9 it is
    // 1.
    return std::abs(stop - cell);
}

void WriteText(const TEditorBuffer& buffer, bool preserveEnds, const TEkWriteProc& write) {
    WriteRange(buffer, {{0, 1}, buffer.Text().End()}, preserveEnds, write);
}

bool WriteBlock(const TEditorBuffer& buffer, bool preserveEnds, const TEkWriteProc& write) {
    std::optional<TMarkedBlock> block = MarkedBlock(buffer);
    if (!block)
        return false;
    if (!block->IsColumn()) {
        WriteRange(buffer, block->Range, preserveEnds, write);
        return true;
    }
    // Rows are separated by the buffer's own line end whatever `preserveEnds` says, with none
    // after the last: three rows get two.
    for (int line = block->Range.Start.LineNum; line <= block->Range.After.LineNum; ++line) {
        if (line > block->Range.Start.LineNum)
            write(LineBreakText(buffer.LineBreak));
        write(ColumnText(buffer, *block, line));
    }
    return true;
}

}  // namespace qvreditu::queries
