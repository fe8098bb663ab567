/*
 * Holds the user's changes to the New menu in memory until Store writes them to the settings.
 * Items move between the menu's entries and the available list, and shared ownership keeps them
 * alive on the way.
 */
#include "tavrin/repository/new-menu/NewMenuDraft.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"

namespace tavrin {

// TakeMenuEntries removes the listed items from the gallery before the body runs, so only the
// others become available.
TNewMenuDraft::TNewMenuDraft(TGalleryItems gallery) : FEntries(TakeMenuEntries(gallery)) {
    for (auto& item : gallery)
        if (!item->GetIDString().empty())
            FAvailable.push_back(std::move(item));
}

void TNewMenuDraft::Store() const {
    std::vector<TStoredMenuItem> stored;
    for (const auto& [item, caption] : FEntries)
        stored.push_back(item ? TStoredMenuItem{item->GetIDString(), caption == item->Name ? "" : caption}
                              : StoredSeparator(stored.size()));
    // This must come first: it erases the whole section, the default application included, which
    // the next line writes again.
    SetNewMenuItems(stored);
    SetDefaultApplicationItem(FDefaultApplication ? FDefaultApplication->GetIDString() : "");
}

std::vector<TGalleryItem*> TNewMenuDraft::AvailableItems() const {
    std::vector<TGalleryItem*> items;
    for (const auto& item : FAvailable)
        items.push_back(item.get());
    return items;
}

std::vector<TGalleryItem*> TNewMenuDraft::AllItems() const {
    auto items = AvailableItems();
    for (const auto& entry : FEntries)
        if (entry.Item)
            items.push_back(entry.Item.get());
    return items;
}

// Null matches no available item, so the entry stays empty and is a separator. The position may be
// at most the number of entries.
void TNewMenuDraft::Insert(const TGalleryItem* item, size_t position) {
    TNewMenuEntry entry;
    if (const auto found = std::ranges::find(FAvailable, item, [](const auto& held) { return held.get(); });
        found != FAvailable.end()) {
        entry = {*found, item->Name};
        FAvailable.erase(found);
    }
    FEntries.insert(FEntries.begin() + position, std::move(entry));
}

size_t TNewMenuDraft::Move(size_t index, size_t position) {
    // Erasing shifts later entries down by one. Moving B in A B C D from 1 to 3 gives target 2 and
    // A C B D, so B still lands before D.
    const size_t target = position > index ? position - 1 : position;
    TNewMenuEntry entry = FEntries.at(index);
    FEntries.erase(FEntries.begin() + index);
    FEntries.insert(FEntries.begin() + target, std::move(entry));
    return target;
}

void TNewMenuDraft::Remove(size_t index) {
    // A separator has no item and simply vanishes.
    if (const auto& item = FEntries.at(index).Item)
        FAvailable.push_back(item);
    FEntries.erase(FEntries.begin() + index);
}

void TNewMenuDraft::Rename(size_t index, std::string_view caption) {
    if (!TrimView(caption).empty())
        FEntries.at(index).Caption = Trim(caption);
}

void TNewMenuDraft::SetDefaultApplication(const TGalleryItem* item) {
    if (item && !item->GetProject())
        throw Exception(Format("\"%s\" is not a project.", item->Name));
    // A plain pointer is enough, as the item stays in one of the two lists.
    FDefaultApplication = item;
}

// The constructor does not do this. Storing a draft without it drops the default application from
// the settings.
void TNewMenuDraft::LoadDefaultApplication() {
    const auto items = AllItems();
    const auto found = std::ranges::find(items, GetDefaultApplicationItem(), &TGalleryItem::GetIDString);
    SetDefaultApplication(found == items.end() ? nullptr : *found);
}

}  // namespace tavrin
