#include "tavrin/services/about/ProductArt.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/WritesAside.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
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

/// The kept picture is a line that says what it was drawn for, one with its width and height in pixels, then its
/// pixels as they are in memory: reading it needs neither an image decoder nor its plug-ins.
constexpr QImage::Format KeptFormat = QImage::Format_ARGB32_Premultiplied;
constexpr int BytesPerPixel = 4;

/// What the default picture depends on, besides the icon, which comes with the version.
std::string DrawnFor() {
    return Format("%s %g %s", rkBaseVersion, qApp->devicePixelRatio(), FromQt(QApplication::font().toString()));
}

std::string EncodedPicture(const QImage& picture, std::string_view drawnFor) {
    const QImage image = picture.convertToFormat(KeptFormat);
    const auto pixels = static_cast<size_t>(image.width()) * image.height() * BytesPerPixel;
    return Concat({drawnFor, "\n", Format("%d %d\n", image.width(), image.height()),
                   std::string_view(reinterpret_cast<const char*>(image.constBits()), pixels)});
}

/// A null image when the bytes were drawn for something else or are not whole.
QImage DecodedPicture(std::string_view bytes, std::string_view drawnFor) {
    const size_t keyEnd = bytes.find('\n'), sizeEnd = bytes.find('\n', keyEnd + 1);
    if (sizeEnd == std::string_view::npos || bytes.substr(0, keyEnd) != drawnFor)
        return {};
    const TStrings size = SplitList(bytes.substr(keyEnd + 1, sizeEnd - keyEnd - 1), ' ');
    const auto width = size.size() == 2 ? TryStrToInt(size[0]) : std::nullopt;
    const auto height = size.size() == 2 ? TryStrToInt(size[1]) : std::nullopt;
    const std::string_view pixels = bytes.substr(sizeEnd + 1);
    constexpr int MaxSide = 1 << 15;  // keeps the product of the two far from overflowing
    const auto fits = [](std::optional<int> side) { return side && *side > 0 && *side <= MaxSide; };
    if (!fits(width) || !fits(height) || pixels.size() != static_cast<size_t>(*width) * *height * BytesPerPixel)
        return {};
    return QImage(reinterpret_cast<const uchar*>(pixels.data()), *width, *height, KeptFormat).copy();
}

/// Once the window is up, so that the start that draws the picture is not held up by keeping it either; a picture
/// that cannot be kept is drawn again next time, so a failure of the write aside is let go. An IDE
/// closed before that takes the work with it: a next IDE of the process draws and keeps its own.
void KeepWhenIdle(QImage image, std::string drawnFor, std::string fileName) {
    if (!HasApplication())
        return;
    struct THandlers {
        TEventBase::THandlerId Idle = 0, End = 0;
        void Remove() {
            Application().Idle.Remove(Idle);
            MainFormDestroyed().Remove(End);
        }
    };
    auto handlers = std::make_shared<THandlers>();
    handlers->End = MainFormDestroyed().Add([=] { handlers->Remove(); });
    handlers->Idle = Application().Idle.Add([=] {
        handlers->Remove();
        try {
            // Whole or not at all, and without waiting for the disk.
            std::string bytes = EncodedPicture(image, drawnFor);
            auto file = std::make_unique<TSafeFileStream>(fileName);
            file->Write(bytes);
            CommitAside(std::move(file), std::move(bytes), {}, TAsideFailure::Ignored);
        } catch (const Exception&) {
            // Without the file the picture is drawn again next time, as it was this time.
        }
    });
}

}  // namespace

QPixmap KeptSplashPicture(std::string_view fileName) {
    const std::string drawnFor = DrawnFor();
    try {
        // A picture kept by an earlier IDE of this process may still be on its way to the disk.
        const std::optional<std::string> pending = PendingWrite(fileName);
        if (QImage image = DecodedPicture(pending ? *pending : ReadFile(fileName), drawnFor); !image.isNull()) {
            QPixmap picture = QPixmap::fromImage(std::move(image));
            picture.setDevicePixelRatio(qApp->devicePixelRatio());
            return picture;
        }
    } catch (const Exception&) {
        // Not kept yet, or not readable: drawn as on a first start.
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
