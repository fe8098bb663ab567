// The control's geometry and its scroll bars, whose positions count shown lines and cells from 0.
#include <QScrollBar>

#include "base/Format.h"
#include "base/Scope.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/control/EditorControl.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "ui/Connect.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

/// What the horizontal bar reaches. It grows when the caret goes further.
constexpr int ScrollableCells = 4096;
/// Rows and cells further from the window count as this far, so that their pixels fit an int.
constexpr int FarAway = 1 << 20;

// Plain division rounds towards zero, which would put the pixels just before the origin into row
// 0. With a divisor of 16, -1 gives 0 - 1 = -1, while -16 has no remainder and gives -1 too. The
// divisor must be positive.
int FloorDiv(int value, int divisor) {
    return value / divisor - (value % divisor < 0);
}

}  // namespace

void TCustomEditControl::InitScrollBars() {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        Connect(bar, &QScrollBar::actionTriggered, this, [this] {
            HookControls.FrameClicked();
            setFocus();
        });
    }
    // By then the slider no longer counts as down, so UpdateLineTip removes the hint.
    Connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, &TCustomEditControl::UpdateLineTip);
}

void TCustomEditControl::SetLeftGutter() {
    const TEnvironmentOptions& options = EnvironmentOptions();
    const TEditorBuffer& buffer = *EkView()->Editor;
    // Room for at least two digits, and one more cell beside them: 1234 lines take 4 + 1 = 5
    // cells. Without numbers one cell remains.
    const int digits = std::max(static_cast<int>(std::to_string(buffer.NLines).size()), 2);
    const bool numbered = DisplayLineNumbers && options.ShowLineNumbers.Value();
    const TGutterLayout layout{.Glyphs = buffer.LeftMargin,
                               .LineNumbers = (numbered ? digits + 1 : 1) * CharWidth(),
                               .Annotations = FMaxAnnotateChar * CharWidth(),
                               .Folds = options.EnableElisions.Value() ? CharHeight() / 2 | 1 : 0};
    // The new layout is stored in any case, but only one that differs costs a repaint.
    if (std::exchange(FGutter, layout) != layout)
        Invalidate();
}

void TCustomEditControl::NewWinSize() {
    TEkView& view = *EkView();
    // The extra one counts the row cut off at the bottom: 100 pixels with rows of 16 give 6 + 1 =
    // 7.
    view.VisibleLines = view.WinLength = viewport()->height() / CharHeight() + 1;
    view.WinWidth = std::max(viewport()->width() - LeftGutter() + CharWidth() / 2, 0) / CharWidth() + 1;
    // The text may have become shorter or been folded, so the top line is first brought into the
    // text and then to a line that the folds show.
    view.WinTopLine = view.Editor->Folds.ShownLine(std::clamp(view.WinTopLine, 1, view.Editor->LastLine()));
    view.WinLeftCol = std::max(view.WinLeftCol, 1);
}

void TCustomEditControl::UpdateScrollBars() {
    // Changing a bar's value makes Qt call scrollContentsBy, which would write the bar's position
    // back into the view while it is being set from there.
    const TScopedValue setting(FSettingScrollBars, true);
    const auto set = [](QScrollBar& bar, int position, int last, int page) {
        // The range stretches to a position beyond its usual end; otherwise the bar would cut the
        // value and no longer agree with the view.
        bar.setRange(0, std::max(last, position));
        bar.setPageStep(std::max(page, 1));
        // Setting the value that it has would pull the thumb from under the mouse.
        if (bar.value() != position)
            bar.setValue(position);
    };
    const TEkView* view = EkView();
    if (!view) {
        set(*verticalScrollBar(), 0, 0, 1);
        set(*horizontalScrollBar(), 0, 0, 1);
        return;
    }
    // Ranks count the shown lines from 1 and the bar counts from 0, hence the subtractions. The
    // page is WinLength less the row cut off at the bottom.
    const TFoldTree& folds = view->Editor->Folds;
    const int cells = (viewport()->width() - LeftGutter()) / CharWidth();
    set(*verticalScrollBar(), folds.RankOf(view->WinTopLine) - 1, folds.RankOf(view->Editor->LastLine()) - 1,
        view->WinLength - 1);
    set(*horizontalScrollBar(), view->WinLeftCol - 1, ScrollableCells - cells, cells);
}

// The distances tell only which bar moved; the new place is read from the bar itself. Qt's own
// moving of the contents is not used.
void TCustomEditControl::scrollContentsBy(int dx, int dy) {
    TEkView* view = EkView();
    if (!view || FSettingScrollBars)
        return;
    if (dy != 0)
        view->WinTopLine = view->Editor->Folds.LineOfRank(verticalScrollBar()->value() + 1);
    if (dx != 0)
        view->WinLeftCol = horizontalScrollBar()->value() + 1;
    RefreshOne();
    CheckAnchorPos(false);
    UpdateLineTip();
}

void TCustomEditControl::ScrollLines(int count) {
    // The view may have moved since the bars were last set, so they are brought up to date before
    // counting from them. setValue then keeps the result within the range and moves the view
    // through scrollContentsBy.
    UpdateScrollBars();
    verticalScrollBar()->setValue(verticalScrollBar()->value() + count);
}

void TCustomEditControl::ScrollPages(int count) {
    ScrollLines(count * verticalScrollBar()->pageStep());
}

void TCustomEditControl::ScrollCells(int count) {
    // As in ScrollLines; the view goes no further right than the bar's range.
    UpdateScrollBars();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + count);
}

void TCustomEditControl::UpdateLineTip() {
    if (!verticalScrollBar()->isSliderDown()) {
        delete FLineHint;
        return;
    }
    if (!FLineHint) {
        FLineHint = new THintWindow;
        // Given a parent alone, Qt would clear the window flags and make the hint a child inside
        // the control. Passing its own flags keeps it a window that the control owns.
        FLineHint->setParent(this, FLineHint->windowFlags());
    }
    FLineHint->Prepare({.HintMaxWidth = QWIDGETSIZE_MAX, .HintStr = Format("Line: %d", TopLine())});
    const int right = viewport()->mapToGlobal(QPoint(viewport()->width(), 0)).x();
    FLineHint->move(right - FLineHint->width(), QCursor::pos().y() - FLineHint->height() / 2);
    FLineHint->show();
}

void TCustomEditControl::resizeEvent(QResizeEvent*) {
    RefreshOne();
    CheckAnchorPos(true);
}

void TCustomEditControl::showEvent(QShowEvent*) {
    RefreshOne();
    // The wish to centre is used up only when there is a view; without one it waits for a later
    // showing.
    if (TEkView* view = EkView(); view && std::exchange(FCenterWhenShown, false)) {
        view->WinTopLine = view->WinLeftCol = 1;
        CenterFixEd(*view);
    }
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

// Half a character is added, so that the nearest edge between cells is meant. With characters of
// 8, a gutter of 40 and the first cell at the left, x = 43 gives cell 1 and x = 45 gives cell 2.
int TCustomEditControl::ColFromX(int x) const {
    return EkView() ? std::max(FloorDiv(x - LeftGutter() + CharWidth() / 2, CharWidth()) + EkView()->WinLeftCol, 1) : 0;
}

// The left edge of the cell. For a cell scrolled out to the left it lies before the end of the
// gutter.
int TCustomEditControl::XFromCol(int cell) const {
    return EkView() ? std::clamp(cell - EkView()->WinLeftCol, -FarAway, FarAway) * CharWidth() + LeftGutter() : 0;
}

// From a column of the text to a cell on the screen; the two differ after a tab or a wide
// character. CurPosToIndexPos goes the other way. Without a view both return what they were given.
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
    // Unless the caret may stand within tabs, a spot inside one goes back to the tab's start. For
    // a tab from cell 3 up to 9, a point at cell 7 goes back to 3, and the step below then picks
    // 9, which is 2 cells away rather than 4.
    if (spot.IntoTab > 0 && !view->Editor->Has(TEdMode::CursorInTabs))
        spot = ruler.AtIndex(spot.Index);
    // Inside a wide character or a tab, the nearer of its edges is meant.
    if (spot.Cell < cell)
        if (const TSpot next = ruler.Next(spot); XFromCol(next.Cell) - point.x() < point.x() - XFromCol(spot.Cell))
            spot = next;
    return {spot.Col, line};
}

// Taking off half a character cancels the half that ColFromX adds, so this gives the character
// under the point and not the nearest edge.
TEdPos TCustomEditControl::CharAtPoint(QPoint point) const {
    const int line = LineFromY(point.y());
    return {CurPosToIndexPos(ColFromX(point.x() - CharWidth() / 2), line), line};
}

QRect TCustomEditControl::LineRect(int line) const {
    const int row = EkView() ? std::clamp(LVecPosFromLine(*EkView(), line), -FarAway, FarAway) : 0;
    return {0, row * CharHeight(), viewport()->width(), CharHeight()};
}

QPoint TCustomEditControl::PointFromEdPos(TEdPos pos) const {
    // QRect's bottom is its last row of pixels, so one more gives the point just under the line.
    // CaretRect goes up a row from there.
    return {XFromCol(IndexPosToCurPos(pos.Col, pos.LineNum)), LineRect(pos.LineNum).bottom() + 1};
}

QRect TCustomEditControl::RangeRect(TEdPos start, TEdPos after) const {
    QRect rect = LineRect(start.LineNum) | LineRect(after.LineNum);
    const bool oneLine = start.LineNum == after.LineNum;
    // A range over several lines takes their full width right of the gutter. On one line the right
    // edge is inclusive, hence the 1 taken off below, and an empty range gets width 0.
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
    // Both ends count as inside, so a point at the edge after the last character is still in the
    // block. A column block never matches.
    return block && !block->IsColumn() && pos >= block->Range.Start && pos <= block->Range.After;
}

int TCustomEditControl::RealToFrozen(int line) const {
    // The qualification reaches the free function, which the member of the same name hides.
    return EkView() ? tavrin::RealToFrozen(*EkView(), line) : line;
}

void TCustomEditControl::SetAnchorPos(TEdPos pos) {
    if (std::exchange(FAnchorPos, pos) != pos)
        FLastAnchorPoint.reset();
    // Qt keeps a filter once however often it is installed, so repeated calls do no harm.
    window()->installEventFilter(this);
}

// A column or line below 1 means that there is no anchor. Listeners hear of a point that differs
// from the last one, of each check that finds the anchor out of sight, which sends an empty value,
// and of each forced check.
void TCustomEditControl::CheckAnchorPos(bool force) {
    if (!EkView() || FAnchorPos.Col < 1 || FAnchorPos.LineNum < 1)
        return;
    std::optional<QPoint> onScreen;
    // Tested one pixel higher, so that an anchor under the last full row counts as visible: in a
    // viewport 160 high, y = 160 is tested as 159.
    if (const QPoint point = AnchorPoint(); viewport()->rect().contains(point - QPoint(0, 1)))
        onScreen = viewport()->mapToGlobal(point);
    if (std::exchange(FLastAnchorPoint, onScreen) != onScreen || !onScreen || force)
        OnAnchorPosChange.Send(onScreen);
}

/// The anchor moves with the window, of which a child is not told.
bool TCustomEditControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move && watched == window())
        CheckAnchorPos(false);
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace tavrin
