#include "tavrin/services/about/ProductArt.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Application.h"
#include "ui/Images.h"
#include "ui/QtText.h"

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

constexpr char DrawnForKey[] = "DrawnFor";

/// What the default picture depends on, besides the icon, which comes with the version.
QString DrawnFor() {
    return ToQt(Format("%s %g %s", rkBaseVersion, qApp->devicePixelRatio(), FromQt(QApplication::font().toString())));
}

std::string EncodedPicture(const QImage& image, const QString& drawnFor) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, "png");
    writer.setText(DrawnForKey, drawnFor);
    if (!writer.write(image))
        throw Exception(FromQt(writer.errorString()));
    return bytes.toStdString();
}

/// Once the window is up, so that the start that draws the picture is not held up by keeping it either.
void KeepWhenIdle(QImage image, QString drawnFor, std::string fileName) {
    if (!HasApplication())
        return;
    auto handler = std::make_shared<TEventBase::THandlerId>();
    *handler = Application().Idle.Add([=] {
        Application().Idle.Remove(*handler);
        try {
            WriteFile(fileName, EncodedPicture(image, drawnFor));
        } catch (const Exception&) {
            // Without the file the picture is drawn again next time, as it was this time.
        }
    });
}

}  // namespace

QPixmap KeptSplashPicture(std::string_view fileName) {
    const QString drawnFor = DrawnFor();
    QImageReader reader(ToQt(fileName), "png");
    if (reader.text(DrawnForKey) == drawnFor)
        if (QImage image = reader.read(); !image.isNull()) {
            QPixmap picture = QPixmap::fromImage(std::move(image));
            picture.setDevicePixelRatio(qApp->devicePixelRatio());
            return picture;
        }
    QPixmap picture = DefaultSplashPicture();
    KeepWhenIdle(picture.toImage(), drawnFor, std::string(fileName));
    return picture;
}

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
