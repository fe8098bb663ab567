#pragma once

#include <QPoint>
#include <optional>

#include "tavrin/editor-core/kernel/EK.h"

namespace tavrin {

class TCustomEditControl;

/// What an editor control tells others after a change: its page and listeners, of a changed buffer and of a caret
/// that moved; the status bar and the edit commands' state; and where the anchor position now is on the screen.
class TEditorReports {
public:
    explicit TEditorReports(TCustomEditControl& control) : FControl(control) {}

    /// Each listener may close the page, and its window with it.
    void UpdateStatus();

    TEdPos AnchorPos() const { return FAnchorPos; }
    void SetAnchorPos(TEdPos pos);
    /// Tells OnAnchorPosChange where the anchor is when that has changed, or with `force` in any case.
    void CheckAnchorPos(bool force);

private:
    void ReportChanges();
    void ReportCaretMove();

    TCustomEditControl& FControl;
    TEdPos FReportedCaret;
    TEdPos FAnchorPos;
    std::optional<QPoint> FLastAnchorPoint;
};

}  // namespace tavrin
