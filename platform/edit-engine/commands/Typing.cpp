/*
 * Carries out typing, insertion and deletion at the caret. Before a command touches the text it
 * gets leave or hands a marked block to blocks::Delete, and a result other than Ok ends it there.
 * Type then takes its input apart character by character, and most of what it inserts goes through
 * PutAtCaret, which also moves the caret behind the new text. The caret may wait beyond the end of
 * a line or below the last line, so the routines turn its column into an index or a cell before
 * they edit.
 */
#include "edit-engine/commands/Typing.h"

#include <algorithm>

#include "base/Utf8.h"
#include "edit-engine/EditorBuffer.h"
#include "edit-engine/Queries.h"
#include "edit-engine/commands/Blocks.h"
#include "edit-engine/commands/Editing.h"
#include "edit-engine/commands/Motion.h"
#include "edit-engine/text/Chars.h"

namespace qvreditu::typing {
namespace {

using enum TEdResult;

bool ReplacesBlock(const TEditorBuffer& buffer) {
    return buffer.Has(TEdMode::OverwriteBlocks) && !buffer.Has(TEdMode::PersistentBlocks) &&
           queries::MarkedBlock(buffer);
}

/// Asks for leave to type, then clears the block out of the way.
TEdResult BeginTyping(TEkView& view, TQueryEdit edit, std::string_view text) {
    // Leave comes first, so that a refusal leaves the block and its marking as they were.
    if (TEdResult result = editing::Permit(*view.Editor, edit, text); result != Ok)
        return result;
    if (ReplacesBlock(*view.Editor))
        return blocks::Delete(view);
    blocks::HideUnlessPersistent(*view.Editor);
    return Ok;
}

// The caret is taken from the position after the inserted text, turned from an index back into a
// column. The replaced count is a length in bytes from the caret on.
void PutAtCaret(TEkView& view, std::string_view text, TEditKind kind, int replaced = 0) {
    view.Cursor = view.Editor->ToEdPos(editing::PutAt(view, view.Cursor, text, kind, replaced).After);
}

void TypeChar(TEkView& view, std::string_view bytes) {
    const TEditorBuffer& buffer = *view.Editor;
    int replaced = 0;
    // A character without width takes no cell, so it overwrites nothing even in overwrite mode.
    if (!buffer.Has(TEdMode::InsertMode) && EkGetCharWidth(DecodeUtf8(bytes, 0).Code) > 0) {
        std::string_view line = buffer.Text().Line(view.Cursor.LineNum);
        int index = queries::Caret(view).Index;
        // A tab shrinks instead, until only its last cell is left.
        bool wideTab = index < std::ssize(line) && line[index] == '\t' && queries::DistanceToTab(view, false, true) > 1;
        replaced = wideTab ? 0 : NextGlyph(line, index) - index;
    }
    PutAtCaret(view, bytes, TEditKind::Typing, replaced);
}

/// Fills up to the next stop, or in overwrite mode only goes there.
void TypeTab(TEkView& view, bool smart) {
    const TEditorBuffer& buffer = *view.Editor;
    if (!buffer.Has(TEdMode::InsertMode))
        return motion::ToTab(view, smart, true);
    // From cell 3 with 6 cells to the next stop, the fill reaches up to cell 9.
    int cell = queries::CaretCell(view), stop = cell + queries::DistanceToTab(view, smart, true);
    PutAtCaret(view, editing::Fill(buffer, cell, stop, buffer.Has(TEdMode::UseTabCharacter)), TEditKind::Typing);
}

/// Indentation with nothing after it is not inserted: the caret just waits beyond the end of the new line.
void TypeEnter(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    std::string lineBreak(LineBreakText(buffer.LineBreak));
    auto [col, line] = view.Cursor;
    // Below the last line there is no text to split or to take an indentation from.
    if (line > buffer.LastLine())
        return PutAtCaret(view, lineBreak, TEditKind::Command);

    std::string_view text = buffer.Text().Line(line);
    int index = buffer.Text().Clamp(queries::Caret(view)).Index;
    bool indents = buffer.Has(TEdMode::AutoIndent), blank = TrimmedLength(text) == 0;
    // With the caret in or before the indentation, the whole line moves down unchanged and the
    // caret keeps its column. Breaking at the caret would cut the indentation in two.
    if (indents && !blank && index <= IndentLength(text)) {
        buffer.Replace(view, {{0, line}, {0, line}}, lineBreak);
        view.Cursor = {col, line + 1};
        return;
    }

    // A blank line has no indentation worth copying, so the caret's own cell serves instead.
    int cell = !indents ? 1 : blank ? queries::CaretCell(view) : editing::IndentCell(buffer, line);
    // The break also swallows the blanks around it. In "  a  b" with the caret at index 4, from is
    // 3 and to is 5, so the first line ends at "a" and the second gets fresh indentation before
    // "b". Keeping trailing blanks makes from 4, and without automatic indentation to stays 4.
    int from = buffer.Has(TEdMode::KeepTrailingBlanks) ? index : TrimmedLength(text.substr(0, index));
    int to = indents ? index + IndentLength(text.substr(index)) : index;
    std::string indentation = to < std::ssize(text) ? editing::IndentationBelow(buffer, line, 1, cell) : "";
    int newLine = buffer.Replace(view, {{from, line}, {to, line}}, lineBreak + indentation).LineNum;
    // The cell is looked up on the new line's ruler, which answers even when no indentation was
    // inserted.
    view.Cursor = {buffer.Ruler(newLine).AtCell(cell).Col, newLine};
}

/// The indentation of the nearest line above that is indented less than this.
int OuterIndentCell(const TEditorBuffer& buffer, int line, int cell) {
    // Blank lines are passed over. From cell 9, with lines above indented to 9 and then 5, the
    // answer is 5; with no such line it is 1.
    while (--line >= 1) {
        if (TrimmedLength(buffer.Text().Line(line)) > 0 && editing::IndentCell(buffer, line) < cell)
            return editing::IndentCell(buffer, line);
    }
    return 1;
}

void Unindent(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    TCharPos caret = queries::Caret(view);
    // The target cell may fall inside a tab. If one tab leads up to cell 9 and the outer
    // indentation is cell 5, the spot is 4 cells into the tab, so the tab is erased and 4 spaces
    // take its place.
    TSpot spot = buffer.Ruler(caret.LineNum).AtCell(OuterIndentCell(buffer, caret.LineNum, queries::CaretCell(view)));
    buffer.Replace(view, {{spot.Index, caret.LineNum}, caret}, std::string(spot.IntoTab, ' '), TEditKind::Erasing);
    view.Cursor.Col = spot.Col;
}

// Must run after the edit, since Enter changes the caret's line.
void NoteTyping(TEkView& view) {
    view.Memory.TypedLine = view.Cursor.LineNum;
}

}  // namespace

TEdResult Type(TEkView& view, std::string_view chars) {
    if (chars.empty())
        return Ok;
    // Leave is asked once for the whole string, not for each character.
    if (TEdResult result = BeginTyping(view, TQueryEdit::InsertChar, chars); result != Ok)
        return result;
    while (!chars.empty()) {
        // A "\r\n" is taken as one Enter; otherwise its "\n" would add a second break. A "\n" by
        // itself breaks the line without any indentation.
        size_t length = chars.starts_with("\r\n") ? 2 : DecodeUtf8(chars, 0).Length;
        switch (chars.front()) {
            case '\r': TypeEnter(view); break;
            case '\n': PutAtCaret(view, LineBreakText(view.Editor->LineBreak), TEditKind::Command); break;
            case '\t': TypeTab(view, false); break;
            default: TypeChar(view, chars.substr(0, length));
        }
        chars.remove_prefix(length);
    }
    NoteTyping(view);
    return Ok;
}

TEdResult InsertText(TEkView& view, std::string_view text, bool asTyped) {
    if (text.empty())
        return Ok;
    // Line breaks are converted before leave is asked, so the question shows the very text that
    // goes in. Text that does not count as typed leaves a marked block alone.
    std::string own = view.Editor->WithOwnLineBreaks(text);
    TEdResult result = asTyped ? BeginTyping(view, TQueryEdit::InsertText, own)
                               : editing::Permit(*view.Editor, TQueryEdit::InsertText, own);
    if (result == Ok)
        PutAtCaret(view, own, TEditKind::Command);
    return result;
}

TEdResult Align(TEkView& view) {
    if (TEdResult result = BeginTyping(view, TQueryEdit::InsertChar, "\t"); result != Ok)
        return result;
    TypeTab(view, true);
    NoteTyping(view);
    return Ok;
}

TEdResult DeleteRight(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    // Deleting the block is the whole command here, so no character goes after it.
    if (ReplacesBlock(buffer))
        return blocks::Delete(view);
    if (TEdResult result = editing::Permit(buffer, TQueryEdit::DeleteRight); result != Ok)
        return result;
    blocks::HideUnlessPersistent(buffer);

    TCharPos caret = queries::Caret(view);
    std::string_view text = buffer.Text().Line(caret.LineNum);
    if (caret.Index < std::ssize(text)) {
        buffer.Replace(view, {caret, {NextGlyph(text, caret.Index), caret.LineNum}}, "", TEditKind::Erasing);
    } else if (caret.LineNum < buffer.LastLine()) {
        // The next line comes up to the caret, also when that waits beyond the end.
        TEdPos cursor = view.Cursor;
        bool pulls = buffer.Text().LineLength(caret.LineNum + 1) > 0;
        std::string padding(pulls ? caret.Index - text.size() : 0, ' ');
        buffer.Replace(view, {caret, {0, caret.LineNum + 1}}, padding, TEditKind::Erasing);
        view.Cursor = cursor;
    }
    return Ok;
}

TEdResult DeleteLeft(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    if (ReplacesBlock(buffer))
        return blocks::Delete(view);
    if (TEdResult result = editing::Permit(buffer, TQueryEdit::DeleteLeft); result != Ok)
        return result;
    blocks::HideUnlessPersistent(buffer);

    auto [col, line] = view.Cursor;
    std::string_view text = buffer.Text().Line(line);
    TSpot spot = buffer.Ruler(line).AtCol(col);
    TCharPos caret{spot.Index, line};
    // A blank line counts as indentation throughout, so a caret waiting on it also steps back to
    // an outer indentation.
    bool atIndent = spot.Index == IndentLength(text) || TrimmedLength(text) == 0;
    if (line > buffer.LastLine()) {
        // Nothing is deleted here; the caret only returns to the end of the text.
        view.Cursor = buffer.ToEdPos(buffer.Text().End());
    } else if (col <= 1) {
        // Joins the line to the one above. At the very start of the text there is nothing to do.
        if (line > 1)
            buffer.Replace(view, {buffer.Text().LineEnd(line - 1), caret}, "", TEditKind::Erasing);
    } else if (spot.IntoTab > 0) {
        // Inside a tab the whole tab goes, which is one byte. This is tested before unindenting,
        // so there the caret stands on a character's edge.
        buffer.Replace(view, {caret, {spot.Index + 1, line}}, "", TEditKind::Erasing);
    } else if (atIndent && buffer.Has(TEdMode::BackspaceUnindents)) {
        Unindent(view);
    } else if (spot.Index > std::ssize(text)) {
        // Beyond the end of the line there is no character to erase, so the caret alone steps
        // back.
        --view.Cursor.Col;
    } else {
        TCharPos before{static_cast<int>(PreviousCharOffset(text, spot.Index)), line};
        buffer.Replace(view, {before, caret}, "", TEditKind::Erasing);
        NoteTyping(view);
    }
    return Ok;
}

}  // namespace qvreditu::typing
