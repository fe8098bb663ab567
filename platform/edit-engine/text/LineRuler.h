#pragma once

#include <string_view>

#include "edit-engine/Types.h"

namespace qvreditu {

/// One place in a line, counted in all three ways.
struct TSpot {
    int Index = 0;
    int Col = 1;
    int Cell = 1;
    /// How far it lies inside the tab at `Index`.
    int IntoTab = 0;
};

/// Converts between the indexes, columns and cells of one line. A place inside a character is that character's start.
class TLineRuler {
public:
    TLineRuler(std::string_view text, const TTabRack& tabs) : FText(text), FTabs(tabs) {}

    TSpot AtIndex(int index) const { return Find(&TSpot::Index, index); }
    TSpot AtCol(int col) const { return Find(&TSpot::Col, col); }
    TSpot AtCell(int cell) const { return Find(&TSpot::Cell, cell); }
    TSpot End() const { return AtIndex(static_cast<int>(FText.size())); }
    /// The place after the character that starts at this one, which lies inside the text.
    TSpot Next(TSpot spot) const;

private:
    TSpot Find(int TSpot::* measure, int target) const;

    std::string_view FText;
    const TTabRack& FTabs;
};

}  // namespace qvreditu
