#pragma once

#include "base/Interfaces.h"
#include "tavrin/repository/GalleryTypes.h"

/// Everything that File > New can create. Each dialog and menu assembles a list of its own. Main thread only.
namespace tavrin {

struct ICustomProject;

/// Offered by a project that has items of its own, or takes some away, while it is the active one.
struct IGalleryItems : virtual IInterface {
    virtual void AddItems(TGalleryItems& items) = 0;
};

/// While it is set, items are listed even if they make no sense just now.
extern bool ShowAllGalleryItems;

/// BuiltIn leaves out the repository and the template libraries, and so reads no file.
enum class TGallerySources { All, BuiltIn };

/// The items of the libraries, the wizards and the registered items, for the personalities that are installed.
TGalleryItems LoadGallery(TGallerySources sources = TGallerySources::All);
/// The same with ShowAllGalleryItems set.
TGalleryItems LoadWholeGallery(TGallerySources sources = TGallerySources::All);
/// The whole gallery for a list that fills itself again without being asked, as a menu or the Tool Palette does:
/// it tells of a damaged library only the first time, whichever list reads it.
TGalleryItems LoadWholeGalleryQuietly();

std::vector<TGalleryItem*> PointersTo(const TGalleryItems& items);
/// Those whose name matches what the user typed.
std::vector<TGalleryItem*> FilterWizards(const TGalleryItems& items, std::string_view filter);

/// Whether it can be chosen: with the active project, and with a given one or none.
bool IsItemVisible(const TGalleryItem& item);
bool IsItemVisibleInternal(const Ref<ICustomProject>& project, const TGalleryItem& item);

/// Runs the item, and makes the personality of the project that is active then the current one.
void RunGalleryItem(TGalleryItem& item, TBrowseOption option);

}  // namespace tavrin
