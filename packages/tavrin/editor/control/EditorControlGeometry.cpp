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
namespace {

/// Rows and cells further from the window count as this far, so that their pixels fit an int.
constexpr int FarAway = 1 << 20;

int FloorDiv(int value, int divisor) {
    return value / divisor - (value % divisor < 0);
}

}  // namespace

void TCustomEditControl::SetLeftGutter() {
    const TEnvironmentOptions& options = EnvironmentOptions();
    const TEditorBuffer& buffer = *EkView()->Editor;
    const int digits = std::max(static_cast<int>(std::to_string(buffer.NLines).size()), 2);
    const bool numbered = DisplayLineNumbers && options.ShowLineNumbers.Value();
    const TGutterLayout layout{.Glyphs = buffer.LeftMargin,
                               .LineNumbers = (numbered ? digits + 1 : 1) * CharWidth(),
                               .Annotations = FMaxAnnotateChar * CharWidth(),
                               .Folds = options.EnableElisions.Value() ? CharHeight() / 2 | 1 : 0};
    if (std::exchange(FGutter, layout) != layout)
        Invalidate();
}

void TCustomEditControl::NewWinSize() {
    TEkView& view = *EkView();
    view.VisibleLines = view.WinLength = viewport()->height() / CharHeight() + 1;
    view.WinWidth = std::max(viewport()->width() - LeftGutter() + CharWidth() / 2, 0) / CharWidth() + 1;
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

int TCustomEditControl::LineFromY(int y, bool noFolding) const {
    const TEkView* view = EkView();
    if (!view)
        return 0;
    const int row = FloorDiv(y, CharHeight());
    const TFoldTree& folds = view->Editor->Folds;
    if (noFolding)
        return std::max(view->WinTopLine + row, 1);
    return folds.LineOfRank(std::max(folds.RankOf(view->WinTopLine) + row, 1));
}

int TCustomEditControl::ColFromX(int x) const {
    return EkView() ? std::max(FloorDiv(x - LeftGutter() + CharWidth() / 2, CharWidth()) + EkView()->WinLeftCol, 1) : 0;
}

int TCustomEditControl::XFromCol(int cell) const {
    return EkView() ? std::clamp(cell - EkView()->WinLeftCol, -FarAway, FarAway) * CharWidth() + LeftGutter() : 0;
}

int TCustomEditControl::IndexPosToCurPos(int col, int line) const {
    return EkView() ? EkView()->Editor->Ruler(line).AtCol(col).Cell : col;
}

int TCustomEditControl::CurPosToIndexPos(int cell, int line) const {
    return EkView() ? EkView()->Editor->Ruler(line).AtCell(cell).Col : cell;
}

TEdPos TCustomEditControl::PosFromPoint(QPoint point) const {
    const TEkView* view = EkView();
    if (!view)
        return {};
    const int line = LineFromY(point.y()), cell = ColFromX(point.x());
    const TLineRuler ruler = view->Editor->Ruler(line);
    TSpot spot = ruler.AtCell(cell);
    if (spot.IntoTab > 0 && !view->Editor->Has(TEdMode::CursorInTabs))
        spot = ruler.AtIndex(spot.Index);
    // Inside a wide character or a tab, the nearer of its edges is meant.
    if (spot.Cell < cell)
        if (const TSpot next = ruler.Next(spot); XFromCol(next.Cell) - point.x() < point.x() - XFromCol(spot.Cell))
            spot = next;
    return {spot.Col, line};
}

TEdPos TCustomEditControl::CharAtPoint(QPoint point) const {
    const int line = LineFromY(point.y());
    return {CurPosToIndexPos(ColFromX(point.x() - CharWidth() / 2), line), line};
}

QRect TCustomEditControl::LineRect(int line) const {
    const int row = EkView() ? std::clamp(LVecPosFromLine(*EkView(), line), -FarAway, FarAway) : 0;
    return {0, row * CharHeight(), viewport()->width(), CharHeight()};
}

QPoint TCustomEditControl::PointFromEdPos(TEdPos pos) const {
    return {XFromCol(IndexPosToCurPos(pos.Col, pos.LineNum)), LineRect(pos.LineNum).bottom() + 1};
}

QRect TCustomEditControl::RangeRect(TEdPos start, TEdPos after) const {
    QRect rect = LineRect(start.LineNum) | LineRect(after.LineNum);
    const bool oneLine = start.LineNum == after.LineNum;
    rect.setLeft(oneLine ? PointFromEdPos(start).x() : LeftGutter());
    if (oneLine)
        rect.setRight(PointFromEdPos(after).x() - 1);
    return rect;
}

QRect TCustomEditControl::CaretRect() const {
    return EkView() ? QRect(PointFromEdPos(EkView()->Cursor) - QPoint(0, CharHeight()), FCell) : QRect();
}

bool TCustomEditControl::PointInBlock(QPoint point, bool inGutter) const {
    const TEkView* view = EkView();
    if (!view || (point.x() < LeftGutter() && !inGutter))
        return false;
    const std::optional<TMarkedBlock> block = queries::MarkedBlock(*view->Editor);
    const TCharPos pos = view->Editor->ToCharPos(PosFromPoint(point));
    return block && !block->IsColumn() && pos >= block->Range.Start && pos <= block->Range.After;
}

int TCustomEditControl::RealToFrozen(int line) const {
    return EkView() ? tavrin::RealToFrozen(*EkView(), line) : line;
}

/// The anchor moves with the window, of which a child is not told.
bool TCustomEditControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move && watched == window())
        FReports->CheckAnchorPos(false);
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace tavrin
