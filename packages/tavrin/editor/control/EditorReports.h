#pragma once

#include <QPoint>
#include <functional>
#include <optional>

#include "base/Event.h"
#include "tavrin/editor-core/kernel/EK.h"
#include "tavrin/editor/control/ControlCommands.h"
#include "tavrin/editor/control/ControlPage.h"

class QAbstractScrollArea;

namespace tavrin {

class TCustomStatus;

/// What an editor control tells others after a change: its page and listeners, of a changed buffer and of a caret
/// that moved; the status bar and the edit commands' state; and where the anchor position now is on the screen.
class TEditorReports : public virtual TObject {
public:
    /// What it takes of its control. The references outlive it.
    struct THost {
        IControlPage& Page;
        /// The control: whether it is visible, and where its text lies on the screen.
        QAbstractScrollArea& Area;
        const TWeak<TCustomStatus>& Status;
        /// Whether the status bar hears of the caret, the mode and the modified mark.
        const bool& EnableStatusUpdate;
        std::function<bool()> Modified;
        std::function<TInsertState()> Insert;
        /// The bottom left corner of the position's cell.
        std::function<QPoint(TEdPos)> PointFromEdPos;
        /// Tell the control's listeners; each may close the page, and its window with it.
        std::function<void()> BufferChanged, CaretLineChanged, CaretColChanged;
        TEvent<std::optional<QPoint>>& OnAnchorPosChange;
    };

    explicit TEditorReports(THost host) : FHost(std::move(host)) {}

    /// Each listener may close the page, and its window with it.
    void UpdateStatus();
    /// The control's listeners and the status bar now, the page, its module and their listeners and the commands' state
    /// once the change is painted, for a key whose picture comes first; still before the next input, so that the
    /// reports of two keys never merge and the commands' state is that of the last key when the next is read.
    void UpdateStatusAfterPaint();
    /// The status bar's caret, mode and modified panels as they stand now, and nothing else.
    void UpdateStatusBar();

    TEdPos AnchorPos() const { return FAnchorPos; }
    QPoint AnchorPoint() const { return FHost.PointFromEdPos(FAnchorPos); }
    void SetAnchorPos(TEdPos pos);
    /// Tells OnAnchorPosChange where the anchor is when that has changed, or with `force` in any case.
    void CheckAnchorPos(bool force);

private:
    /// Without `toPage` the page's part waits in FForPage.
    void ReportChanges(bool toPage);
    void ReportCaretMove(bool toPage);
    void ReportToPage();
    /// An undo or redo going on in parts: its share done, in the status bar's passing message.
    void ReportReversal(TCustomStatus& status, const qvreditu::TEkView& view);

    /// What the page has yet to hear of the keys whose paint it waits for.
    struct TPageReports {
        TWeak<TEditView> Page;
        bool Changed = false, UnChanged = false, Line = false, Col = false;
    };

    THost FHost;
    TEdPos FReportedCaret;
    TEdPos FAnchorPos;
    std::optional<QPoint> FLastAnchorPoint;
    bool FUpdatePosted = false;
    bool FShowsReversal = false;
    TPageReports FForPage;
};

}  // namespace tavrin
