#pragma once

#include <QIcon>
#include <string>
#include <string_view>
#include <vector>

inline namespace tessel {

/// An icon by name, e.g. "document-save": the Breeze theme's, else our own icons/<name>.svg. Nothing is read before
/// it is first drawn. An empty name gives a null icon, an unknown one draws nothing.
QIcon ThemeIcon(std::string_view name);
bool ThemeIconExists(std::string_view name);
/// Whether the files of every icon made so far have been looked up, as they are ahead of the icon's first showing.
bool ThemeIconFilesLookedUp();

/// Decodes a PNG, JPEG, BMP or other picture. Throws EConvertError.
QPixmap DecodeImage(std::string_view bytes);
/// The image as PNG bytes, empty for a null image. Qt's own writer would load every image plugin first.
std::string EncodePng(const QImage& image);
/// The image as the bytes of a bitmap file of 24 bits a pixel, empty for a null image. Transparency is lost.
std::string EncodeBmp(const QImage& image);

/// Icons under numbers, for the interfaces that speak of an image index.
class TImageList {
public:
    TImageList() = default;
    TImageList(std::initializer_list<std::string_view> themeIcons);

    int Add(QIcon icon);
    /// A name that was added before keeps its index.
    int Add(std::string_view themeIcon);
    /// Adds a picture in which one colour stands for "transparent".
    int AddMasked(QPixmap picture, const QColor& mask);
    void Replace(int index, QIcon icon);

    int Count() const { return static_cast<int>(FIcons.size()); }
    /// A null icon for an index that it lacks, such as -1.
    QIcon Icon(int index) const;

private:
    std::vector<QIcon> FIcons;
};

}  // namespace tessel
