/*
 * Lays lines out in rows and pages and joins the result for comparison, with a comma between rows
 * and a bar between pages.
 */
#include "tavrin/editor/print/PrintLayout.h"

#include <gmock/gmock.h>

#include "base/Text.h"

namespace tavrin {
namespace {

TEST(PrintLayout, BreaksLinesIntoRowsAndPages) {
    const struct {
        int Columns, RowsPerPage;
        bool Wrap;
        TStrings Lines;
        // With 3 columns and 2 rows, "abcdefg" fills abc and def, g opens page two, and the empty
        // line still takes a row, hence the last comma. A 日 is two columns wide, a combining
        // accent none.
        std::string Pages;
    } cases[] = {
        {3, 2, true, {"abcdefg", ""}, "abc,def|g,"},
        {3, 2, false, {"abcdefg", "h", "i"}, "abc,h|i"},
        {3, 9, true, {"abc   "}, "abc"},
        {3, 9, true, {"ab日c"}, "ab,日c"},
        {2, 9, true, {"ae\u0301b"}, "ae\u0301,b"},
        {0, -1, true, {"a日"}, "a|日"},  // Nothing fits.
        {3, 2, true, {}, ""},
    };
    for (const auto& [columns, rowsPerPage, wrap, lines, expected] : cases) {
        TPrintLayout layout(columns, rowsPerPage, wrap);
        for (int line = 0; line < std::ssize(lines); ++line)
            layout.AddLine(line, lines[line]);
        TStrings pages;
        for (int page = 0; page < layout.PageCount(); ++page) {
            TStrings rows;
            // A row holds a line's index and byte offsets, not text.
            for (const auto& [line, start, end] : layout.RowsOf(page))
                rows.push_back(lines[line].substr(start, end - start));
            pages.push_back(Join(rows, ","));
        }
        EXPECT_EQ(Join(pages, "|"), expected);
    }
}

}  // namespace
}  // namespace tavrin
