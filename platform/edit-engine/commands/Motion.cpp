/*
 * Moves the caret by cells, characters, rows, character classes, tab stops and markers. The moves
 * end in the MoveTo that takes a column: it limits the target, sets the cursor and unfolds on
 * request. Unless the mode is Quiet, it also ends the undo run and, with no anchor set, hides the
 * block and tidies the line typed in last. The buffer's ruler converts between byte index, column
 * and cell, which differ as soon as a line holds tabs.
 */
#include "edit-engine/commands/Motion.h"

#include <algorithm>

#include "base/Utf8.h"
#include "edit-engine/EditorBuffer.h"
#include "edit-engine/Queries.h"
#include "edit-engine/commands/Blocks.h"
#include "edit-engine/text/Chars.h"

namespace qvreditu::motion {
namespace {

/// How far the caret may stray beyond a line's end, and so how many blanks one key can make.
constexpr int MostVirtualCols = 4096;
// The low three bits of a skip operation hold the class and its negation. The marker bit in a mark
// operation tells setting from jumping.
constexpr int SkipClassMask = 0x07, SetMarkerBit = 0x10;

int LowestLine(const TEkView& view) {
    // With CursorAfterEOF the caret may go one window length past the last line.
    return view.Editor->LastLine() + (view.Editor->Has(TEdMode::CursorAfterEOF) ? view.WinLength : 0);
}

bool InClass(char32_t code, int skipClass) {
    // The lowest bit turns the class round: comparing with `!=` flips the answer when it is set,
    // so SkipWord with that bit accepts what is not a word character.
    bool negated = skipClass & 1;
    switch (skipClass & ~1) {
        case SkipWord: return EkIsWordChar(code) != negated;
        case SkipWhite: return EkIsWhiteSpace(code) != negated;
        default: return EkIsSpecialChar(code) != negated;
    }
}

/// The position on the other side of the line end next to a line's start or end. Folded lines are passed over,
/// except by a quiet caret.
std::optional<TCharPos> AcrossLineEnd(const TEkView& view, int line, bool forward) {
    const TEditorBuffer& buffer = *view.Editor;
    int step = forward ? 1 : -1;
    int other = buffer.Has(TEdMode::Quiet) ? line + step : buffer.Folds.LineOfRank(buffer.Folds.RankOf(line) + step);
    if (other < 1 || (forward && other > buffer.LastLine()))
        return {};
    return forward ? TCharPos{0, other} : buffer.Text().LineEnd(other);
}

int SkipInLine(std::string_view text, int index, bool forward, int skipClass) {
    while (forward ? index < std::ssize(text) : index > 0) {
        int next = forward ? NextGlyph(text, index) : PreviousGlyph(text, index);
        // The smaller of the two indexes is the start of the glyph being crossed, whichever way
        // the skip goes.
        if (!InClass(DecodeUtf8(text, std::min(index, next)).Code, skipClass))
            break;
        index = next;
    }
    return index;
}

/// The column for a cell, or for the start of the tab that holds it where the caret may not stand in tabs.
int ColOfCell(const TEditorBuffer& buffer, int line, int cell) {
    TSpot spot = buffer.Ruler(line).AtCell(cell);
    return buffer.Has(TEdMode::CursorInTabs) ? spot.Col : spot.Col - spot.IntoTab;
}

/// Takes the trailing blanks off the line that was typed in last, unless they are to be kept.
void TidyTypedLine(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    // The line is forgotten before the checks, so it gets one chance: if it is not tidied now, a
    // later move will not come back to it.
    int line = std::exchange(view.Memory.TypedLine, 0);
    // A text that was saved meanwhile stays as it was saved.
    if (line < 1 || buffer.Has(TEdMode::KeepTrailingBlanks) || buffer.LockRefCount != 0 ||
        !buffer.ModifyFlags.Has(TModifyFlag::Modified))
        return;
    TCharPos textEnd{TrimmedLength(buffer.Text().Line(line)), line};
    buffer.Replace(view, {textEnd, buffer.Text().LineEnd(line)}, "", TEditKind::Tidying);
}

}  // namespace

void MoveTo(TEkView& view, TEdPos pos, bool unElide) {
    TEditorBuffer& buffer = *view.Editor;
    pos.LineNum = std::clamp(pos.LineNum, 1, LowestLine(view));
    TLineRuler ruler = buffer.Ruler(pos.LineNum);
    TSpot spot = ruler.AtCol(pos.Col);
    // Only a place beyond the line's end is held to it: measuring the whole line after each edit early in a long one
    // made every step of a Replace All cost the rest of the line.
    if (int beyond = spot.Index - buffer.Text().LineLength(pos.LineNum); beyond > MostVirtualCols) {
        // Past the line's end one column is one index. In a line of 10 bytes, index 5000 is 4990
        // beyond, so the column drops by 894 and the index becomes 4106, which is 10 + 4096.
        pos.Col -= beyond - MostVirtualCols;
        spot = ruler.AtCol(pos.Col);
    }
    view.Cursor = {spot.Col, pos.LineNum};
    // Comes before the check for Quiet, so a quiet move still unfolds when asked to.
    if (unElide)
        buffer.Folds.Reveal({spot.Index, pos.LineNum});
    if (buffer.Has(TEdMode::Quiet))
        return;

    buffer.History.BreakRun();
    // While an anchor is set, the block stays shown and no line is tidied. Moving within the typed
    // line also keeps its blanks, as the caret may be standing in them.
    if (!view.Memory.Anchor) {
        blocks::HideUnlessPersistent(buffer);
        if (view.Memory.TypedLine != pos.LineNum)
            TidyTypedLine(view);
    }
}

void MoveTo(TEkView& view, TCharPos pos, bool unElide) {
    pos.LineNum = std::clamp(pos.LineNum, 1, LowestLine(view));
    pos.Index = std::min(pos.Index, view.Editor->Text().LineLength(pos.LineNum) + MostVirtualCols);
    MoveTo(view, view.Editor->ToEdPos(pos), unElide);
}

void ToCell(TEkView& view, int cell) {
    MoveTo(view, TEdPos{ColOfCell(*view.Editor, view.Cursor.LineNum, cell), view.Cursor.LineNum});
}

int LineAfterRows(const TEkView& view, int line, int rows) {
    const TFoldTree& folds = view.Editor->Folds;
    // Folded lines have no row of their own, so counting in ranks passes over them.
    return folds.LineOfRank(std::clamp(folds.RankOf(line) + rows, 1, folds.RankOf(LowestLine(view))));
}

void ToLine(TEkView& view, int line) {
    TEkView::TMemory& memory = view.Memory;
    // The goal holds only while the caret is where the last vertical move left it. With goal 6 and
    // a tab over cells 1 to 8, the caret may land on cell 1, but the next line brings it back to
    // 6. Both fields are stored after MoveTo, which may have limited the position.
    int goal = memory.GoalCell > 0 && memory.GoalPos == view.Cursor ? memory.GoalCell : queries::CaretCell(view);
    MoveTo(view, TEdPos{ColOfCell(*view.Editor, line, goal), line});
    memory.GoalCell = goal;
    memory.GoalPos = view.Cursor;
}

void ByRows(TEkView& view, int rows) {
    ToLine(view, LineAfterRows(view, view.Cursor.LineNum, rows));
}

void ByCell(TEkView& view, bool forward, bool throughTabs) {
    auto [col, line] = view.Cursor;
    std::string_view text = view.Editor->Text().Line(line);
    TSpot spot = view.Editor->Ruler(line).AtCol(col);
    // Going left from inside a tab, the next stop is the start of that tab, not the glyph before
    // it. The crossed glyph is then the tab itself, so with throughTabs the caret moves one column
    // instead.
    int next = forward ? NextGlyph(text, spot.Index) : spot.IntoTab ? spot.Index : PreviousGlyph(text, spot.Index);
    int crossed = std::min(spot.Index, next);
    if (throughTabs && crossed >= 0 && crossed < std::ssize(text) && text[crossed] == '\t')
        MoveTo(view, TEdPos{col + (forward ? 1 : -1), line});
    else
        MoveTo(view, TCharPos{next, line});
}

void ByChar(TEkView& view, bool forward) {
    TCharPos caret = queries::Caret(view);
    // On the left the column is tested, not the index: inside a tab at the line's start the index
    // is already 0, though there is still room to go left.
    bool atEdge = forward ? caret.Index >= view.Editor->Text().LineLength(caret.LineNum) : view.Cursor.Col <= 1;
    if (atEdge)
        MoveTo(view, AcrossLineEnd(view, caret.LineNum, forward).value_or(caret));
    else
        ByCell(view, forward, false);
}

void Skip(TEkView& view, int skipOp) {
    const TTextStore& text = view.Editor->Text();
    bool forward = skipOp & SkipRight, stream = skipOp & SkipStream;
    int skipClass = skipOp & SkipClassMask;
    bool holdsBlanks = InClass(' ', skipClass);
    TCharPos caret = queries::Caret(view), pos = text.Clamp(caret);
    // Past the line's end there are only blanks and no text. A skip that stays in the line has
    // nothing to cross to the right, nor to the left if its class leaves out blanks, so the caret
    // stays.
    if (pos != caret && !stream && (forward || !holdsBlanks))
        return MoveTo(view, caret);

    for (;;) {
        int start = pos.Index;
        pos.Index = SkipInLine(text.Line(pos.LineNum), start, forward, skipClass);
        bool atEdge = pos.Index == (forward ? text.LineLength(pos.LineNum) : 0);
        // Line ends count as blanks. A stream skip over a word stops at the line's end; started
        // from there, it crosses to the next line and stops. A skip over white space runs on
        // through empty lines.
        if (!stream || !atEdge || (!holdsBlanks && pos.Index != start))
            break;
        std::optional<TCharPos> across = AcrossLineEnd(view, pos.LineNum, forward);
        pos = across.value_or(pos);
        if (!across || !holdsBlanks)
            break;
    }
    MoveTo(view, pos);
}

void ToFirstNonBlank(TEkView& view) {
    MoveTo(view, TCharPos{IndentLength(view.Editor->Text().Line(view.Cursor.LineNum)), view.Cursor.LineNum});
}

void ToTab(TEkView& view, bool smart, bool forward) {
    int distance = queries::DistanceToTab(view, smart, forward);
    // The distance has no direction of its own, so the sign is put on here.
    ToCell(view, queries::CaretCell(view) + (forward ? distance : -distance));
}

TEdResult ToMarker(TEkView& view, int id) {
    TEditorBuffer& buffer = *view.Editor;
    TCharPos pos = buffer.Markers.Get(id);
    if (pos.LineNum < 1)
        return TEdResult::Failed;
    // MoveTo may hide the block, which would be wrong when jumping to one of its own ends, so the
    // old state is put back for those two markers.
    bool wasHidden = buffer.Has(TEdMode::BlockHidden);
    MoveTo(view, pos, !buffer.Has(TEdMode::Quiet));
    if (id == BlockStartMarker || id == BlockEndMarker)
        buffer.EdModes.Set(TEdMode::BlockHidden, wasHidden);
    return TEdResult::Ok;
}

TEdResult RunMarkOp(TEkView& view, TMarkOp op) {
    // An operation of 0x13 means marker 3 with the set bit. Ids above TempEndMarker cannot be
    // reached this way.
    int id = static_cast<int>(op) & ~SetMarkerBit;
    if (id > TempEndMarker)
        return TEdResult::Failed;
    if (!(static_cast<int>(op) & SetMarkerBit))
        return ToMarker(view, id);
    // Passes the cursor's column, not a byte index, so a place inside a tab is kept.
    blocks::SetMarkerAt(*view.Editor, id, view.Cursor);
    return TEdResult::Ok;
}

TEdResult SwapPrevPos(TEkView& view) {
    TCharPos caret = queries::Caret(view);
    TEdResult result = ToMarker(view, PrevPosMarker);
    // The caret was read before the jump and is stored even if the jump failed, so the first use
    // sets the position that the second returns to.
    view.Editor->Markers.Set(PrevPosMarker, caret);
    return result;
}

}  // namespace qvreditu::motion
