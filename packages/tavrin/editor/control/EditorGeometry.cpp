/*
 * Converts between window pixels and text positions, both ways. A pixel becomes a row and a cell,
 * counted from the page's top line and left column; folds then turn the row into a line, and the
 * line's ruler turns the cell into a column. All of it is computed from the page's present state,
 * so results hold only until it scrolls or folds.
 */
#include "tavrin/editor/control/EditorGeometry.h"

#include <QWidget>

#include "edit-engine/Queries.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"

namespace tavrin {
namespace {

/// Rows and cells further from the window count as this far, so that their pixels fit an int.
constexpr int FarAway = 1 << 20;

// Plain division rounds towards zero, which would put y -1 in row 0; with a divisor of 16 this
// gives -1. The divisor must be positive.
int FloorDiv(int value, int divisor) {
    return value / divisor - (value % divisor < 0);
}

}  // namespace

int TEditorGeometry::LineFromY(int y, bool noFolding) const {
    const TEkView* view = FPage.EkView();
    if (!view)
        return 0;
    const int row = FloorDiv(y, CharHeight());
    const TFoldTree& folds = view->Editor->Folds;
    if (noFolding)
        return std::max(view->WinTopLine + row, 1);
    return folds.LineOfRank(std::max(folds.RankOf(view->WinTopLine) + row, 1));
}

// Half a cell is added to find the nearest cell edge. With a gutter of 40, cells of 8 and left
// column 1, x 43 gives 1 and x 44 gives 2.
int TEditorGeometry::ColFromX(int x) const {
    return FPage.EkView()
               ? std::max(FloorDiv(x - LeftGutter() + CharWidth() / 2, CharWidth()) + FPage.EkView()->WinLeftCol, 1)
               : 0;
}

int TEditorGeometry::XFromCol(int cell) const {
    return FPage.EkView()
               ? std::clamp(cell - FPage.EkView()->WinLeftCol, -FarAway, FarAway) * CharWidth() + LeftGutter()
               : 0;
}

int TEditorGeometry::IndexPosToCurPos(int col, int line) const {
    return FPage.EkView() ? FPage.EkView()->Editor->Ruler(line).AtCol(col).Cell : col;
}

int TEditorGeometry::CurPosToIndexPos(int cell, int line) const {
    return FPage.EkView() ? FPage.EkView()->Editor->Ruler(line).AtCell(cell).Col : cell;
}

TEdPos TEditorGeometry::PosFromPoint(QPoint point) const {
    const TEkView* view = FPage.EkView();
    if (!view)
        return {};
    const int line = LineFromY(point.y()), cell = ColFromX(point.x());
    const TLineRuler ruler = view->Editor->Ruler(line);
    TSpot spot = ruler.AtCell(cell);
    // Unless the caret may stand in tabs, fall back to the tab's start; the step below then picks
    // the nearer edge.
    if (spot.IntoTab > 0 && !view->Editor->Has(TEdMode::CursorInTabs))
        spot = ruler.AtIndex(spot.Index);
    // Inside a wide character or a tab, the nearer of its edges is meant.
    if (spot.Cell < cell)
        if (const TSpot next = ruler.Next(spot); XFromCol(next.Cell) - point.x() < point.x() - XFromCol(spot.Cell))
            spot = next;
    return {spot.Col, line};
}

// Taking off half a cell cancels the rounding in ColFromX, so the cell under the point is meant.
TEdPos TEditorGeometry::CharAtPoint(QPoint point) const {
    const int line = LineFromY(point.y());
    return {CurPosToIndexPos(ColFromX(point.x() - CharWidth() / 2), line), line};
}

QRect TEditorGeometry::LineRect(int line) const {
    const int row = FPage.EkView() ? std::clamp(LVecPosFromLine(*FPage.EkView(), line), -FarAway, FarAway) : 0;
    return {0, row * CharHeight(), FClient.width(), CharHeight()};
}

// The point lies just below the line, which is why CaretRect goes up by one cell height.
QPoint TEditorGeometry::PointFromEdPos(TEdPos pos) const {
    return {XFromCol(IndexPosToCurPos(pos.Col, pos.LineNum)), LineRect(pos.LineNum).bottom() + 1};
}

QRect TEditorGeometry::RangeRect(TEdPos start, TEdPos after) const {
    QRect rect = LineRect(start.LineNum) | LineRect(after.LineNum);
    const bool oneLine = start.LineNum == after.LineNum;
    rect.setLeft(oneLine ? PointFromEdPos(start).x() : LeftGutter());
    // QRect's right edge is inclusive, hence the -1.
    if (oneLine)
        rect.setRight(PointFromEdPos(after).x() - 1);
    return rect;
}

QRect TEditorGeometry::CaretRect() const {
    return FPage.EkView() ? QRect(PointFromEdPos(FPage.EkView()->Cursor) - QPoint(0, CharHeight()), FCell) : QRect();
}

bool TEditorGeometry::PointInBlock(QPoint point, bool inGutter) const {
    const TEkView* view = FPage.EkView();
    if (!view || (point.x() < LeftGutter() && !inGutter))
        return false;
    const std::optional<TMarkedBlock> block = queries::MarkedBlock(*view->Editor);
    const TCharPos pos = view->Editor->ToCharPos(PosFromPoint(point));
    // Both ends of the block count as inside; column blocks never do.
    return block && !block->IsColumn() && pos >= block->Range.Start && pos <= block->Range.After;
}

int TEditorGeometry::RealToFrozen(int line) const {
    return FPage.EkView() ? tavrin::RealToFrozen(*FPage.EkView(), line) : line;
}

}  // namespace tavrin
