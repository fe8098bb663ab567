#pragma once

#include "tavrin/repository/new-menu/NewMenuList.h"

namespace tavrin {

/// The New menu while the user arranges it. Each gallery item is either on it or available, never both.
class TNewMenuDraft {
public:
    /// Starts from the settings.
    explicit TNewMenuDraft(TGalleryItems gallery);
    void Store() const;

    const std::vector<TNewMenuEntry>& Entries() const { return FEntries; }
    std::vector<TGalleryItem*> AvailableItems() const;
    std::vector<TGalleryItem*> AllItems() const;

    /// Takes an available item, or null for a separator.
    void Insert(const TGalleryItem* item, size_t position);
    /// Puts the entry before the one that is at `position` now. Answers where it ends up.
    size_t Move(size_t index, size_t position);
    void Remove(size_t index);
    /// An empty caption changes nothing.
    void Rename(size_t index, std::string_view caption);

    /// Null for none.
    const TGalleryItem* DefaultApplication() const { return FDefaultApplication; }
    /// Throws unless it creates a project.
    void SetDefaultApplication(const TGalleryItem* item);
    /// Takes the one that the settings name.
    void LoadDefaultApplication();

private:
    std::vector<TNewMenuEntry> FEntries;
    std::vector<std::shared_ptr<TGalleryItem>> FAvailable;
    const TGalleryItem* FDefaultApplication = nullptr;
};

}  // namespace tavrin
