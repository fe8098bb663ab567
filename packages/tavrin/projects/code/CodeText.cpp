/*
 * Helpers for code held as text: they derive a module name from a file name, test identifiers and
 * wrap generated code. The shorter FormatText only picks a margin, and the longer one does the
 * wrapping in a single pass.
 */
#include "tavrin/projects/code/CodeText.h"

#include <algorithm>

#include "base/Paths.h"
#include "base/Utf8.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/files/FileNames.h"

namespace tavrin {
namespace {

constexpr int DefaultMargin = 75;
constexpr int MaxIndent = 10;

int WidthOf(std::string_view text) {
    return static_cast<int>(CharCount(text));
}

}  // namespace

std::string ExtractModuleName(std::string_view fileName) {
    return ChangeCompoundFileExt(ExtractFileName(fileName), "");
}

bool IsValidIdentEx(std::string_view name, bool allowDots) {
    for (size_t offset = 0; offset < name.size();) {
        const TDecodedChar c = DecodeUtf8(name, offset);
        const bool continues = IsLetterOrDigit(c.Code) || IsCombiningMark(c.Code) || (allowDots && c.Code == '.');
        // Digits, combining marks and allowed dots count only after the first character, so "A1"
        // passes and "1A" fails.
        if (!IsLetter(c.Code) && c.Code != '_' && !(offset > 0 && continues))
            return false;
        offset += c.Length;
    }
    return !name.empty();
}

std::string FormatText(std::string_view text, int column, int indent, int margin) {
    if (margin == 0)
        margin = DefaultMargin;
    indent = std::clamp(indent, 0, MaxIndent);

    std::string result;
    bool mayBreak = false;
    while (true) {
        const size_t end = text.find_first_of("|\r\n");
        std::string_view run = text.substr(0, end);
        // With margin 10, column 0 and indent 2, "abcdef,| ghijk" would reach 7 + 6 = 13, so
        // "ghijk" goes to a new line without its blank. A run that ends exactly on the margin
        // stays.
        if (mayBreak && column + WidthOf(run) > margin) {
            run.remove_prefix(std::min(run.find_first_not_of(' '), run.size()));
            result.append(CRLF).append(indent, ' ');
            column = indent;
        }
        result += run;
        if (end == std::string_view::npos)
            return result;

        mayBreak = text[end] == '|';
        // A line break already in the text is kept and restarts the count at 0.
        column = mayBreak ? column + WidthOf(run) : 0;
        if (!mayBreak)
            result += text[end];
        text.remove_prefix(end + 1);
    }
}

std::string FormatText(std::string_view text, int column, int indent) {
    auto& options = EnvironmentOptions();
    // A hidden margin is passed as 0, which selects DefaultMargin.
    return FormatText(text, column, indent, options.VisibleRightMargin.Value() ? options.RightMargin.Value() : 0);
}

}  // namespace tavrin
