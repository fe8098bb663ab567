#pragma once

#include <functional>

#include "tavrin/repository/GalleryTypes.h"

/// The gallery items that the user put on the New menus, as the settings keep them.
namespace tavrin {

struct TStoredMenuItem {
    /// A gallery item's. One that names no item, and has no caption, stands for a separator.
    std::string IDString;
    /// Empty for the item's own name.
    std::string Caption;

    bool operator==(const TStoredMenuItem&) const = default;
};

TStoredMenuItem StoredSeparator(size_t position);

std::vector<TStoredMenuItem> GetNewMenuItems();
/// Also clears the default application.
void SetNewMenuItems(const std::vector<TStoredMenuItem>& items);

/// The identifier of the project item that runs at start-up, or nothing.
std::string GetDefaultApplicationItem();
void SetDefaultApplicationItem(std::string_view id);
void RunDefaultApplicationItem();

struct TNewMenuEntry {
    /// Null for a separator.
    std::shared_ptr<TGalleryItem> Item;
    std::string Caption;
};

/// The stored list, with the items that it names taken out of the gallery.
std::vector<TNewMenuEntry> TakeMenuEntries(TGalleryItems& gallery);

/// What a menu shows of the list. Entries of one caption are told apart by their personalities. The libraries are read
/// only if the list needs them.
std::vector<TNewMenuEntry> LoadMenuEntries(const std::function<bool(const TGalleryItem&)>& offers);

/// "Unit - Pascal", if the item's personality has a name to show.
std::string AddPersonalityName(std::string_view caption, const TGalleryItem& item);

}  // namespace tavrin
