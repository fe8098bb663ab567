#include "tamsel/GestureWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cmath>

#include "ui/Connect.h"
#include "ui/QtText.h"

namespace tamsel {

TGesturePad::TGesturePad(QWidget* parent, std::string_view name, std::string_view caption)
    : QWidget(parent), FCaption(ToQt(caption)) {
    setObjectName(ToQt(name));
    setMinimumSize(200, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    FAnimation = new QTimer(this);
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
        const int size = std::max(std::min(width(), height()) - 2 * margin, 10);
        const auto guide = ScaleGesturePoints(FGuide, size);
        const QPoint at((width() - size) / 2, (height() - size) / 2);
        painter.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (size_t i = 1; i < guide.size(); ++i)
            painter.drawLine(at + QPoint(guide[i - 1].X, guide[i - 1].Y), at + QPoint(guide[i].X, guide[i].Y));
        if (FAnimationStep > 0) {
            // The part drawn so far, by length along the path, and the dot at its head.
            std::vector<double> lengths{0};
            for (size_t i = 1; i < guide.size(); ++i)
                lengths.push_back(lengths.back() + std::hypot(guide[i].X - guide[i - 1].X, guide[i].Y - guide[i - 1].Y));
            const double reached = lengths.back() * std::min(AnimationProgress(), 1.0);
            QPointF head = at + QPoint(guide.front().X, guide.front().Y);
            painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            for (size_t i = 1; i < guide.size() && lengths[i - 1] < reached; ++i) {
                const QPointF from = at + QPoint(guide[i - 1].X, guide[i - 1].Y);
                const QPointF to = at + QPoint(guide[i].X, guide[i].Y);
                const double part = lengths[i] > lengths[i - 1]
                                        ? std::min((reached - lengths[i - 1]) / (lengths[i] - lengths[i - 1]), 1.0)
                                        : 1.0;
                head = from + (to - from) * part;
                painter.drawLine(from, head);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x00, 0x80, 0x00));
            painter.drawEllipse(head, 6, 6);
            painter.setBrush(Qt::NoBrush);
        }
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
    FStroke = {{event->position().toPoint().x(), event->position().toPoint().y()}};
    update();
}

void TGesturePad::mouseMoveEvent(QMouseEvent* event) {
    if (!FDrawing)
        return;
    const TGesturePoint at{event->position().toPoint().x(), event->position().toPoint().y()};
    if (FStroke.empty() || !(FStroke.back() == at))
        FStroke.push_back(at);
    update();
}

void TGesturePad::mouseReleaseEvent(QMouseEvent* event) {
    if (!FDrawing)
        return;
    mouseMoveEvent(event);
    FDrawing = false;
    const TGesturePoints stroke = std::move(FStroke);
    FStroke.clear();
    update();
    Drawn.Send(stroke);
}

QPixmap GesturePicture(const TGesturePoints& points, int size, QColor background) {
    QPixmap picture(size, size);
    picture.fill(background);
    const auto scaled = ScaleGesturePoints(points, size - 4);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (size_t i = 1; i < scaled.size(); ++i)
        painter.drawLine(scaled[i - 1].X + 2, scaled[i - 1].Y + 2, scaled[i].X + 2, scaled[i].Y + 2);
    return picture;
}

}  // namespace tamsel
