#pragma once

#include <QPicture>
#include <functional>
#include <string>
#include <string_view>

class QFont;

inline namespace tessel {

/// A picture drawn once and then printed or saved: its size and resolution, and the height of its lines, at which
/// pages are cut so that no line is split between two.
struct TMetafile {
    QPicture Picture;
    QSize Size;
    /// The dots per inch the picture was drawn at, which printing scales from.
    int Dpi = 96;
    /// 0 when the picture has no lines.
    int LineHeight = 0;
};

using TMetaPopulate = std::function<TMetafile()>;
/// Page `step` of `steps` is being printed.
using TMetaProgress = std::function<void(int step, int steps)>;

/// How the picture is laid out on the printer's pages.
struct TMetaPrintOptions {
    /// The title and, when there is more than one page, "Page n of m" above each page, in font.
    bool Header = true;
    /// A frame around the printed part of each page.
    bool Borders = true;
    /// Shrinks a picture that is larger than one page to fit on it.
    bool ToSingle = true;
};

/// The pages of a picture on a page of that size (header included): how many there are, and the scale the picture
/// is drawn at, in device pixels per picture pixel.
struct TMetaPages {
    int Columns = 1, Rows = 1;
    double Scale = 1;
    /// The picture's height that one page shows, in picture pixels.
    int BandHeight = 0;
    int Count() const { return Columns * Rows; }
};
TMetaPages MetaPaginate(const TMetafile& metafile, QSize page, int deviceDpi, int headerHeight, bool toSingle);

/// Prints the picture on the printer the user chose last. Throws when it cannot print; nothing is printed then.
void MetaPrint(const TMetaPopulate& populate, std::string_view title, const TMetaPrintOptions& options,
               const TMetaProgress& progress, const QFont& font);

/// Asks for a file in a window named "SaveDialog", offering path, and writes the picture there as an SVG picture, a
/// PDF document or a PNG image, as its extension says. Answers false when the user cancelled; path then stays as it
/// was, else it names the file written. Throws when it cannot write it, which leaves an old file as it was.
bool MetaSave(const TMetaPopulate& populate, std::string& path, std::string_view title);

/// Writes the picture to that file, as MetaSave does after the choice.
void MetaWrite(const TMetafile& metafile, std::string_view path, std::string_view title);

}  // namespace tessel
