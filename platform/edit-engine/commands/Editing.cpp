/*
 * Checks whether an edit is allowed, makes up the blanks that a position needs, and replaces
 * ranges, changes line breaks, clears the text and runs undo. PutAt does not ask for permission
 * itself, so a command that uses it has to call Permit first. ReplaceRange, SetLineBreak and Clear
 * look at the lock alone and do not ask the client, whereas UndoOrRedo goes through Permit.
 */
#include "edit-engine/commands/Editing.h"

#include <chrono>

#include "edit-engine/EditorBuffer.h"
#include "edit-engine/text/Chars.h"

namespace qvreditu::editing {

TEdResult Permit(TEditorBuffer& buffer, TQueryEdit edit, std::string_view text) {
    // The lock comes first, so the client is not asked about a buffer that is locked anyway.
    // Without a handler the edit is allowed.
    if (buffer.LockRefCount != 0)
        return TEdResult::ReadOnly;
    return !buffer.OnQueryEdit || buffer.OnQueryEdit(edit, text) ? TEdResult::Ok : TEdResult::Refused;
}

std::string Fill(const TEditorBuffer& buffer, int fromCell, int toCell, bool useTabs) {
    std::string blanks;
    // A tab is used only while its stop does not pass toCell. With stops at cells 9, 17 and 25,
    // going from 3 to 20 gives two tabs up to 17 and then three spaces. If toCell is not beyond
    // fromCell, the result is empty.
    for (int stop; useTabs && (stop = buffer.TabRack().NextStop(fromCell)) <= toCell; fromCell = stop)
        blanks += '\t';
    return blanks.append(std::max(toCell - fromCell, 0), ' ');
}

std::string Indentation(const TEditorBuffer& buffer, int fromCell, int toCell) {
    return Fill(buffer, fromCell, toCell, buffer.EdModes.HasAny({TEdMode::UseTabCharacter, TEdMode::OptimalFill}));
}

std::string IndentationBelow(const TEditorBuffer& buffer, int line, int fromCell, int toCell) {
    while (buffer.Text().HasLine(line) && TrimmedLength(buffer.Text().Line(line)) == 0)
        --line;
    bool tabbed = buffer.Text().HasLine(line) && buffer.Text().Line(line).starts_with('\t');
    return tabbed ? Fill(buffer, fromCell, toCell, true) : Indentation(buffer, fromCell, toCell);
}

int IndentCell(const TEditorBuffer& buffer, int line) {
    // The ruler turns the byte length of the indentation into a cell, so a leading tab counts with
    // its full width.
    return buffer.Ruler(line).AtIndex(IndentLength(buffer.Text().Line(line))).Cell;
}

TCharRange PutAt(TEkView& view, TEdPos pos, std::string_view text, TEditKind kind, int replaced) {
    TEditorBuffer& buffer = *view.Editor;
    if (pos.LineNum > buffer.LastLine()) {
        TCharPos end = buffer.Text().End();
        buffer.Replace(view, {end, end}, buffer.WithOwnLineBreaks(std::string(pos.LineNum - end.LineNum, '\n')), kind);
    }

    std::string_view line = buffer.Text().Line(pos.LineNum);
    TLineRuler ruler = buffer.Ruler(pos.LineNum);
    TSpot spot = ruler.AtCol(pos.Col);
    std::string padded;
    // Text that begins with a line break gets no padding, which would only leave blanks at the end
    // of the line.
    if (!text.starts_with('\r') && !text.starts_with('\n')) {
        // Inside the line only a place within a tab needs blanks: three cells into it, three
        // spaces go in ahead of the tab. Past the end, a blank line grows by indentation, perhaps
        // with tabs, and a line with text by spaces.
        if (spot.Index <= std::ssize(line))
            padded.assign(spot.IntoTab, ' ');
        else if (TrimmedLength(line) == 0)
            padded = IndentationBelow(buffer, pos.LineNum, ruler.End().Cell, spot.Cell);
        else
            padded = Fill(buffer, ruler.End().Cell, spot.Cell, false);
    }

    // A place past the line's end falls back to the end, and the padding covers the gap. textStart
    // is worked out before the text joins the padding, while its size still counts blanks only.
    TCharPos start = buffer.Text().Clamp({spot.Index, pos.LineNum});
    TCharPos textStart{start.Index + static_cast<int>(padded.size()), start.LineNum};
    padded += text;
    return {textStart, buffer.Replace(view, {start, {start.Index + replaced, start.LineNum}}, padded, kind)};
}

TEdResult ReplaceRange(TEkView& view, const TReplaceRangeArgs& args) {
    TEditorBuffer& buffer = *view.Editor;
    if (buffer.LockRefCount > 0)
        return TEdResult::ReadOnly;
    const std::string text = args.KeepLineBreaks ? std::string(args.Text) : buffer.WithOwnLineBreaks(args.Text);
    TCharPos end = buffer.Replace(view, args.Range, text, TEditKind::Writer);
    if (args.End)
        *args.End = end;
    return TEdResult::Ok;
}

TEdResult SetLineBreak(TEkView& view, int line, TLineBreakStyle style) {
    TEditorBuffer& buffer = *view.Editor;
    // Resolved first, so that the comparison below sees a real style. A line that already has it
    // succeeds even in a locked buffer.
    if (style == TLineBreakStyle::Default)
        style = buffer.LineBreak;
    if (!buffer.Text().HasLine(line))
        return TEdResult::Failed;
    if (buffer.Text().Info(line).Break == style)
        return TEdResult::Ok;
    if (buffer.LockRefCount != 0)
        return TEdResult::ReadOnly;
    // The next line keeps its flags, though the edit reaches up to its start.
    uint16_t nextFlags = buffer.LineFlags(line + 1);
    TCharPos end = buffer.Replace(view, {buffer.Text().LineEnd(line), {0, line + 1}}, LineBreakText(style));
    // If the new break text is empty, the lines have joined and there is no next line to give the
    // flags back to.
    if (end.LineNum > line)
        buffer.SetLineFlags(end.LineNum, nextFlags);
    return TEdResult::Ok;
}

TEdResult Clear(TEkView& view) {
    TEditorBuffer& buffer = *view.Editor;
    if (buffer.LockRefCount > 0)
        return TEdResult::ReadOnly;
    buffer.Replace(view, {{0, 1}, buffer.Text().End()}, "");
    // The carets are set directly, not through motion::MoveTo, in each view of the ring, since
    // their old places are gone.
    view.ForEachInRing([](TEkView& each) { each.Cursor = {1, 1}; });
    return TEdResult::Ok;
}

TEdResult UndoOrRedo(TEkView& view, TEkExecuteOp op) {
    TEditorBuffer& buffer = *view.Editor;
    if (TEdResult result = Permit(buffer, TQueryEdit::UndoRedo); result != TEdResult::Ok)
        return result;
    // Without a handler the step runs in one go. With one, it works until the time for a part is
    // used up, and the handler is called if something is left, so Ok may also mean "not finished
    // yet".
    if (!buffer.OnReversalLeft)
        return (op == EKExecuteOpUndo ? buffer.Undo(view) : buffer.Redo(view)) ? TEdResult::Ok : TEdResult::Failed;
    if (!buffer.UndoOrRedoUntil(view, op, std::chrono::steady_clock::now() + buffer.ReversalPart))
        return TEdResult::Failed;
    if (buffer.Reversing())
        buffer.OnReversalLeft(view);
    return TEdResult::Ok;
}

}  // namespace qvreditu::editing
