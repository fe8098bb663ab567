#pragma once

#include <QRect>
#include <QSize>

#include "tavrin/editor/control/ControlPage.h"
#include "tavrin/editor/control/GutterLayout.h"

class QWidget;

namespace tavrin {

/// Where the page of a control lies on its client: lines and rows, cells and pixels. Points are those of the client;
/// "col" is a TEdPos column and "cell" a place on screen, except where noted. Without a page, answers 0 or nothing.
class TEditorGeometry {
public:
    /// The references outlive it: the gutter and the cell follow the control's font and options.
    TEditorGeometry(const IControlPage& page, const QWidget& client, const TGutterLayout& gutter, const QSize& cell)
        : FPage(page), FClient(client), FGutter(gutter), FCell(cell) {}

    int CharWidth() const { return FCell.width(); }
    int CharHeight() const { return FCell.height(); }
    const TGutterLayout& Gutter() const { return FGutter; }
    int LeftGutter() const { return FGutter.Width(); }
    const QWidget& Client() const { return FClient; }

    int LineFromY(int y, bool noFolding = false) const;
    /// The cell that starts nearest to x.
    int ColFromX(int x) const;
    int XFromCol(int cell) const;
    /// Where a click there puts the caret.
    TEdPos PosFromPoint(QPoint point) const;
    /// The character that lies under the point.
    TEdPos CharAtPoint(QPoint point) const;
    /// The bottom left corner of the position's cell.
    QPoint PointFromEdPos(TEdPos pos) const;
    QRect LineRect(int line) const;
    QRect RangeRect(TEdPos start, TEdPos after) const;
    /// The caret's cell.
    QRect CaretRect() const;
    int IndexPosToCurPos(int col, int line) const;
    int CurPosToIndexPos(int cell, int line) const;
    bool PointInBlock(QPoint point, bool inGutter = false) const;
    int RealToFrozen(int line) const;

private:
    const IControlPage& FPage;
    const QWidget& FClient;
    const TGutterLayout& FGutter;
    const QSize& FCell;
};

}  // namespace tavrin
