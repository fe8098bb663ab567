// The control's geometry, and how it follows its size and its scroll bars.
#include <QScrollBar>

#include "base/Format.h"
#include "base/Scope.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorReports.h"
#include "ui/Connect.h"
#include "ui/Hints.h"

namespace tavrin {
void TCustomEditControl::SetLeftGutter() {
    const TEnvironmentOptions& options = EnvironmentOptions();
    const TEditorBuffer& buffer = *EkView()->Editor;
    const int digits = std::max(static_cast<int>(std::to_string(buffer.NLines).size()), 2);
    const bool numbered = DisplayLineNumbers && options.ShowLineNumbers.Value();
    const TGutterLayout layout{.Glyphs = buffer.LeftMargin,
                               .LineNumbers = (numbered ? digits + 1 : 1) * Geometry().CharWidth(),
                               .Annotations = FViewOptions.AnnotationCells() * Geometry().CharWidth(),
                               .Folds = options.EnableElisions.Value() ? Geometry().CharHeight() / 2 | 1 : 0};
    if (std::exchange(FGutter, layout) != layout)
        Invalidate();
}

void TCustomEditControl::NewWinSize() {
    TEkView& view = *EkView();
    view.VisibleLines = view.WinLength = viewport()->height() / Geometry().CharHeight() + 1;
    view.WinWidth = std::max(viewport()->width() - Geometry().LeftGutter() + Geometry().CharWidth() / 2, 0) /
                        Geometry().CharWidth() +
                    1;
    view.WinTopLine = view.Editor->Folds.ShownLine(std::clamp(view.WinTopLine, 1, view.Editor->LastLine()));
    view.WinLeftCol = std::max(view.WinLeftCol, 1);
}

void TCustomEditControl::scrollContentsBy(int dx, int dy) {
    TEkView* view = EkView();
    if (!view || FScrollBars->Updating())
        return;
    if (dy != 0)
        view->WinTopLine = view->Editor->Folds.LineOfRank(verticalScrollBar()->value() + 1);
    if (dx != 0)
        view->WinLeftCol = horizontalScrollBar()->value() + 1;
    RefreshOne();
    FReports->CheckAnchorPos(false);
    FScrollBars->UpdateLineTip();
}

void TCustomEditControl::resizeEvent(QResizeEvent*) {
    RefreshOne();
    FReports->CheckAnchorPos(true);
}

void TCustomEditControl::showEvent(QShowEvent*) {
    RefreshOne();
    FNavigation->Shown();
    Refresh();
}

/// The anchor moves with the window, of which a child is not told.
bool TCustomEditControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move && watched == window())
        FReports->CheckAnchorPos(false);
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace tavrin
