#pragma once

#include <string_view>

#include "tavrin/editor-core/kernel/EK.h"

inline namespace tessel {
class TCustomIniFile;
}

namespace tavrin {

class TEditView;

/// Where a page stands in its text: its caret, and the line and column at the top left of its window.
struct TPagePlace {
    TEdPos Cursor{1, 1};
    int TopLine = 1;
    int LeftCol = 1;
};

/// Where the engine's view of a page stands now.
TPagePlace PlaceOf(const TEkView& view);
/// Puts the page's caret and window there, as far as the text allows. A page that a control shows draws its caret and
/// tells its status bar at once, not at the next key.
void MovePage(TEditView& page, const TPagePlace& place);

/// The place as a desktop keeps it in a page's section.
void WritePagePlace(TCustomIniFile& desktop, std::string_view section, const TPagePlace& place);
TPagePlace ReadPagePlace(const TCustomIniFile& desktop, std::string_view section);

}  // namespace tavrin
