/*
 * Moves the lfErrorLine flag from line to line of the page, with FLine remembering which line to
 * take it off.
 */
#include "tavrin/editor/control/EditorErrorLine.h"

#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorStatus.h"

namespace tavrin {

void TEditorErrorLine::Set(int line) {
    TEkView* view = FHost.Page.EkView();
    // An unchanged line returns early, so clearing when nothing is marked costs no repaint.
    if (!view || line == FLine)
        return;
    if (FLine > 0)
        ClearLineFlag(*view, FLine, lfErrorLine);
    if (line > 0)
        SetLineFlag(*view, line, lfErrorLine);
    FLine = line;
    FHost.EdRefresh();
}

void TEditorErrorLine::Clear() {
    TEditView* page = FHost.Page.CurEditView();
    // An error in another buffer stays current; the mark here goes either way.
    if (page && CurError.CurSource && page->SameEditBuffer(*CurError.CurSource)) {
        CurError.Clear();
        if (TCustomStatus* status = FHost.Status.Get()) {
            status->SetTempText({});
            status->ErrorCode = -1;
        }
    }
    Set(0);
}

}  // namespace tavrin
