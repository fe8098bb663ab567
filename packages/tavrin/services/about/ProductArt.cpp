#include "tavrin/services/about/ProductArt.h"

#include <QApplication>
#include <QPainter>

#include "tavrin/services/AppStrs.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

QPixmap Backdrop(QSize size) {
    const qreal scale = qApp->devicePixelRatio();
    QPixmap picture(size * scale);
    picture.setDevicePixelRatio(scale);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setStops({{0, QColor(0x1B3A5C)}, {1, QColor(0x101C2C)}});
    QPainter(&picture).fillRect(QRect({}, size), gradient);
    return picture;
}

void DrawText(QPainter& painter, const QRect& bounds, Qt::Alignment alignment, int pixelSize, QRgb color,
              const QString& text) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(color));
    painter.drawText(bounds, alignment | Qt::AlignVCenter, text);
}

}  // namespace

QPixmap DefaultSplashPicture() {
    QPixmap picture = Backdrop({600, 340});
    QPainter painter(&picture);
    ThemeIcon(ProductIconName).paint(&painter, QRect(48, 72, 104, 104));
    DrawText(painter, {176, 72, 400, 68}, Qt::AlignLeft, 54, 0xFFFFFF, "Lintera");
    DrawText(painter, {180, 140, 400, 28}, Qt::AlignLeft, 17, 0x9CC7F0,
             QString("The Pascal IDE  ·  Version %1").arg(rkBaseVersion));
    return picture;
}

QPixmap DefaultBannerPicture() {
    QPixmap picture = Backdrop({140, 480});
    QPainter painter(&picture);
    ThemeIcon(ProductIconName).paint(&painter, QRect(30, 28, 80, 80));
    DrawText(painter, {0, 116, 140, 34}, Qt::AlignHCenter, 24, 0xFFFFFF, "Lintera");
    DrawText(painter, {0, 150, 140, 20}, Qt::AlignHCenter, 14, 0x9CC7F0, rkBaseVersion);
    return picture;
}

}  // namespace tavrin
