/*
 * Assembles the lists of gallery items from the repositories, the wizards, the registered items
 * and the active project, and decides which can be chosen. Every list owns its items, while the
 * filtering functions hand out bare pointers into it. The two whole-gallery variants wrap
 * LoadGallery, changing a global setting for the duration of the call.
 */
#include "tavrin/repository/gallery/Gallery.h"

#include <set>

#include "base/Scope.h"
#include "controls/Filters.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/repository/gallery/NewItems.h"
#include "tavrin/repository/gallery/WizardItems.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

// Stored entries that yield no gallery item are skipped.
void LoadRepositoryItems(TGalleryItems& items) {
    GalleryManager->LoadRepositories();
    for (const auto& stored : GalleryManager->GetAllItems())
        if (auto item = stored->CreateGalleryItem())
            items.push_back(std::move(item));
}

}  // namespace

bool ShowAllGalleryItems = false;

TGalleryItems LoadGallery(TGallerySources sources) {
    TGalleryItems items;
    if (sources == TGallerySources::All)
        LoadRepositoryItems(items);
    LoadWizards(items);
    LoadNewItems(items, ShowAllGalleryItems);
    // The project comes after the other sources, because it may also take away items that they
    // added.
    if (const auto project = Supports<IGalleryItems>(MainProjectGroup().GetActiveProject()))
        project->AddItems(items);
    // Runs last, so that it covers the project's own items too.
    std::erase_if(items, [](const auto& item) { return !PersonalityExists(item->GetPersonality()); });
    return items;
}

TGalleryItems LoadWholeGallery(TGallerySources sources) {
    // Puts the earlier value back on return, also when loading throws.
    const TScopedValue showAll(ShowAllGalleryItems, true);
    return LoadGallery(sources);
}

TGalleryItems LoadWholeGalleryQuietly() {
    static std::set<std::string> reported;
    // Declared before the reporter is set, because the lambda refers to it and its value is what
    // SetErrorReporter returns.
    TErrorReporter usual;
    usual = SetErrorReporter([&](const std::exception& error) {
        if (reported.insert(error.what()).second && usual)
            usual(error);
    });
    TFinally restore([&] { SetErrorReporter(usual); });
    return LoadWholeGallery();
}

// The pointers are valid as long as the list that owns the items.
std::vector<TGalleryItem*> PointersTo(const TGalleryItems& items) {
    std::vector<TGalleryItem*> pointers;
    for (const auto& item : items)
        pointers.push_back(item.get());
    return pointers;
}

std::vector<TGalleryItem*> FilterWizards(const TGalleryItems& items, std::string_view filter) {
    auto matches = PointersTo(items);
    if (!filter.empty())
        std::erase_if(matches, [&](const TGalleryItem* item) { return !PatternMatch(item->Name, filter); });
    return matches;
}

bool IsItemVisible(const TGalleryItem& item) {
    return IsItemVisibleInternal(MainProjectGroup().GetActiveProject(), item);
}

bool IsItemVisibleInternal(const Ref<ICustomProject>& project, const TGalleryItem& item) {
    // A wizard is judged against the given project; other items answer for themselves, without
    // being told of it.
    if (const auto* expert = dynamic_cast<const TGalleryExpert*>(&item))
        return expert->IsVisibleFor(project);
    return PersonalityExists(item.GetPersonality()) && item.IsItemVisible();
}

void RunGalleryItem(TGalleryItem& item, TBrowseOption option) {
    item.DoSelect(option);
    // Read after the item has run, since the item may have made another project active.
    const auto project = MainProjectGroup().GetActiveProject();
    if (project && PersonalityServices()->IsRegistered(project->GetPersonality()))
        PersonalityServices()->SetCurrentPersonality(project->GetPersonality());
}

}  // namespace tavrin
