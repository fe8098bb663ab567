#pragma once

#include <functional>

/// The New Items dialog. It runs the item that the user picks.
namespace tavrin {

class TGalleryItem;

/// Offers only the items that pass the test.
void BrowseNewDialog(std::function<bool(const TGalleryItem&)> offers);
void FileNewDialog(bool projectsOnly);

}  // namespace tavrin
