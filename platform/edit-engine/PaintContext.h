#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "edit-engine/View.h"

namespace qvreditu {

enum class TMarkAttr : uint8_t { None, Block, Match, SpecialBlock };

/// A column beyond every line's end.
inline constexpr int EndlessCol = 1 << 30;

/// A run of columns that look alike. It starts after the run before it.
struct TAttrEntry {
    TMarkAttr MarkAttr = TMarkAttr::None;
    uint8_t SyntaxCode = 0;
    int ToCol = 0;

    bool operator==(const TAttrEntry&) const = default;
};

/// Carries one line at a time to whoever paints it. Keep one for a whole refresh: its buffers grow and are reused.
struct TPaintContext {
    // Set by EkBeginPaint; the client may change them afterwards.

    /// Not 0 when lines are coloured: the syntax id.
    uint8_t SyntaxHilight = 0;
    bool ShowMarkedBlock = false;
    TEdPos StartPos, AfterPos;
    bool ShowSpecialBlock = false;
    TEdPos SpecialStartPos, SpecialAfterPos;
    /// Without it, a tab's first column keeps the tab.
    bool TabsToSpaces = true;
    /// Buf stops a little beyond this cell, the window's last, so a line of any length is quick to paint.
    int LastCell = EndlessCol;
    /// Buf starts with the character at this cell: 1, the whole line, unless a painter sets the window's first.
    int FirstCell = 1;
    THighlights Highlights;

    // Set by the client.

    /// When not 0, these bytes stand for a tab's first column and for a space. Bytes that are not UTF-8 then become
    /// 0xFF, so that they cannot be mistaken for them.
    char TabChar = 0;
    char SpaceChar = 0;

    // Set by EkGetLineContents.

    /// The line as it shows, tabs expanded, less what lies before FirstCell: column n is Buf[n - 1 - SkippedCols].
    std::string Buf;
    /// What Buf leaves out of the line's start, which fills the first SkippedCells cells.
    int SkippedCols = 0;
    int SkippedCells = 0;
    /// Covers every column from the first in Buf on, counted from the line's start: the last run reaches EndlessCol.
    std::vector<TAttrEntry> AttrVec;
    /// The whole line as it is stored. Valid until the next edit.
    std::string_view Text;
    uint16_t LineFlags = 0;
    int FrozenNum = 0;
};

}  // namespace qvreditu
