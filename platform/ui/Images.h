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

/// The picture that the bytes hold, read as the kind given (a name of Qt's readers: "PNG", "DIB"), else as the kind
/// that their first bytes say (PNG, JPEG, GIF, BMP, ICO), else as Qt's reader finds it. Null if none reads it, and
/// `error` then says why. Left to find the kind, or even given it, Qt's reader first asks every image plug-in whether
/// it reads that kind, loading each library: given a kind here, it asks none.
QImage ReadImage(std::string_view bytes, const char* format = nullptr, std::string* error = nullptr);
/// The picture of the file, read as the kind its extension names, scaled to `size` where that is valid; a file whose
/// extension names no kind, or another kind than it holds, is read as Qt's reader finds it. Null if none reads it.
QImage ReadImageFile(const std::string& path, QSize size = {});
/// Loads every image format plug-in of Qt, for a worker once the window is ready. Qt's own icons (those of the file
/// dialog among them) are read with the kind left to find, and the first such picture loads all of the plug-ins and
/// what they link, on the thread that reads it: some milliseconds of the main thread's as the first Save dialog opens.
void LoadImageFormatPlugIns();
/// Decodes a PNG, JPEG, BMP or other picture, as ReadImage. Throws EConvertError.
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
