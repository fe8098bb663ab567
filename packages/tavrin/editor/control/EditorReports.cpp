#include "tavrin/editor/control/EditorReports.h"

#include "edit-engine/Queries.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "ui/Clipboard.h"

namespace tavrin {

void TEditorReports::UpdateStatus() {
    TCustomEditControl& control = FControl;
    const TWeak self(&control);
    const auto stillBound = [&] { return self && control.EkView(); };
    if (stillBound())
        ReportChanges();
    if (stillBound())
        Guarded([this] { ReportCaretMove(); });
    if (!stillBound())
        return;

    const TEkView& view = *control.EkView();
    EditorCommandState = control.ReadOnly()
                             ? TEditorCommandState()
                             : TEditorCommandState{view.Editor->UndoAvailable, view.Editor->RedoAvailable,
                                                   BlockIsMarked(view), ClipboardHasText()};
    CheckAnchorPos(false);
    TCustomStatus* status = control.Status();
    if (!control.isVisible() || !status)
        return;
    if (control.EnableStatusUpdate) {
        status->SetCursor({queries::CaretCell(view), view.Cursor.LineNum});
        status->SetModified(control.GetModified());
        status->SetInsert(control.GetInsert());
    }
    status->UpdateWrapAround();
}

void TEditorReports::ReportChanges() {
    TCustomEditControl& control = FControl;
    const TWeak self(&control);
    const TWeak page = control.CurEditView();
    std::unique_lock lock(EkCriticalSection);
    TModifyFlags& flags = control.EkView()->Editor->ModifyFlags;
    const TModifyFlags before = flags;
    flags.Set(TModifyFlag::Changed, false);
    flags.Set(TModifyFlag::WasModified, before.Has(TModifyFlag::Modified));
    lock.unlock();

    if (before.Has(TModifyFlag::Changed)) {
        page->EditorChanged();
        if (self)
            control.EvBufferChanged.Send(control);
    }
    if (page && before.Has(TModifyFlag::WasModified) && !before.Has(TModifyFlag::Modified))
        page->EditorUnChanged();
}

void TEditorReports::ReportCaretMove() {
    TCustomEditControl& control = FControl;
    const TWeak self(&control);
    const TWeak page = control.CurEditView();
    const TEdPos now = control.EkView()->Cursor, before = std::exchange(FReportedCaret, now);
    if (now.LineNum != before.LineNum) {
        control.EvCaretLineChange.Send(control);
        if (page)
            page->EditorCaretLineChange();
    }
    if (self && now.Col != before.Col) {
        control.EvCaretColChange.Send(control);
        if (page)
            page->EditorCaretColChange();
    }
}

void TEditorReports::SetAnchorPos(TEdPos pos) {
    if (std::exchange(FAnchorPos, pos) != pos)
        FLastAnchorPoint.reset();
    FControl.window()->installEventFilter(&FControl);
}

void TEditorReports::CheckAnchorPos(bool force) {
    if (!FControl.EkView() || FAnchorPos.Col < 1 || FAnchorPos.LineNum < 1)
        return;
    std::optional<QPoint> onScreen;
    if (const QPoint point = FControl.PointFromEdPos(FAnchorPos);
        FControl.viewport()->rect().contains(point - QPoint(0, 1)))
        onScreen = FControl.viewport()->mapToGlobal(point);
    if (std::exchange(FLastAnchorPoint, onScreen) != onScreen || !onScreen || force)
        FControl.OnAnchorPosChange.Send(onScreen);
}

}  // namespace tavrin
