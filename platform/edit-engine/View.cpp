/*
 * Links views into a ring around one shared buffer, and keeps each window's rows with their
 * repaint flags.
 */
#include "edit-engine/View.h"

#include <algorithm>

namespace qvreditu {

void TEkView::Attach(TEkView& anchor) {
    if (&anchor == this)
        return;
    // Before the anchor's neighbour is read, since this view may already stand in the anchor's
    // ring.
    Detach();
    PrevWin = &anchor;
    NextWin = anchor.NextWin;
    PrevWin->NextWin = NextWin->PrevWin = this;
    Editor = anchor.Editor;
    MarkAllDirty();
}

void TEkView::Detach() {
    PrevWin->NextWin = NextWin;
    NextWin->PrevWin = PrevWin;
    PrevWin = NextWin = this;
    Match.reset();
    Memory = {};
    Editor.reset();
}

std::vector<TEkLineView>& TEkView::LVec() {
    // Rows that are added start fully dirty; the others keep their flags.
    FRows.resize(std::max(WinLength, 0) + 2, {.RepaintFlags = RepaintAll});
    return FRows;
}

void TEkView::MarkRowsDirty(int firstRow, int lastRow, int flags) {
    std::vector<TEkLineView>& rows = LVec();
    for (int row = std::max(firstRow, 0); row <= lastRow && row < std::ssize(rows); ++row)
        rows[row].RepaintFlags |= flags;
}

}  // namespace qvreditu
