#pragma once

#include <string>

#include "base/StringList.h"
#include "plugin-api/PaletteAPI.h"

inline namespace kiriv {
class TCategoryButtons;
struct TButtonCategory;
struct TButtonItem;
}  // namespace kiriv

namespace tavrin {

class TColorSaver;

/// Turns the items of a layout into a palette control's buttons. A category is made with the first of its buttons (or
/// on its own, for a group that the user made and left empty), coloured from the saver (a category met for the first
/// time takes the colour scheme's next set) and, when the loader was given a list of collapsed categories, collapsed
/// as the user left it. With auto-collapse only the category that the user opened last shows open.
class TPaletteLoader {
public:
    /// Nothing given is owned. Without a list of collapsed categories every category shows open.
    TPaletteLoader(TColorSaver& categoryColors, const TStringList* collapsedCats, TCategoryButtons& palette)
        : FCategoryColors(categoryColors), FCollapsedCats(collapsedCats), FPalette(palette) {}

    /// Adds the item's button at the item position of the category that shows the group; a group position other
    /// than -1 makes that category first, at that position.
    TButtonItem* ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item, int groupIndex,
                           int itemIndex);
    /// The category that shows the group; one made now goes to the group position (-1: last).
    TButtonCategory& CategoryOf(const Ref<IOTAPaletteGroup>& group, int groupIndex);
    /// Gives the category its stored colours, the scheme's next ones, or the palette options' own.
    void ColorCategory(TButtonCategory& category);

    bool AutoCollapse() const { return FAutoCollapse; }
    void SetAutoCollapse(bool on) { FAutoCollapse = on; }
    const std::string& LastUnCollapsedCategory() const { return FLastUnCollapsedCategory; }
    void SetLastUnCollapsedCategory(std::string caption) { FLastUnCollapsedCategory = std::move(caption); }

private:
    bool Collapsed(const std::string& caption) const;

    TColorSaver& FCategoryColors;
    const TStringList* FCollapsedCats;
    TCategoryButtons& FPalette;
    bool FAutoCollapse = false;
    /// The category that the user opened last; empty until one was opened.
    std::string FLastUnCollapsedCategory;
};

}  // namespace tavrin
