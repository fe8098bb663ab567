// Pictures as bytes: reading them as the kind given, named or begun with, and writing them as BMP and PNG.
#include <zlib.h>
#include <QBuffer>
#include <QImageReader>

#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "ui/Images.h"
#include "ui/QtText.h"

inline namespace tessel {

namespace {

/// The kind of picture its first bytes say, null where they say none that is known. Left to guess, the reader asks
/// every image plugin in turn, loading each library.
constexpr std::string_view PngSignature = "\x89PNG\r\n\x1A\n";

const char* PictureFormat(std::string_view bytes) {
    static constexpr std::pair<std::string_view, const char*> Signatures[] = {
        {PngSignature, "PNG"}, {"\xFF\xD8\xFF", "JPEG"},
        {"GIF87a", "GIF"},     {"GIF89a", "GIF"},
        {"BM", "BMP"},         {std::string_view("\0\0\1\0", 4), "ICO"}};
    for (const auto& [signature, format] : Signatures)
        if (bytes.starts_with(signature))
            return format;
    return nullptr;
}

}  // namespace

QImage ReadImage(std::string_view bytes, const char* format, std::string* error) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), std::ssize(bytes));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    if (!format)
        format = PictureFormat(bytes);
    QImageReader reader(&buffer, format);
    // Even with the kind given, the reader would first ask every plugin whether it reads it.
    reader.setAutoDetectImageFormat(!format);
    QImage picture = reader.read();
    if (picture.isNull() && error)
        *error = FromQt(reader.errorString());
    return picture;
}

QImage ReadImageFile(const std::string& path, QSize size) {
    const std::string extension = LowerCase(ExtractFileExt(path));
    const QByteArray format = extension.size() > 1 ? QByteArray(extension.c_str() + 1) : QByteArray();
    const auto read = [&](bool byExtension) {
        QImageReader reader(ToQt(path), byExtension ? format : QByteArray());
        reader.setAutoDetectImageFormat(!byExtension);
        if (size.isValid())
            reader.setScaledSize(size);
        return reader.read();
    };
    QImage picture = format.isEmpty() ? QImage() : read(true);
    // A file named for another kind than it holds is read as Qt finds it.
    return picture.isNull() ? read(false) : picture;
}

void LoadImageFormatPlugIns() {
    // Listing the formats asks each plug-in what it reads, which loads it; Qt hands its instance to the main thread.
    (void)QImageReader::supportedImageFormats();
}

QPixmap DecodeImage(std::string_view bytes) {
    QImage picture = ReadImage(bytes);
    if (picture.isNull())
        throw EConvertError("The picture is damaged, or of an unknown kind");
    return QPixmap::fromImage(std::move(picture));
}

namespace {

void AppendBigEndian(std::string& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>(value >> shift);
}

void AppendChunk(std::string& png, std::string_view type, std::string_view data) {
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    const size_t typeAt = png.size();
    png.append(type).append(data);
    const auto* checked = reinterpret_cast<const Bytef*>(png.data() + typeAt);
    AppendBigEndian(png, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), checked, png.size() - typeAt)));
}

void AppendLittleEndian(std::string& bytes, uint32_t value, int size = 4) {
    for (int shift = 0; shift < 8 * size; shift += 8)
        bytes += static_cast<char>(value >> shift);
}

}  // namespace

std::string EncodeBmp(const QImage& image) {
    if (image.isNull())
        return {};
    // Three bytes a pixel, blue first, the rows from the bottom up, each padded to a multiple of four bytes.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB888);
    const auto width = static_cast<uint32_t>(pixels.width()), height = static_cast<uint32_t>(pixels.height());
    const uint32_t rowBytes = width * 3, stride = (rowBytes + 3) / 4 * 4;
    constexpr uint32_t FileHeaderSize = 14, InfoHeaderSize = 40, HeadersSize = FileHeaderSize + InfoHeaderSize;
    std::string bmp = "BM";
    bmp.reserve(HeadersSize + stride * height);
    AppendLittleEndian(bmp, HeadersSize + stride * height);
    AppendLittleEndian(bmp, 0);  // reserved
    AppendLittleEndian(bmp, HeadersSize);
    AppendLittleEndian(bmp, InfoHeaderSize);
    AppendLittleEndian(bmp, width);
    AppendLittleEndian(bmp, height);
    AppendLittleEndian(bmp, 1, 2);   // planes
    AppendLittleEndian(bmp, 24, 2);  // bits a pixel
    AppendLittleEndian(bmp, 0);      // uncompressed
    AppendLittleEndian(bmp, stride * height);
    AppendLittleEndian(bmp, static_cast<uint32_t>(std::max(pixels.dotsPerMeterX(), 0)));
    AppendLittleEndian(bmp, static_cast<uint32_t>(std::max(pixels.dotsPerMeterY(), 0)));
    AppendLittleEndian(bmp, 0);  // colours in a palette: none
    AppendLittleEndian(bmp, 0);  // important colours: all
    for (int y = pixels.height() - 1; y >= 0; --y) {
        const uchar* row = pixels.constScanLine(y);
        for (uint32_t x = 0; x < rowBytes; x += 3)
            bmp.append({static_cast<char>(row[x + 2]), static_cast<char>(row[x + 1]), static_cast<char>(row[x])});
        bmp.append(stride - rowBytes, '\0');
    }
    return bmp;
}

std::string EncodePng(const QImage& image) {
    if (image.isNull())
        return {};
    // Eight bits of red, green, blue and alpha, in that order, each row after a byte that says it is unfiltered.
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888);
    const auto rowBytes = static_cast<size_t>(pixels.width()) * 4;
    std::string rows;
    rows.reserve((rowBytes + 1) * pixels.height());
    for (int y = 0; y < pixels.height(); ++y)
        rows.append(1, '\0').append(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
    std::string packed(compressBound(rows.size()), '\0');
    auto packedSize = static_cast<uLongf>(packed.size());
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                  rows.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string header;
    AppendBigEndian(header, static_cast<uint32_t>(pixels.width()));
    AppendBigEndian(header, static_cast<uint32_t>(pixels.height()));
    const char depthAndColour[] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, the standard filters, not interlaced
    header.append(depthAndColour, sizeof depthAndColour);
    std::string png(PngSignature);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace tessel
