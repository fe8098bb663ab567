/*
 * Passes bookmarks to the kernel and breakpoints to the buffer's debug marks, so a page without a
 * buffer can record bookmarks but has no breakpoints.
 */
#include "base/Scope.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/views/EditView.h"

namespace tavrin {

TEditorLineMarks* TEditView::GetEditorLineMarks() {
    return FEditBuffer ? &FEditBuffer->LineMarks() : nullptr;
}

bool TEditView::BookmarkGoto(int index) {
    return tavrin::BookmarkGoto(EkView, index);
}

bool TEditView::BookmarkRecord(int index, TEdPos position, bool toggle) {
    bool recorded = false;
    {
        // The kernel records at the view's cursor, which therefore stands at the position for this
        // call. The scope closes before the event goes out, so listeners find the caret where the
        // user left it.
        const TScopedValue there(EkView.Cursor, position);
        recorded = tavrin::BookmarkRecord(EkView, index, toggle);
    }
    // Set, moved or cleared: every view of the buffer shares them.
    if (FEditBuffer)
        SendBookmarksChanged(*FEditBuffer);
    return recorded;
}

void TEditView::ToggleBreakpoint(bool flag) {
    SetOpenedDuringDebug(false);
    if (FEditBuffer)
        FEditBuffer->DebugMarks().ToggleBreakpoint(EkView.Cursor.LineNum, flag);
}

bool TEditView::IsBreakpointableLine(int line) const {
    return FEditBuffer && FEditBuffer->DebugMarks().IsBreakpointableLine(line);
}

}  // namespace tavrin
