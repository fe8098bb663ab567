#pragma once

#include <functional>

/// The New Items dialog. It runs the item that the user picks.
namespace tavrin {

class TGalleryItem;

/// Offers only the items that pass the test.
void BrowseNewDialog(std::function<bool(const TGalleryItem&)> offers);
void FileNewDialog(bool projectsOnly);
/// What must come in before File > New > Other shows, however it was reached: handed the opening, the gate runs it
/// now or later, once what brings its items has loaded. One gate at a time; an empty one opens at once.
void SetNewItemsGate(std::function<void(std::function<void()> open)> gate);

}  // namespace tavrin
