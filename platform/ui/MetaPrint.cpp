/*
 * Prints a recorded picture over one or more pages, or writes it to a file as SVG, PDF or PNG.
 * MetaPrint has the picture made once, lets MetaPaginate work out the scale and the grid of pages,
 * and replays the same picture for each page, clipped to the part that belongs there. MetaSave
 * asks for a path and passes the picture to MetaWrite, where Rendered builds the whole file in
 * memory before the disk is touched.
 */
#include "ui/MetaPrint.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/WritesAside.h"
#include "ui/Dialogs.h"
#include "ui/Printing.h"
#include "ui/PrintingLibrary.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

constexpr char FileFilter[] = "SVG pictures (*.svg)|*.svg|PDF documents (*.pdf)|*.pdf|PNG images (*.png)|*.png";
// In the order of FileFilter's entries, since MetaSave turns an index here into the dialog's
// filter number.
constexpr const char* FileExtensions[] = {".svg", ".pdf", ".png"};

/// The header's height on the device: one line of the font and half a line of space below it.
int HeaderHeight(const QFont& font, const QPaintDevice& device) {
    // A font 20 pixels high on this device gives 30. Pagination and drawing must use the same
    // value, or the picture would run into the header or off the page.
    return QFontMetrics(font, &device).height() * 3 / 2;
}

void DrawHeader(QPainter& painter, const QRect& page, const QFont& font, std::string_view title, int pageIndex,
                int pageCount) {
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int height = QFontMetrics(font, painter.device()).height();
    const QRect line(page.left(), page.top(), page.width(), height);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, ToQt(title));
    if (pageCount > 1)
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                         ToQt(Format("Page %d of %d", pageIndex + 1, pageCount)));
    painter.restore();
}

QByteArray Rendered(const TMetafile& metafile, std::string_view path, std::string_view title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const std::string extension = LowerCase(ExtractFileExt(path));
    // An empty picture still gets one pixel, because an image of no size cannot be painted on.
    const QSize size = metafile.Size.expandedTo(QSize(1, 1));
    if (extension == ".png") {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        // PNG keeps its resolution in dots per metre: 96 dots per inch become 96 / 0.0254, rounded
        // to 3780.
        image.setDotsPerMeterX(int(std::lround(metafile.Dpi / 0.0254)));
        image.setDotsPerMeterY(image.dotsPerMeterX());
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.drawPicture(0, 0, metafile.Picture);
        }
        if (!image.save(&buffer, "PNG"))
            throw Exception("The picture could not be made into a PNG image");
    } else if (extension == ".pdf") {
        QPdfWriter writer(&buffer);
        writer.setTitle(ToQt(title));
        writer.setResolution(metafile.Dpi);
        writer.setPageMargins({});
        // Points are 1/72 inch, so 960 pixels at 96 dots per inch make a page 720 points wide.
        // Without margins the page is just as large as the picture.
        writer.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / metafile.Dpi, size.height() * 72.0 / metafile.Dpi),
                                     QPageSize::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Exception("The picture could not be made into a PDF document");
        painter.drawPicture(0, 0, metafile.Picture);
        // Ending the painter completes the document in the buffer.
        painter.end();
    } else if (!QtPrinting().WriteSvg(buffer, title, metafile.Dpi, size, metafile.Picture)) {
        throw Exception("The picture could not be made into an SVG picture");
    }
    return bytes;
}

}  // namespace

TMetaPages MetaPaginate(const TMetafile& metafile, QSize page, int deviceDpi, int headerHeight, bool toSingle) {
    TMetaPages pages;
    const int width = std::max(page.width(), 1);
    // At least one pixel stays for the picture even if the header fills the page, which keeps the
    // divisions below valid.
    const int height = std::max(page.height() - headerHeight, 1);
    // A picture drawn at 96 dots per inch for a device of 600 gets the scale 6.25.
    pages.Scale = double(deviceDpi) / std::max(metafile.Dpi, 1);
    const double pictureWidth = metafile.Size.width() * pages.Scale;
    const double pictureHeight = metafile.Size.height() * pages.Scale;
    if (toSingle) {
        // Only shrunk: a small picture keeps its size.
        pages.Scale *= std::min({1.0, width / std::max(pictureWidth, 1.0), height / std::max(pictureHeight, 1.0)});
        pages.BandHeight = metafile.Size.height();
        return pages;
    }
    pages.Columns = std::max(1, int(std::ceil(pictureWidth / width)));
    // A page ends after its last whole line; a line taller than a page is cut where the page ends.
    int band = int(height / pages.Scale);
    // With 6500 device pixels at scale 6.25 the band is 1040; lines of 18 leave a remainder of 14,
    // so the page ends at 1026, after 57 lines.
    if (metafile.LineHeight > 0 && band >= metafile.LineHeight)
        band -= band % metafile.LineHeight;
    pages.BandHeight = std::max(band, 1);
    // Rounds up in whole numbers: a height of 3000 in bands of 1026 gives 4025 / 1026, so 3 rows.
    pages.Rows = std::max(1, (metafile.Size.height() + pages.BandHeight - 1) / pages.BandHeight);
    return pages;
}

void MetaPrint(const TMetaPopulate& populate, std::string_view title, const TMetaPrintOptions& options,
               const TMetaProgress& progress, const QFont& font) {
    TPrinter& printer = Printer();
    const TMetafile metafile = populate();
    const QPaintDevice& device = printer.Device();
    const int header = options.Header ? HeaderHeight(font, device) : 0;
    const QSize pageSize = printer.PageSize();
    const TMetaPages pages = MetaPaginate(metafile, pageSize, device.logicalDpiY(), header, options.ToSingle);
    // The page's width in picture pixels, as BandHeight is its height: 4800 at scale 6.25 shows
    // 768.
    const int columnWidth = int(std::max(1.0, pageSize.width() / pages.Scale));
    printer.Print(title, pages.Count(), [&](QPainter& painter, int index) {
        // Called before the page is drawn. An exception from here leaves Print, and the job ends
        // unfinished.
        if (progress)
            progress(index + 1, pages.Count());
        const QRect page(QPoint(), pageSize);
        if (options.Header)
            DrawHeader(painter, page, font, title, index, pages.Count());
        // Pages run across before they run down: with 2 columns, index 3 is row 1, column 1.
        const int row = index / pages.Columns, column = index % pages.Columns;
        const QRect band(column * columnWidth, row * pages.BandHeight, columnWidth, pages.BandHeight);
        painter.save();
        // The order matters: the header is skipped in device pixels, before scaling. The clip is
        // set in picture pixels at the page's corner, and only then is the picture shifted so that
        // its band lies under it.
        painter.translate(0, header);
        painter.scale(pages.Scale, pages.Scale);
        painter.setClipRect(QRect(QPoint(), band.size()));
        painter.translate(-band.topLeft());
        painter.drawPicture(0, 0, metafile.Picture);
        painter.restore();
        if (options.Borders) {
            painter.save();
            // The pen is 1/150 inch wide, 4 pixels at 600 dots per inch, and never thinner than
            // one pixel.
            painter.setPen(QPen(Qt::black, std::max(1, device.logicalDpiX() / 150)));
            painter.drawRect(page.adjusted(0, header, -1, -1));
            painter.restore();
        }
    });
}

void MetaWrite(const TMetafile& metafile, std::string_view path, std::string_view title) {
    // A picture that cannot be rendered throws here, before the file is written.
    const QByteArray bytes = Rendered(metafile, path, title);
    WriteFileAside(path, std::string_view(bytes.constData(), size_t(bytes.size())));
}

bool MetaSave(const TMetaPopulate& populate, std::string& path, std::string_view title) {
    TFileDialog dialog{.Title = "Print to File",
                       .Filter = FileFilter,
                       .InitialDir = path.empty() ? std::string() : ExtractFileDir(path),
                       .FileName = path.empty() ? std::string() : ExtractFileName(path),
                       .DefaultExt = "svg",
                       .FileMustExist = false};
    for (int index = 0; index < int(std::size(FileExtensions)); ++index)
        if (SameText(ExtractFileExt(path), FileExtensions[index]))
            dialog.FilterIndex = index + 1;
    auto chosen = dialog.Save();
    if (!chosen)
        return false;
    // The picture is made only after the user has chosen, and path changes only after the write
    // has succeeded.
    MetaWrite(populate(), *chosen, title);
    path = std::move(*chosen);
    return true;
}

}  // namespace tessel
