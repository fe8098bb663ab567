/*
 * Cuts lines of text into rows of byte offsets that fit a width in character cells, and serves
 * those rows by the page. The page count is final only once the last line has been added.
 */
#include "tavrin/editor/print/PrintLayout.h"

#include "base/Utf8.h"
#include "edit-engine/text/Chars.h"

namespace tavrin {

TPrintLayout::TPrintLayout(int columns, int rowsPerPage, bool wrap)
    : FColumns(columns), FRowsPerPage(std::max(rowsPerPage, 1)), FWrap(wrap) {}

void TPrintLayout::AddLine(int line, std::string_view text) {
    text = text.substr(0, qvreditu::TrimmedLength(text));
    size_t end = 0;
    do {
        const size_t start = end;
        for (int cells = 0; end < text.size();) {
            const TDecodedChar character = DecodeUtf8(text, end);
            const int width = qvreditu::EkGetCharWidth(character.Code);
            // The row's first character stays even when it is too wide, so that the loop advances,
            // and zero-width ones stay with their row. At 4 columns "abcdef" gives bytes 0 to 4
            // and 4 to 6.
            if ((cells += width) > FColumns && width > 0 && end > start)
                break;
            end += character.Length;
        }
        FRows.push_back({line, start, end});
    } while (FWrap && end < text.size());
}

int TPrintLayout::PageCount() const {
    return std::max(static_cast<int>((FRows.size() + FRowsPerPage - 1) / FRowsPerPage), 1);
}

std::span<const TPrintLayout::TRow> TPrintLayout::RowsOf(int page) const {
    const size_t first = std::min(page * FRowsPerPage, FRows.size());
    return std::span(FRows).subspan(first, std::min(FRowsPerPage, FRows.size() - first));
}

}  // namespace tavrin
