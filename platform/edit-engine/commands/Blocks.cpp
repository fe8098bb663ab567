/*
 * Marks, inserts, deletes, moves, indents and maps blocks of text. A block is kept as two markers
 * plus how far each end reaches into a tab; the queries turn these into a TMarkedBlock, which the
 * commands work on. Commands that change text ask editing::Permit first and edit only on Ok; those
 * that need a block answer Ok and do nothing without one. Edits move carets and markers, so what
 * must survive them is read beforehand.
 */
#include "edit-engine/commands/Blocks.h"

#include <algorithm>
#include <tuple>

#include "base/Text.h"
#include "base/Utf8.h"
#include "edit-engine/EditorBuffer.h"
#include "edit-engine/Queries.h"
#include "edit-engine/commands/Editing.h"
#include "edit-engine/text/Chars.h"

namespace qvreditu::blocks {
namespace {

using enum TEdResult;

// Adds back the part of a tab that a marker's index can't express: 3 cells into a tab at index 0,
// column 1 becomes 4. It has to undo what SetMarkerAt does, or an end inside a tab would jump.
TEdPos BlockEnd(const TEditorBuffer& buffer, int id) {
    TEdPos pos = buffer.ToEdPos(buffer.Markers.Get(id));
    pos.Col += id == BlockStartMarker ? buffer.BlockStartIntoTab : buffer.BlockEndIntoTab;
    return pos;
}

void Mark(TEditorBuffer& buffer, TEdPos start, TEdPos end) {
    if (std::tie(end.LineNum, end.Col) < std::tie(start.LineNum, start.Col))
        std::swap(start, end);
    SetMarkerAt(buffer, BlockStartMarker, start);
    SetMarkerAt(buffer, BlockEndMarker, end);
}

std::string BlockText(const TEditorBuffer& buffer) {
    std::string text;
    queries::WriteBlock(buffer, true, [&](std::string_view bytes) { text += bytes; });
    return text;
}

TCharPos PositionBefore(const TTextStore& text, TCharPos pos) {
    if (pos.Index > 0)
        return {PreviousGlyph(text.Line(pos.LineNum), pos.Index), pos.LineNum};
    return text.LineEnd(pos.LineNum - 1);
}

void InsertStream(TEkView& view, std::string_view text) {
    TEditorBuffer& buffer = *view.Editor;
    auto [start, after] = editing::PutAt(view, view.Cursor, buffer.WithOwnLineBreaks(text));
    view.Cursor = buffer.ToEdPos(after);
    SetMarker(buffer, BlockStartMarker, start);
    // An inclusive block takes in the character at its end, so the marker goes on the last
    // inserted one: "abc" put in at index 4 ends at 7, and the marker goes to 6.
    SetMarker(buffer, BlockEndMarker,
              buffer.BlockType == TBlockType::Inclusive ? PositionBefore(buffer.Text(), after) : after);
}

/// Above the caret's line.
void InsertLines(TEkView& view, std::string_view text) {
    TEditorBuffer& buffer = *view.Editor;
    // The last line needs its line end, or the caret's line would be joined to it.
    std::string lines = buffer.WithOwnLineBreaks(text);
    if (!lines.ends_with(LineBreakText(buffer.LineBreak)))
        lines += LineBreakText(buffer.LineBreak);
    int col = view.Cursor.Col;
    auto [start, after] = editing::PutAt(view, {1, view.Cursor.LineNum}, lines);
    view.Cursor = {col, after.LineNum};
    Mark(buffer, {1, start.LineNum}, {1, after.LineNum - 1});
}

/// Each row goes into the next line, at the caret's cell. What follows in those lines stays aligned.
void InsertColumn(TEkView& view, std::string_view text) {
    TEditorBuffer& buffer = *view.Editor;
    TStrings rows = SplitLines(text);
    auto widthOf = [&](std::string_view row) { return TLineRuler(row, buffer.TabRack()).End().Cell - 1; };
    int width = std::ranges::max(rows | std::views::transform(widthOf));
    int cell = queries::CaretCell(view), first = view.Cursor.LineNum, last = first + static_cast<int>(rows.size()) - 1;
    auto at = [&](int line, int atCell) { return TEdPos{buffer.Ruler(line).AtCell(atCell).Col, line}; };

    // A row is padded only where the line goes on past the caret's cell: with rows "ab" and
    // "abcd", the first gets two spaces there, so that what follows moves by 4 cells. Elsewhere
    // the row stays as it is, and an empty one writes nothing.
    for (int line = first; std::string & row : rows) {
        if (buffer.Ruler(line).End().Cell > cell)
            row.append(width - widthOf(row), ' ');
        if (!row.empty())
            editing::PutAt(view, at(line, cell), row);
        ++line;
    }
    view.Cursor = at(first, cell);
    Mark(buffer, view.Cursor, at(last, cell + width));
}

// The shape follows the buffer's present block type, whatever block the text was taken from. Empty
// text leaves the caret and the marks alone.
void InsertAndMark(TEkView& view, std::string_view text) {
    if (text.empty())
        return;
    switch (view.Editor->BlockType) {
        case TBlockType::Line: return InsertLines(view, text);
        case TBlockType::Column: return InsertColumn(view, text);
        default: return InsertStream(view, text);
    }
}

/// Of a tab that an edge cuts, the cells outside stay as spaces.
void RemoveColumn(TEkView& view, const TMarkedBlock& block) {
    TEditorBuffer& buffer = *view.Editor;
    for (int line = block.Range.Start.LineNum; line <= block.Range.After.LineNum; ++line) {
        TLineRuler ruler = buffer.Ruler(line);
        // With a tab over cells 1 to 8 and a block from cell 3 up to 6, the tab goes and five
        // spaces come back: two before the left edge, and three from cell 6 to the stop at 9.
        TSpot left = ruler.AtCell(block.LeftCell), right = ruler.AtCell(block.AfterCell);
        int keptOfRightTab = right.IntoTab ? buffer.TabRack().NextStop(right.Cell) - right.Cell : 0;
        buffer.Replace(view, {{left.Index, line}, {right.Index + (right.IntoTab > 0), line}},
                       std::string(left.IntoTab + keptOfRightTab, ' '));
    }
}

void Remove(TEkView& view, const TMarkedBlock& block) {
    if (block.IsColumn())
        RemoveColumn(view, block);
    else
        view.Editor->Replace(view, block.Range, "");
}

/// The last line that a block has any of.
int LastLineOf(const TMarkedBlock& block) {
    auto [index, line] = block.Range.After;
    return !block.IsColumn() && index == 0 ? line - 1 : line;
}

void IndentLine(TEkView& view, int line, int cells) {
    TEditorBuffer& buffer = *view.Editor;
    std::string_view text = buffer.Text().Line(line), old = text.substr(0, IndentLength(text));
    if (old.size() == text.size())
        return;
    int cell = std::max(editing::IndentCell(buffer, line) + cells, 1);
    std::string wanted =
        old.starts_with('\t') ? editing::Fill(buffer, 1, cell, true) : editing::Indentation(buffer, 1, cell);
    // Only what follows the common beginning is replaced: from four spaces to six, two go in at
    // index 4 and the first four are not touched.
    auto same = static_cast<int>(std::ranges::mismatch(old, wanted).in1 - old.begin());
    buffer.Replace(view, {{same, line}, {static_cast<int>(old.size()), line}}, wanted.substr(same));
}

std::string Mapped(std::string_view text, char32_t (*map)(char32_t)) {
    std::string result;
    for (size_t at = 0; at < text.size(); at = result.size()) {
        if (TDecodedChar c = DecodeUtf8(text, at); c.Valid)
            AppendUtf8(result, map(c.Code));
        else
            result += text[at];
    }
    return result;
}

}  // namespace

void HideUnlessPersistent(TEditorBuffer& buffer) {
    if (!buffer.Has(TEdMode::PersistentBlocks))
        buffer.EdModes.Set(TEdMode::BlockHidden);
}

// The position is exact, so a block end's old reach into a tab has to be cleared, or BlockEnd
// would add it to the new place.
void SetMarker(TEditorBuffer& buffer, int id, TCharPos pos) {
    buffer.Markers.Set(id, pos);
    if (id == BlockStartMarker)
        buffer.BlockStartIntoTab = 0;
    else if (id == BlockEndMarker)
        buffer.BlockEndIntoTab = 0;
}

// Column 4 in a tab that starts the line becomes index 0 with 3 cells into the tab. For ids other
// than the two block ends, that rest is dropped.
void SetMarkerAt(TEditorBuffer& buffer, int id, TEdPos pos) {
    TSpot spot = buffer.Ruler(pos.LineNum).AtCol(pos.Col);
    buffer.Markers.Set(id, {spot.Index, pos.LineNum});
    if (id == BlockStartMarker)
        buffer.BlockStartIntoTab = spot.IntoTab;
    else if (id == BlockEndMarker)
        buffer.BlockEndIntoTab = spot.IntoTab;
}

// With EdPos, the Index fields hold columns, not byte indexes. Unlike Mark, this does not put the
// ends in order.
void SetRange(TEditorBuffer& buffer, const TSetMarkedRangeArgs& args) {
    auto set = [&](int id, TCharPos pos) {
        if (args.EdPos)
            SetMarkerAt(buffer, id, {pos.Index, pos.LineNum});
        else
            SetMarker(buffer, id, pos);
    };
    set(args.Special ? SpecialStartMarker : BlockStartMarker, args.StartPos);
    set(args.Special ? SpecialEndMarker : BlockEndMarker, args.AfterPos);
}

void BeginExtending(TEkView& view) {
    const TEditorBuffer& buffer = *view.Editor;
    view.Memory.Anchor = view.Cursor;
    if (buffer.Has(TEdMode::BlockHidden))
        return;
    TEdPos start = BlockEnd(buffer, BlockStartMarker), end = BlockEnd(buffer, BlockEndMarker);
    if (view.Cursor == end && start.LineNum > 0)
        view.Memory.Anchor = start;
    else if (view.Cursor == start && end.LineNum > 0)
        view.Memory.Anchor = end;
}

void EndExtending(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    std::optional<TEdPos> anchor = std::exchange(view.Memory.Anchor, {});
    if (!anchor)
        return;
    // A caret that has not left some place away from the block's ends has begun no new block.
    bool fromAnEnd = anchor == BlockEnd(buffer, BlockStartMarker) || anchor == BlockEnd(buffer, BlockEndMarker);
    if (anchor != view.Cursor || fromAnEnd || buffer.Has(TEdMode::BlockHidden))
        Mark(buffer, *anchor, view.Cursor);
}

TEdResult Insert(TEkView& view, std::string_view text) {
    TEdResult result = editing::Permit(*view.Editor, TQueryEdit::InsertText, text);
    if (result == Ok)
        InsertAndMark(view, text);
    return result;
}

TEdResult Delete(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    std::optional<TMarkedBlock> block = queries::MarkedBlock(buffer);
    if (!block)
        return Ok;
    if (TEdResult result = editing::Permit(buffer, TQueryEdit::DeleteBlock); result != Ok)
        return result;
    Remove(view, *block);
    int line = block->Range.Start.LineNum;
    view.Cursor = block->IsColumn() ? TEdPos{buffer.Ruler(line).AtCell(block->LeftCell).Col, line}
                                    : buffer.ToEdPos(block->Range.Start);
    Mark(buffer, view.Cursor, view.Cursor);
    buffer.EdModes.Set(TEdMode::BlockHidden);
    return Ok;
}

TEdResult DeleteTemp(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    std::optional<TMarkedBlock> block = queries::TempBlock(buffer);
    if (!block)
        return Ok;
    const TTextStore& text = buffer.Text();
    std::string doomed = text.Bytes(text.OffsetOf(block->Range.Start), text.OffsetOf(block->Range.After));
    TEdResult result = editing::Permit(buffer, TQueryEdit::DeleteBlock, doomed);
    if (result == Ok)
        Remove(view, *block);
    return result;
}

TEdResult CopyToCaret(TEkView& view) {
    return queries::MarkedBlock(*view.Editor) ? Insert(view, BlockText(*view.Editor)) : Ok;
}

TEdResult MoveToCaret(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    std::optional<TMarkedBlock> block = queries::MarkedBlock(buffer);
    if (!block || queries::Value(view, TEdQuery::CursorInBlock))
        return Ok;
    std::string text = BlockText(buffer);
    // Both permissions are asked before the first change; an insertion refused after the removal
    // would lose the text.
    TEdResult result = editing::Permit(buffer, TQueryEdit::DeleteBlock);
    if (result == Ok)
        result = editing::Permit(buffer, TQueryEdit::InsertText, text);
    if (result == Ok) {
        Remove(view, *block);
        InsertAndMark(view, text);
    }
    return result;
}

TEdResult Indent(TEkView& view, int cells) {
    TEditorBuffer& buffer = *view.Editor;
    std::optional<TMarkedBlock> block = queries::MarkedBlock(buffer);
    if (!block || cells == 0)
        return Ok;
    if (TEdResult result = editing::Permit(buffer, TQueryEdit::InsertText, "\t"); result != Ok)
        return result;

    // Taken before the loop, whose edits move the caret and the markers.
    TEdPos cursor = view.Cursor;
    TCharPos start = buffer.Markers.Get(BlockStartMarker);
    bool caretAtEnd = cursor == BlockEnd(buffer, BlockEndMarker);
    for (int line = block->Range.Start.LineNum; line <= LastLineOf(*block); ++line)
        IndentLine(view, line, cells);

    // What stood at a line's start stays there, so that whole lines stay marked.
    if (start.Index == 0)
        buffer.Markers.Set(BlockStartMarker, start);
    if (cursor.Col == 1)
        view.Cursor = cursor;
    // Keeps the caret on the block's end, by which BeginExtending knows that it is to extend this
    // block.
    if (caretAtEnd)
        SetMarkerAt(buffer, BlockEndMarker, view.Cursor);
    return Ok;
}

TEdResult MapChars(TEkView& view, char32_t (*map)(char32_t)) {
    TEditorBuffer& buffer = *view.Editor;
    std::optional<TMarkedBlock> block = queries::MarkedBlock(buffer);
    if (!block)
        return Ok;
    if (TEdResult result = editing::Permit(buffer, TQueryEdit::DeleteBlock); result != Ok)
        return result;

    TEdPos cursor = view.Cursor, start = BlockEnd(buffer, BlockStartMarker), end = BlockEnd(buffer, BlockEndMarker);
    for (int line = block->Range.Start.LineNum; line <= LastLineOf(*block); ++line) {
        TCharRange part = queries::PartOnLine(buffer, *block, line);
        std::string_view text = buffer.Text().Line(line).substr(part.Start.Index, part.After.Index - part.Start.Index);
        // A line that comes out the same is not replaced, so it causes no edit.
        if (std::string mapped = Mapped(text, map); mapped != text)
            buffer.Replace(view, part, mapped);
    }
    view.Cursor = cursor;
    Mark(buffer, start, end);
    return Ok;
}

}  // namespace qvreditu::blocks
