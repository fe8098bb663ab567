/*
 * Draws gesture paths and takes new ones from the mouse. TGesturePad collects a stroke between
 * press and release and sends it through Drawn, while TGesturePreviewPane just displays a gesture.
 * Both scale the path to fit, and both animate alike: a timer advances FAnimationStep and asks for
 * a repaint, and paintEvent turns the step into a share of the path for DrawTracedPath.
 * GesturePicture draws a small still picture with no widget involved.
 */
#include "tamsel/GestureWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "base/Text.h"

#include "ui/Connect.h"
#include "ui/QtText.h"

namespace tamsel {
namespace {

constexpr QColor StartPointColor(0x00, 0x80, 0x00);

/// The path (scaled, placed at at) drawn over in dark grey from its start up to progress of its length, with a dot
/// at the head.
void DrawTracedPath(QPainter& painter, const TGesturePoints& path, QPointF at, double progress, qreal width) {
    // Holds the distance from the start to each point, so the dot moves evenly however the points
    // are spaced. For (0,0), (30,0), (30,40) it is 0, 30, 70; at progress 0.5 reached is 35, so
    // the first segment is drawn whole and the second to 5/40, with the head at (30,5). The path
    // must not be empty, as its first point is read.
    std::vector<double> lengths{0};
    for (size_t i = 1; i < path.size(); ++i)
        lengths.push_back(lengths.back() + std::hypot(path[i].X - path[i - 1].X, path[i].Y - path[i - 1].Y));
    const double reached = lengths.back() * progress;
    QPointF head = at + QPointF(path.front().X, path.front().Y);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (size_t i = 1; i < path.size() && lengths[i - 1] < reached; ++i) {
        const QPointF from = at + QPointF(path[i - 1].X, path[i - 1].Y);
        const QPointF to = at + QPointF(path[i].X, path[i].Y);
        // Two equal points in a row make a segment of length 0, which counts as done instead of
        // dividing by zero.
        const double part =
            lengths[i] > lengths[i - 1] ? std::min((reached - lengths[i - 1]) / (lengths[i] - lengths[i - 1]), 1.0) : 1.0;
        head = from + (to - from) * part;
        painter.drawLine(from, head);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(StartPointColor);
    painter.drawEllipse(head, width, width);
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

TGesturePad::TGesturePad(QWidget* parent, std::string_view name, std::string_view caption)
    : QWidget(parent), FCaption(ToQt(caption)) {
    setObjectName(ToQt(name));
    setMinimumSize(200, 200);
    // Qt then does not clear the widget before painting, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    FAnimation = new QTimer(this);
    // At 30 ms a step the dot needs 50 steps, 1.5 s, for the path. The counter then runs on to 66
    // (50 + 50 / 3) with the path complete, and returns to 0.
    FAnimation->setInterval(30);
    Connect(FAnimation, &QTimer::timeout, this, [this] {
        // The whole path stays a moment before the dot starts again.
        FAnimationStep = FAnimationStep >= AnimationSteps + AnimationSteps / 3 ? 0 : FAnimationStep + 1;
        update();
    });
}

void TGesturePad::SetGuide(TGesturePoints points) {
    FGuide = std::move(points);
    FAnimationStep = 0;
    update();
}

void TGesturePad::SetAnimated(bool animated) {
    if (!animated)
        FAnimationStep = 0;
    // The timer starts only if a guide is there, so SetGuide has to come before this call. The
    // step is not reset when starting, which lets a paused animation go on.
    if (animated && !FGuide.empty())
        FAnimation->start();
    else
        FAnimation->stop();
    update();
}

void TGesturePad::PauseAnimation() { FAnimation->stop(); }

bool TGesturePad::Animating() const { return FAnimation->isActive(); }

void TGesturePad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = 20;
    if (!FGuide.empty()) {
        // The guide fits a centred square: a pad of 240 by 200 gives 200 - 40 = 160, placed at
        // (40, 20). The lower limit of 10 keeps the size positive in a tiny pad.
        const int size = std::max(std::min(width(), height()) - 2 * margin, 10);
        const auto guide = ScaleGesturePoints(FGuide, size);
        const QPoint at((width() - size) / 2, (height() - size) / 2);
        painter.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (size_t i = 1; i < guide.size(); ++i)
            painter.drawLine(at + QPoint(guide[i - 1].X, guide[i - 1].Y), at + QPoint(guide[i].X, guide[i].Y));
        // Step 0 shows the plain guide. Past step 50 the progress exceeds 1, as in 60 / 50 = 1.2,
        // and is cut to 1 while the finished path stands.
        if (FAnimationStep > 0)
            DrawTracedPath(painter, guide, at, std::min(AnimationProgress(), 1.0), 6);
    }
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(margin / 2, margin / 2, -margin / 2 - 1, -margin / 2 - 1));
    if (FStroke.empty()) {
        painter.setPen(Qt::gray);
        painter.drawText(rect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap,
                         FCaption);
        return;
    }
    painter.setPen(QPen(Qt::blue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (size_t i = 1; i < FStroke.size(); ++i)
        painter.drawLine(FStroke[i - 1].X, FStroke[i - 1].Y, FStroke[i].X, FStroke[i].Y);
}

void TGesturePad::mousePressEvent(QMouseEvent* event) {
    FDrawing = true;
    // A press starts a new stroke, dropping one that is still being drawn.
    FStroke = {{event->position().toPoint().x(), event->position().toPoint().y()}};
    update();
}

void TGesturePad::mouseMoveEvent(QMouseEvent* event) {
    if (!FDrawing)
        return;
    const TGesturePoint at{event->position().toPoint().x(), event->position().toPoint().y()};
    // A position equal to the last one is skipped, so the stroke has no zero-length segments.
    if (FStroke.empty() || !(FStroke.back() == at))
        FStroke.push_back(at);
    update();
}

void TGesturePad::mouseReleaseEvent(QMouseEvent* event) {
    if (!FDrawing)
        return;
    // Adds the release position to the stroke, which works only while FDrawing is still set. A
    // click without movement yields a stroke of one point.
    mouseMoveEvent(event);
    FDrawing = false;
    // The stroke is taken out and the pad reset before listeners run, so they find it ready for
    // the next one. The clear() is needed because a moved-from container has no guaranteed
    // content.
    const TGesturePoints stroke = std::move(FStroke);
    FStroke.clear();
    update();
    Drawn.Send(stroke);
}

TGesturePreviewPane::TGesturePreviewPane(QWidget* parent, std::string_view name) : QWidget(parent) {
    setObjectName(ToQt(name));
    setFixedHeight(70);
    FAnimation = new QTimer(this);
    // At 40 ms a step the path takes 40 steps, 1.6 s, and stands complete up to step 60 before the
    // counter returns to 0.
    FAnimation->setInterval(40);
    Connect(FAnimation, &QTimer::timeout, this, [this] {
        // The whole path stays a moment before the dot starts again.
        FAnimationStep = FAnimationStep >= AnimationSteps + AnimationSteps / 2 ? 0 : FAnimationStep + 1;
        update();
    });
}

void TGesturePreviewPane::SetGesture(const TGesture* gesture) {
    // The points are copied, so the caller's gesture need not outlive the call. A running timer
    // carries on with the new path from its start; an empty path stops it.
    FPoints = gesture ? gesture->Points : TGesturePoints{};
    FUniDirectional = gesture && std::ranges::any_of(gesture->Options, [](const std::string& option) {
                          return SameText(option, UniDirectionalOption);
                      });
    FAnimationStep = 0;
    if (FPoints.empty())
        FAnimation->stop();
    update();
}

QString TGesturePreviewPane::Legend() const { return FUniDirectional ? "Start point" : "Start points"; }

void TGesturePreviewPane::SetAnimated(bool animated) {
    if (!animated)
        FAnimationStep = 0;
    if (animated && !FPoints.empty())
        FAnimation->start();
    else
        FAnimation->stop();
    update();
}

void TGesturePreviewPane::PauseAnimation() { FAnimation->stop(); }

bool TGesturePreviewPane::Animating() const { return FAnimation->isActive(); }

void TGesturePreviewPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (FPoints.empty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // The legend: a start-point marker, and its text a little to the right and higher.
    constexpr int LegendOffset = 28;
    painter.setPen(Qt::NoPen);
    painter.setBrush(StartPointColor);
    painter.drawEllipse(QRect(4 + LegendOffset, 6, 10, 10));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(14 + LegendOffset, 16 - 6 + painter.fontMetrics().ascent() / 2), Legend());

    const int top = 20, margin = 6;
    // The square below the legend: a pane 250 wide and 70 high leaves 50 under top, less 12 for
    // the margins is 38, placed at (106, 26).
    const int size = std::max(std::min(width(), height() - top) - 2 * margin, 8);
    const auto path = ScaleGesturePoints(FPoints, size);
    const QPointF at((width() - size) / 2, top + (height() - top - size) / 2);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawRect(QRectF(at, QSizeF(size, size)).adjusted(-margin + 1, -margin + 1, margin - 1, margin - 1));
    painter.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (size_t i = 1; i < path.size(); ++i)
        painter.drawLine(at + QPointF(path[i - 1].X, path[i - 1].Y), at + QPointF(path[i].X, path[i].Y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(StartPointColor);
    painter.drawEllipse(at + QPointF(path.front().X, path.front().Y), 3.5, 3.5);
    painter.setBrush(Qt::NoBrush);
    // At step 0 the start marker stands alone; later the traced path is painted over the light
    // one.
    if (FAnimationStep > 0)
        DrawTracedPath(painter, path, at, AnimationProgress(), 2);
}

QPixmap GesturePicture(const TGesturePoints& points, int size, QColor background) {
    QPixmap picture(size, size);
    picture.fill(background);
    // Two pixels stay free on every side: a picture of 16 holds a path scaled to 12, moved by 2. A
    // path of fewer than two points leaves just the background.
    const auto scaled = ScaleGesturePoints(points, size - 4);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (size_t i = 1; i < scaled.size(); ++i)
        painter.drawLine(scaled[i - 1].X + 2, scaled[i - 1].Y + 2, scaled[i].X + 2, scaled[i].Y + 2);
    return picture;
}

}  // namespace tamsel
