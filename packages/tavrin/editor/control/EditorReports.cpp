#include "tavrin/editor/control/EditorReports.h"

#include <QAbstractScrollArea>
#include <utility>

#include "base/Errors.h"
#include "base/Format.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "ui/AfterPaint.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"

namespace tavrin {
namespace {

/// Whether the last update was of a writable control, whose Paste follows the clipboard's answers.
bool ClipboardWanted = false;

/// Whether the clipboard offers text, for a writable control's state. Asking the program that owns the clipboard is
/// a round trip that no update waits for: its answer, when it comes, updates the state of the control that was last
/// updated.
bool ClipboardOffersTextFor(bool writable) {
    [[maybe_unused]] static const auto following = ClipboardTextKnown().Add([] {
        if (ClipboardWanted)
            EditorCommandState.ClipboardDataValid = ClipboardOffersText();
    });
    ClipboardWanted = writable;
    return writable && ClipboardOffersText();
}

}  // namespace

void TEditorReports::UpdateStatus() {
    const TWeak self(this);
    const auto stillBound = [&] { return self && FHost.Page.EkView(); };
    // What an earlier key left for the page comes first, as it would have had the key's paint come before.
    ReportToPage();
    if (stillBound())
        ReportChanges(true);
    if (stillBound())
        Guarded([this] { ReportCaretMove(true); });
    if (!stillBound())
        return;

    const TEkView& view = *FHost.Page.EkView();
    const bool writable = !FHost.Page.ReadOnly(), paste = ClipboardOffersTextFor(writable);
    EditorCommandState = writable ? TEditorCommandState{view.Editor->UndoAvailable, view.Editor->RedoAvailable,
                                                        BlockIsMarked(view), paste}
                                  : TEditorCommandState();
    CheckAnchorPos(false);
    UpdateStatusBar();
}

void TEditorReports::UpdateStatusBar() {
    TCustomStatus* status = FHost.Status.Get();
    if (!FHost.Area.isVisible() || !status)
        return;
    const TEkView& view = *FHost.Page.EkView();
    if (FHost.EnableStatusUpdate) {
        status->SetCursor({queries::CaretCell(view), view.Cursor.LineNum});
        status->SetModified(FHost.Modified());
        status->SetInsert(FHost.Insert());
    }
    ReportReversal(*status, view);
    status->UpdateWrapAround();
}

void TEditorReports::ReportReversal(TCustomStatus& status, const qvreditu::TEkView& view) {
    auto progress = view.Editor->ReversalProgress();
    // An edit in parts whose lines are still being compared has made none of its edits.
    if (const auto* buffer = static_cast<const TEditBuffer*>(view.Editor->EditorData); !progress && buffer)
        if (std::string caption = buffer->ComparingFor(); !caption.empty())
            progress = qvreditu::TEditorBuffer::TReversalProgress{qvreditu::EKExecuteOpRedo, 0, 0, std::move(caption)};
    if (!progress) {
        if (std::exchange(FShowsReversal, false))
            status.SetTempText({});
        return;
    }
    FShowsReversal = true;
    const int share = progress->Count ? static_cast<int>(progress->Done * 100 / progress->Count) : 0;
    const std::string doing = !progress->Caption.empty()                  ? progress->Caption
                              : progress->Op == qvreditu::EKExecuteOpRedo ? "Redoing"
                                                                          : "Undoing";
    status.SetTempText(Format("%s\u2026 %d%%", doing, share));
}

void TEditorReports::UpdateStatusAfterPaint() {
    // The control's listeners at once: what follows each key, as the completion list, its parameter hints and a sync
    // run do, sees the key in its own turn, before anything else reads the text or the next key comes.
    const TWeak self(this);
    const auto stillBound = [&] { return self && FHost.Page.EkView(); };
    // What waits for the paint is of one page.
    if (FForPage.Page.Get() != FHost.Page.CurEditView())
        ReportToPage();
    if (stillBound())
        ReportChanges(false);
    if (stillBound())
        Guarded([this] { ReportCaretMove(false); });
    // The status bar at once: a caret that moved clears its passing message, and a message that what the key started
    // shows later, such as code insight's, must stay.
    if (stillBound())
        UpdateStatusBar();
    if (!self || std::exchange(FUpdatePosted, true))
        return;
    PostAfterPaint(*this, [this] {
        FUpdatePosted = false;
        UpdateStatus();
    });
}

void TEditorReports::ReportChanges(bool toPage) {
    const TWeak self(this);
    const TWeak page = FHost.Page.CurEditView();
    std::unique_lock lock(EkCriticalSection);
    TModifyFlags& flags = FHost.Page.EkView()->Editor->ModifyFlags;
    const TModifyFlags before = flags;
    flags.Set(TModifyFlag::Changed, false);
    flags.Set(TModifyFlag::WasModified, before.Has(TModifyFlag::Modified));
    lock.unlock();

    const bool unchanged = before.Has(TModifyFlag::WasModified) && !before.Has(TModifyFlag::Modified);
    if (!toPage) {
        if (before.Has(TModifyFlag::Changed) || unchanged)
            FForPage.Page = page;
        FForPage.Changed |= before.Has(TModifyFlag::Changed);
        // A change after the restore leaves the text changed; a restore after the change, unchanged.
        FForPage.UnChanged = unchanged || (FForPage.UnChanged && !before.Has(TModifyFlag::Changed));
        if (before.Has(TModifyFlag::Changed))
            FHost.BufferChanged();
        return;
    }
    if (before.Has(TModifyFlag::Changed)) {
        page->EditorChanged();
        if (self)
            FHost.BufferChanged();
    }
    if (page && unchanged)
        page->EditorUnChanged();
}

void TEditorReports::ReportCaretMove(bool toPage) {
    const TWeak self(this);
    const TWeak page = FHost.Page.CurEditView();
    const TEdPos now = FHost.Page.EkView()->Cursor, before = std::exchange(FReportedCaret, now);
    if (!toPage && now != before) {
        FForPage.Page = page;
        FForPage.Line |= now.LineNum != before.LineNum;
        FForPage.Col |= now.Col != before.Col;
    }
    if (now.LineNum != before.LineNum) {
        FHost.CaretLineChanged();
        if (page && toPage)
            page->EditorCaretLineChange();
    }
    if (self && now.Col != before.Col) {
        FHost.CaretColChanged();
        if (page && toPage)
            page->EditorCaretColChange();
    }
}

void TEditorReports::ReportToPage() {
    // Each report may close the page, and its window with it.
    const TWeak self(this);
    const TPageReports reports = std::exchange(FForPage, {});
    const TWeak<TEditView>& page = reports.Page;
    if (page && reports.Changed)
        page->EditorChanged();
    if (self && page && reports.UnChanged)
        page->EditorUnChanged();
    if (self && page && reports.Line)
        page->EditorCaretLineChange();
    if (self && page && reports.Col)
        page->EditorCaretColChange();
}

void TEditorReports::SetAnchorPos(TEdPos pos) {
    if (std::exchange(FAnchorPos, pos) != pos)
        FLastAnchorPoint.reset();
    FHost.Area.window()->installEventFilter(&FHost.Area);
}

void TEditorReports::CheckAnchorPos(bool force) {
    if (!FHost.Page.EkView() || FAnchorPos.Col < 1 || FAnchorPos.LineNum < 1)
        return;
    std::optional<QPoint> onScreen;
    if (const QPoint point = FHost.PointFromEdPos(FAnchorPos);
        FHost.Area.viewport()->rect().contains(point - QPoint(0, 1)))
        onScreen = FHost.Area.viewport()->mapToGlobal(point);
    if (std::exchange(FLastAnchorPoint, onScreen) != onScreen || !onScreen || force)
        FHost.OnAnchorPosChange.Send(onScreen);
}

}  // namespace tavrin
