/*
 * Draws the gesture and turns mouse input into point edits. The paint box forwards its paint and
 * mouse events to the editor form, which holds all state: gesture points in their own units, and
 * FScaling.Display with the same indexes in pixels, without the border. Press, move and release
 * form one drag through FDragging and FDragIndex; a move or release without a hit on press does
 * nothing. The balloon is a separate label that hides itself and runs a callback when clicked.
 */
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QToolBar>

#include "base/Errors.h"
#include "ui/Actions.h"
#include "ui/QtText.h"
#include "tamsel/GestureEditor.h"
#include "tamsel/GestureEditorParts.h"

// The gesture editor's drawing: the points, their sensitivity circles and the grid frame, and the points dragged
// with the mouse.
namespace tamsel {
namespace {

const QColor PointColor(0x00, 0x00, 0xFF), SelectedColor(0xFF, 0x00, 0x00), CircleColor(0xF0, 0xF0, 0xF0);

void DrawPoint(QPainter& painter, QPoint at, bool selected) {
    painter.setPen(QPen(selected ? SelectedColor : PointColor, 1));
    painter.setBrush(Qt::NoBrush);
    // QRect includes both corners, so the box is 6 pixels wide: a point at x 10 spans 8 to 13.
    painter.drawEllipse(QRect(at - QPoint(2, 2), at + QPoint(3, 3)));
}

void DrawCircle(QPainter& painter, QPoint at, int radius, TGestureEditorForm::TPointState state) {
    using enum TGestureEditorForm::TPointState;
    // Erased uses white, the colour PaintPoints fills the background with.
    painter.setPen(QPen(state == Normal ? CircleColor : state == Selected ? SelectedColor : QColor(Qt::white), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, radius, radius);
}

}  // namespace

TGesturePaintBox::TGesturePaintBox(TGestureEditorForm& editor) : FEditor(editor) {
    setObjectName("GesturePaintBox");
    // Matches the form's initial sizes: a 350 grid plus a border of 50 on both sides.
    setFixedSize(450, 450);
    setAutoFillBackground(false);
}

void TGesturePaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Guarded([&] { FEditor.PaintPoints(painter, rect()); });
}

void TGesturePaintBox::mousePressEvent(QMouseEvent* event) {
    Guarded([&] { FEditor.PointsMouseDown(event->position().toPoint()); });
}

void TGesturePaintBox::mouseMoveEvent(QMouseEvent* event) {
    Guarded([&] { FEditor.PointsMouseMove(event->position().toPoint()); });
}

void TGesturePaintBox::mouseReleaseEvent(QMouseEvent* event) {
    Guarded([&] { FEditor.PointsMouseUp(event->position().toPoint()); });
}

namespace {
constexpr int IconSize = 16;
}  // namespace

TConflictBalloon::TConflictBalloon(QWidget* window, std::function<void()> clicked)
    : QLabel(window), FClicked(std::move(clicked)) {
    setObjectName("BalloonHint1");
    setWordWrap(true);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(6);
    setMaximumWidth(300);
    QPalette palette = this->palette();
    // A QLabel fills and writes with the Window and WindowText roles, so the tooltip colours are
    // copied into those.
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    setPalette(palette);
    // A QLabel shows either text or a pixmap, so the icon needs its own child label.
    FIcon = new QLabel(this);
    FIcon->setObjectName("BalloonIcon");
    FIcon->setFixedSize(IconSize, IconSize);
    FIcon->move(margin() + frameWidth(), margin() + frameWidth());
    hide();
}

void TConflictBalloon::Show(std::string_view title, std::string_view text, QWidget* anchor, const QIcon& icon) {
    FIcon->setPixmap(icon.pixmap(IconSize, IconSize));
    FIcon->setVisible(!icon.isNull());
    // The text starts right of the icon.
    setIndent(icon.isNull() ? -1 : IconSize + 4);
    // Title and text are escaped so that a < or & in them shows literally instead of being read as
    // markup.
    setText("<b>" + ToQt(title).toHtmlEscaped() + "</b><br>" + ToQt(text).toHtmlEscaped());
    // Must precede the move, which centres the balloon by its new width.
    adjustSize();
    QPoint at(10, 10);
    if (anchor)
        at = anchor->mapTo(parentWidget(), QPoint(anchor->width() / 2, anchor->height()));
    // Keeps the balloon within the window's width: centred on 380 at width 200 in a 400 window, it
    // moves from 280 to 200. The inner max keeps the upper bound from going below 0, as std::clamp
    // requires.
    move(std::clamp(at.x() - width() / 2, 0, std::max(parentWidget()->width() - width(), 0)), at.y());
    show();
    raise();
}

void TConflictBalloon::mousePressEvent(QMouseEvent*) {
    // Hidden first, so the balloon is gone while the callback runs.
    hide();
    Guarded(FClicked);
}

void TGestureEditorForm::PaintPoints(QPainter& painter, QRect client) {
    painter.fillRect(client, Qt::white);
    const QPoint border(FBorderOffset, FBorderOffset);
    const auto& display = FScaling.Display;
    const int radius = RoundEven(FGesture.Deviation * FScaling.Scale);
    if (Simulating()) {
        painter.setPen(QPen(PointColor, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Step n shows the first n segments, so step 0 draws none; the size check stops a step
        // beyond the last point.
        for (int i = 1; i <= FSimulationStep && i < static_cast<int>(display.size()); ++i)
            painter.drawLine(QPoint(display[i - 1].X, display[i - 1].Y) + border,
                             QPoint(display[i].X, display[i].Y) + border);
    } else if (!display.empty()) {
        const bool circles = Action("ShowDeviationCmd")->isChecked();
        // Circles go first so that points and lines stay visible on top of them.
        if (circles)
            for (const auto& p : display)
                DrawCircle(painter, QPoint(p.X, p.Y) + border, radius, TPointState::Normal);
        for (size_t i = 0; i < display.size(); ++i) {
            const QPoint at = QPoint(display[i].X, display[i].Y) + border;
            DrawPoint(painter, at, false);
            if (i > 0) {
                painter.setPen(QPen(PointColor, 1));
                painter.drawLine(QPoint(display[i - 1].X, display[i - 1].Y) + border, at);
            }
        }
        // The current point is painted again last, in red over its blue dot. The index is checked
        // because it may be negative or past the end.
        const int current = CurrentPoint();
        if (current >= 0 && static_cast<size_t>(current) < display.size()) {
            const QPoint at = QPoint(display[current].X, display[current].Y) + border;
            DrawPoint(painter, at, true);
            DrawCircle(painter, at, radius, TPointState::Selected);
        }
    }
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // With a 450 box and a border of 50, the frame is 350 wide, the initial grid size.
    painter.drawRect(client.adjusted(FBorderOffset, FBorderOffset, -FBorderOffset, -FBorderOffset));
}

void TGestureEditorForm::PointsMouseDown(QPoint at) {
    if (FMode != TMode::Editing)
        return;
    // The hit radius grows with the zoom. At factor 1 it is 6, so an offset of (5, 3) hits, since
    // 34 <= 36. Where points overlap, the lowest index wins.
    const int reach = RoundEven(FZoomFactor * 6);
    const auto& display = FScaling.Display;
    for (size_t i = 0; i < display.size(); ++i) {
        const QPoint point = QPoint(display[i].X, display[i].Y) + QPoint(FBorderOffset, FBorderOffset);
        const QPoint offset = at - point;
        if (offset.x() * offset.x() + offset.y() * offset.y() <= reach * reach) {
            SetCurrentPoint(static_cast<int>(i));
            FDragging = true;
            FDragIndex = static_cast<int>(i);
            FDragStartPoint = at;
            FDragGesturePoint = FGesture.Points[i];
            // Noted before the drag, because once moved the point may no longer be on the
            // boundary.
            FDragWasBoundary = IsBoundaryPoint(FGesture.Points, i);
            return;
        }
    }
}

void TGestureEditorForm::PointsMouseMove(QPoint at) {
    if (!FDragging)
        return;
    const QPoint offset = at - FDragStartPoint;
    auto& point = FGesture.Points[static_cast<size_t>(FDragIndex)];
    // Computed from the position at the press, not the last move, so rounding errors don't add up.
    // At scale 2, dragging 6 pixels adds 3 units.
    point = {FDragGesturePoint.X + RoundEven(offset.x() / FScaling.Scale),
             FDragGesturePoint.Y + RoundEven(offset.y() / FScaling.Scale)};
    // Derived from the rounded gesture point, so the dot shows what is stored. Scale and centre
    // offsets stay fixed during the drag, leaving the other points in place.
    FScaling.Display[static_cast<size_t>(FDragIndex)] = {RoundEven(point.X * FScaling.Scale) + FScaling.CenterOffsetX,
                                                         RoundEven(point.Y * FScaling.Scale) + FScaling.CenterOffsetY};
    FPaintBox->update();
}

void TGestureEditorForm::PointsMouseUp(QPoint at) {
    if (!FDragging)
        return;
    PointsMouseMove(at);
    FDragging = false;
    const auto& display = FScaling.Display[static_cast<size_t>(FDragIndex)];
    const bool outside = display.X < 0 || display.X > FGridSize || display.Y < 0 || display.Y > FGridSize;
    // Recalculates if the point left the grid, where 0 and FGridSize still count as inside, or if
    // it was or has become a boundary point.
    ScaleDisplayPoints(outside || FDragWasBoundary ||
                       IsBoundaryPoint(FGesture.Points, static_cast<size_t>(FDragIndex)));
    UpdateConflictWarning();
}

}  // namespace tamsel
