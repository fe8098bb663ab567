/*
 * Takes a page's caret and scroll place from the engine's view, puts one back, and keeps it in a
 * desktop section. Reading checks nothing; MoveViewTo is where stored values are brought into the
 * range of the present text.
 */
#include "tavrin/editor-core/views/PagePlace.h"

#include "base/IniFile.h"

namespace tavrin {
namespace {

/// The column where the caret may stand nearest the given one: the start of a character, and of a tab where the
/// caret does not stand inside tabs.
int CaretColNear(const TEditorBuffer& text, int line, int col) {
    const TSpot spot = text.Ruler(line).AtCol(col);
    // With a spot at column 7 that is 2 columns into a tab, the answer is 5, or 7 under
    // CursorInTabs.
    return text.Has(TEdMode::CursorInTabs) ? spot.Col : spot.Col - spot.IntoTab;
}

}  // namespace

TPagePlace PlaceOf(const TEkView& view) {
    return {.Cursor = view.Cursor, .TopLine = view.WinTopLine, .LeftCol = view.WinLeftCol};
}

void MoveViewTo(TEkView& view, const TPagePlace& place) {
    constexpr int maxBeyondLineEnd = 4096;
    const TEditorBuffer& text = *view.Editor;
    const int line = std::clamp(place.Cursor.LineNum, 1, text.LastLine());
    // Columns up to 4096 are kept even on a short line, so a caret beyond the line's end stays
    // there; a longer line raises the limit to its own end.
    const int lastCol = std::max(maxBeyondLineEnd, text.ToEdPos(text.Text().LineEnd(line)).Col);
    view.Cursor = {CaretColNear(text, line, std::clamp(place.Cursor.Col, 1, lastCol)), line};
    view.WinTopLine = view.LVecFirst = std::clamp(place.TopLine, 1, text.LastLine());
    view.WinLeftCol = std::clamp(place.LeftCol, 1, lastCol);
    view.MarkAllDirty();
}

void WritePagePlace(TCustomIniFile& desktop, std::string_view section, const TPagePlace& place) {
    desktop.WriteInteger(section, "CursorX", place.Cursor.Col);
    desktop.WriteInteger(section, "CursorY", place.Cursor.LineNum);
    desktop.WriteInteger(section, "TopLine", place.TopLine);
    desktop.WriteInteger(section, "LeftCol", place.LeftCol);
}

TPagePlace ReadPagePlace(const TCustomIniFile& desktop, std::string_view section) {
    return {.Cursor = {desktop.ReadInteger(section, "CursorX"), desktop.ReadInteger(section, "CursorY")},
            .TopLine = desktop.ReadInteger(section, "TopLine"),
            .LeftCol = desktop.ReadInteger(section, "LeftCol")};
}

}  // namespace tavrin
