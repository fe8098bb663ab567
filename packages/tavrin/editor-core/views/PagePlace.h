#pragma once

#include <string_view>

#include "tavrin/editor-core/kernel/EK.h"

inline namespace tessel {
class TCustomIniFile;
}

namespace tavrin {

/// Where a page stands in its text: its caret, and the line and column at the top left of its window.
struct TPagePlace {
    TEdPos Cursor{1, 1};
    int TopLine = 1;
    int LeftCol = 1;
};

/// Where the engine's view of a page stands now.
TPagePlace PlaceOf(const TEkView& view);
/// Puts the engine's view there, as far as the text allows, to be drawn afresh.
void MoveViewTo(TEkView& view, const TPagePlace& place);

/// The place as a desktop keeps it in a page's section.
void WritePagePlace(TCustomIniFile& desktop, std::string_view section, const TPagePlace& place);
TPagePlace ReadPagePlace(const TCustomIniFile& desktop, std::string_view section);

}  // namespace tavrin
