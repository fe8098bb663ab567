#pragma once

#include <functional>
#include <memory>
#include <utility>

/// The New Items dialog. It runs the item that the user picks.
namespace tavrin {

class TGalleryItem;
enum class TBrowseOption;
enum class TProjectCreateMode;

/// Offers only the items that pass the test; answers the one picked, which outlives the dialog, and how to run it, or
/// no item when the user picked none.
std::pair<std::shared_ptr<TGalleryItem>, TBrowseOption> BrowseNewDialog(
    std::function<bool(const TGalleryItem&)> offers);
/// File > New > Other: the item picked runs behind the closes of many that wait for the disk, as File > New's own
/// entries do.
void FileNewDialog(bool projectsOnly);
/// Runs an item chosen from File > New once no close of many waits for the disk, in the order chosen, at once when
/// none waits; the group is told how the project that the item makes relates to it as the item runs.
void RunAfterClosesThatWait(std::shared_ptr<TGalleryItem> item, TBrowseOption option, TProjectCreateMode mode);
/// What must come in before File > New > Other shows, however it was reached: handed the opening, the gate runs it
/// now or later, once what brings its items has loaded. One gate at a time; an empty one opens at once.
void SetNewItemsGate(std::function<void(std::function<void()> open)> gate);

}  // namespace tavrin
