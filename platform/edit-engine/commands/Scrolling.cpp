/*
 * Moves the window over the shown lines and keeps the caret in it. ShowCaret and PutCaretOnRow
 * bring the window to the caret, while ScrollByRows moves the window first and then draws the
 * caret in through BringCaretIntoWindow. The top line is set through SetTop, which passes it
 * through the folds so that it is a shown line.
 */
#include "edit-engine/commands/Scrolling.h"

#include <algorithm>

#include "edit-engine/EditorBuffer.h"
#include "edit-engine/Queries.h"
#include "edit-engine/commands/Motion.h"

namespace qvreditu::scrolling {
namespace {

// Ranks count shown lines, so folded ones add nothing. The row is negative when the caret is above
// the window.
int CaretRow(const TEkView& view) {
    const TFoldTree& folds = view.Editor->Folds;
    return folds.RankOf(view.Cursor.LineNum) - folds.RankOf(view.WinTopLine);
}

void SetTop(TEkView& view, int line) {
    view.WinTopLine = view.Editor->Folds.ShownLine(std::min(line, view.Editor->LastLine()));
}

void ShowCaretCell(TEkView& view, bool center) {
    int cell = queries::CaretCell(view), span = LastCell(view) - view.WinLeftCol;
    if (cell >= view.WinLeftCol && cell <= LastCell(view))
        return;
    // With cells 1 to 81 in sight the span is 80. A caret in cell 100 then puts the left edge at
    // 60 when centred, and otherwise at 20, which leaves the caret in the last cell.
    if (center)
        view.WinLeftCol = cell <= span + 1 ? 1 : cell - span / 2;
    else
        view.WinLeftCol = cell < view.WinLeftCol ? cell : cell - span;
}

}  // namespace

int LastRow(const TEkView& view) {
    return std::max(view.WinLength - 2, 0);
}

int LastCell(const TEkView& view) {
    return view.WinLeftCol + std::max(view.WinWidth - 2, 0);
}

void PutCaretOnRow(TEkView& view, int row) {
    SetTop(view, motion::LineAfterRows(view, view.Cursor.LineNum, -row));
}

void ShowCaret(TEkView& view, bool center) {
    // A view that has not been given a size yet would scroll everything but the caret out of sight.
    if (view.WinWidth > 1)
        ShowCaretCell(view, center);
    // Without centring, a caret above the window lands on row 0 and one below it on the last row,
    // so the window moves no further than it must.
    if (int row = CaretRow(view); row < 0 || row > LastRow(view))
        PutCaretOnRow(view, center ? LastRow(view) / 2 : std::clamp(row, 0, LastRow(view)));
}

void BringCaretIntoWindow(TEkView& view) {
    if (int row = CaretRow(view); row < 0 || row > LastRow(view))
        motion::ToLine(view, motion::LineAfterRows(view, view.WinTopLine, std::clamp(row, 0, LastRow(view))));
    if (int cell = queries::CaretCell(view); view.WinWidth > 1 && (cell < view.WinLeftCol || cell > LastCell(view)))
        motion::ToCell(view, std::clamp(cell, view.WinLeftCol, LastCell(view)));
}

void ScrollByRows(TEkView& view, int rows) {
    SetTop(view, motion::LineAfterRows(view, view.WinTopLine, rows));
    BringCaretIntoWindow(view);
}

void Page(TEkView& view, bool forward) {
    int rows = std::max(LastRow(view), 1) * (forward ? 1 : -1);
    // Once the end is in sight, paging down leaves the window alone and only the caret moves on.
    bool endInSight = motion::LineAfterRows(view, view.WinTopLine, LastRow(view)) >=
                      view.Editor->Folds.ShownLine(view.Editor->LastLine());
    if (!forward || !endInSight)
        SetTop(view, motion::LineAfterRows(view, view.WinTopLine, rows));
    motion::ByRows(view, rows);
}

}  // namespace qvreditu::scrolling
