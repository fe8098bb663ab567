/*
 * Creates, reads, writes and resizes images, shows them in widgets, and draws on canvases, all
 * through handles. A canvas joins a QPainter with what the painter does not keep: the current
 * point and the colour of text. Pen, brush and font are set first and stay in force for the
 * figures drawn after them. A canvas made by tq_image_canvas draws straight into its image and
 * must be closed by tq_canvas_end, while a canvas that does not own its painter ends with its
 * paint.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QStyle>
#include <QStyleOption>

#include "tessel-qt/Registry.h"
#include "tessel-qt/Widgets.h"
#include "ui/Images.h"
#include "ui/QtText.h"

using namespace tesselqt;

namespace {

QPainter& PainterOf(tq_handle canvas) {
    return *Registry().Canvas(canvas)->Painter;
}

/// A rectangle given by its left, top and exclusive right and bottom.
QRect Area(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // QRect counts its bottom right corner as inside, hence the minus one: 10 to 20 covers pixels
    // 10 to 19, a width of 10. Equal left and right give an empty area.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
}

/// The area that an outlined figure takes, its pen inside the rectangle as far as it can be.
QRectF Outline(const QPainter& painter, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // A pen of width 0 still draws a line one pixel wide in Qt, so it counts as 1.
    const qreal pen = painter.pen().style() == Qt::NoPen ? 0 : std::max<qreal>(painter.pen().widthF(), 1);
    QRectF area = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    // Qt centres the stroke on the path, so each side moves in by half a pen: 0 to 10 with a pen
    // of 2 becomes 1 to 9, and the stroke covers 0 to 10.
    return area.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
}

// The limit is on the number of pixels, 268435456, and not on either side alone: 32768 by 8192
// passes. The product is taken in 64 bits, since two 32-bit sides can overflow an int. A side of
// zero is allowed and gives a null image.
void CheckImageSize(int32_t width, int32_t height) {
    if (width < 0 || height < 0 || int64_t(width) * height > 256 * 1024 * 1024)
        Fail(TQ_BAD_ARGUMENT, "An image must be of a size between 0 and 16384 by 16384");
}

}  // namespace

extern "C" {

TQ_API int32_t tq_image_create(int32_t width, int32_t height, tq_handle* result) {
    return Entry([&] {
        CheckOut(result);
        CheckImageSize(width, height);
        auto image = std::make_unique<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::white);
        *result = Registry().AddImage(std::move(image));
    });
}

TQ_API int32_t tq_image_load(const void* data, int32_t size, tq_handle* result) {
    return Entry([&] {
        CheckOut(result);
        if (!data || size <= 0)
            Fail(TQ_BAD_ARGUMENT, "There is no image data");
        std::string error;
        auto image =
            std::make_unique<QImage>(ReadImage({static_cast<const char*>(data), size_t(size)}, nullptr, &error));
        if (image->isNull())
            Fail(TQ_FAILED, "The image cannot be read: " + error);
        *result = Registry().AddImage(std::move(image));
    });
}

TQ_API int32_t tq_image_save(tq_handle image, const char* format, tq_text_fn put, void* context) {
    return Entry([&] {
        const QImage* source = Registry().Image(image);
        // The length of -1 makes TextOf read up to the terminating zero, so data() can be handed
        // to save as a C string. A null format gives an empty view and is refused with the other
        // unknown names; the comparison minds the case.
        const std::string_view kind = TextOf(format, -1);
        if (kind != "PNG" && kind != "BMP")
            Fail(TQ_BAD_ARGUMENT, "Images are written as PNG or BMP");
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!source->save(&buffer, kind.data()))
            Fail(TQ_FAILED, "The image cannot be written");
        PutBytes(put, context, std::string_view(bytes.constData(), size_t(bytes.size())));
    });
}

TQ_API int32_t tq_image_size(tq_handle image, int32_t* width, int32_t* height) {
    return Entry([&] {
        CheckOut(width), CheckOut(height);
        const QImage* source = Registry().Image(image);
        *width = source->width(), *height = source->height();
    });
}

// Exchanges the pixels inside the same QImage, so the handle stays good. The old picture keeps its
// place at the top left: growing shows white to the right and below, shrinking cuts it off.
TQ_API int32_t tq_image_set_size(tq_handle image, int32_t width, int32_t height) {
    return Entry([&] {
        CheckImageSize(width, height);
        QImage* target = Registry().Image(image);
        if (target->paintingActive())
            Fail(TQ_BAD_ARGUMENT, "An image cannot change its size while it is painted on");
        QImage resized(width, height, QImage::Format_ARGB32_Premultiplied);
        resized.fill(Qt::white);
        QPainter painter(&resized);
        painter.drawImage(0, 0, *target);
        painter.end();
        *target = std::move(resized);
    });
}

TQ_API int32_t tq_image_pixel(tq_handle image, int32_t x, int32_t y, uint32_t* color) {
    return Entry([&] {
        CheckOut(color);
        const QImage* source = Registry().Image(image);
        if (!source->valid(x, y))
            Fail(TQ_BAD_ARGUMENT, "The point lies outside the image");
        *color = FromQColor(source->pixelColor(x, y));
    });
}

TQ_API int32_t tq_image_view(tq_handle widget, tq_handle image, int32_t flags) {
    return Entry([&] {
        auto* view = Get<TImageWidget>(widget);
        view->SetImage(image ? *Registry().Image(image) : QImage(), flags);
    });
}

TQ_API int32_t tq_set_image(tq_handle widget, tq_handle image) {
    return Entry([&] {
        auto* button = Get<QAbstractButton>(widget);
        const QImage* source = image ? Registry().Image(image) : nullptr;
        // An image without pixels counts as none: the icon goes and the icon size stays as it was.
        if (!source || source->isNull()) {
            button->setIcon(QIcon());
            return;
        }
        button->setIcon(QIcon(QPixmap::fromImage(*source)));
        button->setIconSize(source->size());
    });
}

TQ_API int32_t tq_image_canvas(tq_handle image, tq_handle* result) {
    return Entry([&] {
        CheckOut(result);
        QImage* target = Registry().Image(image);
        // Qt allows one painter at a time on an image, so a second canvas has to wait for
        // tq_canvas_end.
        if (target->paintingActive())
            Fail(TQ_BAD_ARGUMENT, "The image is painted on already");
        if (target->isNull())
            Fail(TQ_BAD_ARGUMENT, "An empty image cannot be painted on");
        auto canvas = std::make_unique<TCanvas>(TCanvas{new QPainter(target)});
        canvas->OwnsPainter = true;
        *result = Registry().AddCanvas(canvas.release());
    });
}

TQ_API int32_t tq_canvas_end(tq_handle canvas) {
    return Entry([&] {
        std::unique_ptr<TCanvas> owned(Registry().Canvas(canvas));
        if (!owned->OwnsPainter) {
            // The paint still uses this canvas, so it is let go before Fail throws; otherwise
            // unwinding would delete it.
            owned.release();
            Fail(TQ_BAD_ARGUMENT, "A paint's canvas ends with the paint");
        }
        // Remove only clears the slot and frees neither canvas nor painter. Deleting the painter
        // ends the painting, after which the image can be resized or given a new canvas; the
        // TCanvas itself goes with owned.
        Registry().Remove(canvas);
        delete owned->Painter;
    });
}

TQ_API int32_t tq_canvas_pen(tq_handle canvas, uint32_t color, int32_t width, int32_t style) {
    return Entry([&] {
        static constexpr Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                                  Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
        // The style is an index into the table: 0 is a solid line, 5 draws no line, and 6 is
        // refused.
        if (style < 0 || style >= int32_t(std::size(styles)))
            Fail(TQ_BAD_ARGUMENT, "There is no such pen style");
        QPen pen(ToQColor(color), std::max(width, 1), styles[style]);
        // Qt joins lines with a bevel by default; the miter keeps the corners of outlined
        // rectangles sharp.
        pen.setJoinStyle(Qt::MiterJoin);
        PainterOf(canvas).setPen(pen);
    });
}

TQ_API int32_t tq_canvas_brush(tq_handle canvas, uint32_t color, int32_t style) {
    return Entry([&] {
        static constexpr Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,       Qt::HorPattern,
                                                    Qt::VerPattern,   Qt::FDiagPattern,  Qt::BDiagPattern,
                                                    Qt::CrossPattern, Qt::DiagCrossPattern};
        if (style < 0 || style >= int32_t(std::size(styles)))
            Fail(TQ_BAD_ARGUMENT, "There is no such brush style");
        PainterOf(canvas).setBrush(QBrush(ToQColor(color), styles[style]));
    });
}

TQ_API int32_t tq_canvas_font(tq_handle canvas, const char* name, int32_t length, int32_t size, int32_t style,
                              uint32_t color) {
    return Entry([&] {
        auto* state = Registry().Canvas(canvas);
        state->Painter->setFont(StyledFont(state->Painter->font(), name, length, size, style));
        // QPainter draws text in the colour of its pen, so the font's colour is kept aside until
        // tq_canvas_text.
        state->FontColor = color;
    });
}

TQ_API int32_t tq_canvas_move_to(tq_handle canvas, int32_t x, int32_t y) {
    return Entry([&] {
        auto* state = Registry().Canvas(canvas);
        state->X = x, state->Y = y;
    });
}

TQ_API int32_t tq_canvas_line_to(tq_handle canvas, int32_t x, int32_t y) {
    return Entry([&] {
        auto* state = Registry().Canvas(canvas);
        // Starts at the point left by the last move, line or text and leaves its own end there:
        // after a move to 0, 0, lines to 10, 0 and 10, 10 are joined at 10, 0.
        state->Painter->drawLine(state->X, state->Y, x, y);
        state->X = x, state->Y = y;
    });
}

TQ_API int32_t tq_canvas_rectangle(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Entry([&] {
        QPainter& painter = PainterOf(canvas);
        painter.drawRect(Outline(painter, left, top, right, bottom));
    });
}

TQ_API int32_t tq_canvas_round_rect(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    int32_t radiusX, int32_t radiusY) {
    return Entry([&] {
        QPainter& painter = PainterOf(canvas);
        // The radii arrive as the full width and height of the corner's ellipse, while Qt wants
        // half of each: a radiusX of 10 gives a corner 5 wide.
        painter.drawRoundedRect(Outline(painter, left, top, right, bottom), radiusX / 2.0, radiusY / 2.0);
    });
}

TQ_API int32_t tq_canvas_ellipse(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Entry([&] {
        QPainter& painter = PainterOf(canvas);
        painter.drawEllipse(Outline(painter, left, top, right, bottom));
    });
}

TQ_API int32_t tq_canvas_fill_rect(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Entry([&] {
        QPainter& painter = PainterOf(canvas);
        painter.fillRect(Area(left, top, right, bottom), painter.brush());
    });
}

TQ_API int32_t tq_canvas_polygon(tq_handle canvas, const int32_t* points, int32_t count, int32_t closed) {
    return Entry([&] {
        if (count < 0 || (count > 0 && !points))
            Fail(TQ_BAD_ARGUMENT, "The points are missing");
        // The array holds x and y in turn, 2 * count numbers in all: point 1 is read from places 2
        // and 3. A count of 0 needs no array.
        QPolygon polygon(count);
        for (int32_t index = 0; index < count; ++index)
            polygon.setPoint(index, points[2 * index], points[2 * index + 1]);
        QPainter& painter = PainterOf(canvas);
        // A closed figure joins its last point to the first and is filled with the brush; an open
        // one is only stroked.
        closed ? painter.drawPolygon(polygon) : painter.drawPolyline(polygon);
    });
}

TQ_API int32_t tq_canvas_text(tq_handle canvas, int32_t x, int32_t y, const char* text, int32_t length) {
    return Entry([&] {
        auto* state = Registry().Canvas(canvas);
        QPainter& painter = *state->Painter;
        const QString value = QtText(text, length);
        const QFontMetrics metrics(painter.font());
        const QRect area(x, y, metrics.horizontalAdvance(value), metrics.height());
        // The brush gives the text its background, so a caller who wants only the letters sets the
        // style without a brush first.
        if (painter.brush().style() != Qt::NoBrush)
            painter.fillRect(area, painter.brush());
        // The line pen is set aside while the text's colour takes its place, and put back for the
        // figures that follow.
        const QPen pen = painter.pen();
        painter.setPen(ToQColor(state->FontColor));
        // The caller's y is the top of the text but drawText wants the baseline: 20 with an ascent
        // of 12 gives 32.
        painter.drawText(x, y + metrics.ascent(), value);
        painter.setPen(pen);
        // The current point moves to the top right of the text, where tq_canvas_line_to goes on.
        state->X = x + area.width(), state->Y = y;
    });
}

TQ_API int32_t tq_canvas_text_extent(tq_handle canvas, const char* text, int32_t length, int32_t* width,
                                     int32_t* height) {
    return Entry([&] {
        CheckOut(width), CheckOut(height);
        // These are the same metrics that tq_canvas_text uses, so the extent matches the
        // background it fills.
        const QFontMetrics metrics(PainterOf(canvas).font());
        *width = metrics.horizontalAdvance(QtText(text, length));
        *height = metrics.height();
    });
}

TQ_API int32_t tq_canvas_draw_image(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    tq_handle image) {
    return Entry([&] {
        QPainter& painter = PainterOf(canvas);
        const QImage* source = Registry().Image(image);
        if (painter.device() == source)
            Fail(TQ_BAD_ARGUMENT, "An image cannot be drawn onto itself");
        painter.drawImage(Area(left, top, right, bottom), *source);
    });
}

TQ_API int32_t tq_canvas_draw_image_disabled(tq_handle canvas, int32_t left, int32_t top, int32_t right,
                                             int32_t bottom, tq_handle image) {
    return Entry([&] {
        QPainter& painter = PainterOf(canvas);
        const QImage* source = Registry().Image(image);
        if (painter.device() == source)
            Fail(TQ_BAD_ARGUMENT, "An image cannot be drawn onto itself");
        QStyleOption option;
        option.palette = QApplication::palette();
        const QPixmap disabled =
            QApplication::style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(*source), &option);
        painter.drawPixmap(Area(left, top, right, bottom), disabled);
    });
}

TQ_API int32_t tq_canvas_pixel(tq_handle canvas, int32_t x, int32_t y, uint32_t color) {
    return Entry([&] {
        QPainter& painter = PainterOf(canvas);
        // A filled square of 1 by 1 does not depend on the pen's width, as drawPoint would.
        painter.fillRect(x, y, 1, 1, ToQColor(color));
    });
}

TQ_API int32_t tq_canvas_clip(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // This replaces the clip set before and does not narrow it.
    return Entry([&] { PainterOf(canvas).setClipRect(Area(left, top, right, bottom)); });
}

}
