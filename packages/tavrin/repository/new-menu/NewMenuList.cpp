/*
 * Reads and writes the New menu's list in the application's settings and matches it with the
 * gallery. One section holds both the list, with item ids as keys and captions as values, and the
 * default application. TakeMenuEntries turns stored ids into entries that own their items, and
 * LoadMenuEntries then filters them and tells equal captions apart for display.
 */
#include "tavrin/repository/new-menu/NewMenuList.h"

#include "plugin-api/Personalities.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/PersonalityTraits.h"

namespace tavrin {
namespace {

constexpr char Section[] = "New Menu Items";
constexpr char SeparatorPrefix[] = "Seperator.IDString";

TGalleryItems::iterator FindItem(TGalleryItems& gallery, std::string_view id) {
    return std::ranges::find_if(gallery, [&](const auto& item) { return SameText(item->GetIDString(), id); });
}

/// Reads the libraries only for an item that is nowhere else. A menu opens whenever the mouse passes over it, so it
/// reads them quietly.
TGalleryItems LoadGalleryWith(const TStrings& ids) {
    // The built-in items are tried first. One id that is neither there nor a separator's makes the
    // whole gallery load instead.
    TGalleryItems gallery = LoadWholeGallery(TGallerySources::BuiltIn);
    for (const auto& id : ids)
        if (!id.empty() && !StartsText(id, SeparatorPrefix) && FindItem(gallery, id) == gallery.end())
            return LoadWholeGalleryQuietly();
    return gallery;
}

}  // namespace

// The position keeps the keys apart, since ids are keys of one section: separators at 1 and 3
// become "Seperator.IDString1" and "Seperator.IDString3".
TStoredMenuItem StoredSeparator(size_t position) {
    return {SeparatorPrefix + std::to_string(position)};
}

std::vector<TStoredMenuItem> GetNewMenuItems() {
    std::vector<TStoredMenuItem> items;
    for (const auto& [id, caption] : AppIniFile().ReadSectionValues(Section))
        if (!id.empty())
            items.push_back({id, caption});
    return items;
}

void SetNewMenuItems(const std::vector<TStoredMenuItem>& items) {
    // Without this, items taken off the menu would stay in the settings.
    AppIniFile().EraseSection(Section);
    for (const auto& [id, caption] : items)
        AppIniFile().WriteString(Section, id, caption);
}

std::string GetDefaultApplicationItem() {
    return AppIniFile().ReadString(Section, "");
}

void SetDefaultApplicationItem(std::string_view id) {
    AppIniFile().WriteString(Section, "", id);
}

void RunDefaultApplicationItem() {
    const std::string id = GetDefaultApplicationItem();
    if (id.empty())
        return;
    TGalleryItems gallery = LoadGalleryWith({id});
    // The stored id may name an item that is gone or makes no project; then nothing runs.
    if (const auto item = FindItem(gallery, id); item != gallery.end() && (*item)->GetProject())
        RunGalleryItem(**item, TBrowseOption::Internal);
}

std::vector<TNewMenuEntry> TakeMenuEntries(TGalleryItems& gallery) {
    std::vector<TNewMenuEntry> entries;
    for (const auto& [id, caption] : GetNewMenuItems()) {
        if (const auto found = FindItem(gallery, id); found != gallery.end()) {
            // The item is moved out before its emptied slot is erased, so the gallery keeps only
            // items that are not on the list.
            std::shared_ptr<TGalleryItem> item = std::move(*found);
            gallery.erase(found);
            entries.push_back({item, caption.empty() ? item->Name : caption});
        } else if (caption.empty()) {
            // An id without an item or a caption is a separator; one that has a caption but no
            // item is dropped.
            entries.emplace_back();
        }
    }
    return entries;
}

std::vector<TNewMenuEntry> LoadMenuEntries(const std::function<bool(const TGalleryItem&)>& offers) {
    TGalleryItems gallery = LoadGalleryWith(AppIniFile().ReadSection(Section));
    auto entries = TakeMenuEntries(gallery);
    // Filtering comes before counting, so a hidden item does not lengthen the caption of a shown
    // one. Separators stay.
    std::erase_if(entries, [&](const auto& entry) { return entry.Item && !offers(*entry.Item); });

    TTextMap<int> uses;
    for (const auto& entry : entries)
        ++uses[entry.Caption];
    // The counts are of the captions before any change, so both of two "Unit" entries get their
    // personality's name, not just the first.
    for (auto& [item, caption] : entries)
        if (item && uses[caption] > 1)
            caption = AddPersonalityName(caption, *item);
    return entries;
}

std::string AddPersonalityName(std::string_view caption, const TGalleryItem& item) {
    const auto trait = PersonalityServices()->FindTrait<IActivePersonalityIconTrait>(item.GetPersonality());
    return trait ? Concat({caption, " - ", trait->GetDisplayName()}) : std::string(caption);
}

}  // namespace tavrin
