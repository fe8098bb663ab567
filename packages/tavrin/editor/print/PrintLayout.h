#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace tavrin {

/// The rows and pages that some lines of text take.
class TPrintLayout {
public:
    /// The bytes of a line from `Start` up to `End`.
    struct TRow {
        int Line;
        size_t Start, End;

        bool operator==(const TRow&) const = default;
    };

    /// However small the page, it gets a row and the row a character. Without `wrap`, what does not fit is cut off.
    TPrintLayout(int columns, int rowsPerPage, bool wrap);

    /// The text has its tabs expanded.
    void AddLine(int line, std::string_view text);

    /// At least 1.
    int PageCount() const;
    /// Pages count from 0.
    std::span<const TRow> RowsOf(int page) const;

private:
    int FColumns;
    size_t FRowsPerPage;
    bool FWrap;
    std::vector<TRow> FRows;
};

}  // namespace tavrin
