#include "tavrin/services/files/PathDisplay.h"

#include <QComboBox>
#include <QFontMetrics>
#include <functional>

#include "base/Paths.h"
#include "base/Utf8.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr std::string_view Ellipsis = "...";

using TFits = std::function<bool(std::string_view)>;

TFits FitsWidth(const QFont& font, int maxWidth) {
    return [metrics = QFontMetrics(font), maxWidth](std::string_view text) {
        return metrics.horizontalAdvance(ToQt(text)) <= maxWidth;
    };
}

/// The longest start of the text that fits with the ending, or just the ending.
std::string Shorten(std::string_view text, std::string_view ending, const TFits& fits) {
    while (!text.empty() && !fits(Concat({text, ending})))
        text = text.substr(0, PreviousCharOffset(text, text.size()));
    return Concat({text, ending});
}

std::string Compact(std::string_view path, const TFits& fits) {
    if (fits(path))
        return std::string(path);
    const size_t lastDelimiter = path.find_last_of("/\\");
    if (lastDelimiter == std::string_view::npos)
        return Shorten(path, Ellipsis, fits);
    const std::string ending = Concat({Ellipsis, path.substr(lastDelimiter)});
    return fits(ending) ? Shorten(path.substr(0, lastDelimiter), ending, fits) : Shorten(ending, Ellipsis, fits);
}

}  // namespace

std::string CompactPath(std::string_view path, size_t maxChars) {
    return Compact(path, [maxChars](std::string_view text) { return maxChars == 0 || CharCount(text) <= maxChars; });
}

std::string CompactPath(std::string_view path, const QFont& font, int maxWidth) {
    return Compact(path, FitsWidth(font, maxWidth));
}

std::string MinimizeName(std::string_view fileName, const QFont& font, int maxWidth) {
    const TFits fits = FitsWidth(font, maxWidth);
    const std::string path = NativePath(fileName);
    if (fits(path))
        return path;
    const std::string_view root = IsAbsolutePath(path) ? "/" : "";
    for (size_t cut = path.find('/', 1); cut != std::string::npos; cut = path.find('/', cut + 1))
        if (std::string shorter = Concat({root, Ellipsis, path.substr(cut)}); fits(shorter))
            return shorter;
    return ExtractFileName(path);
}

std::string GetHintFromHistoryPropComboBox(const QComboBox& box, bool multiLine) {
    const std::string paths = ExpandRootMacro(FromQt(box.currentText()));
    return Trim(multiLine ? ReplaceStr(paths, ";", CRLF) : paths);
}

}  // namespace tavrin
