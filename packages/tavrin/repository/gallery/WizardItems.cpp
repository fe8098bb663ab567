/*
 * Wraps the wizards that plug-ins register as gallery items and finds a category for each.
 * LoadWizards makes one TGalleryExpert per identifier; its constructor copies the wizard's texts
 * and category, while running it and asking whether it is enabled go to the live wizard. Newer
 * wizard interfaces are optional, so each is queried and has a fallback.
 */
#include "tavrin/repository/gallery/WizardItems.h"

#include "plugin-api/Personalities.h"
#include "plugin-api/Projects.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/about/ProductArt.h"
#include "tavrin/services/packages/ExptMain.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

// The comparison is exact, and any personality not in the table, even an empty one, falls under
// "Sarvik Projects".
Ref<IOTAGalleryCategory> ProjectsCategory(std::string_view personality) {
    static constexpr struct {
        const char *Personality, *Id, *Name;
    } others[] = {
        {"Mardolin.Personality", "Quorvel.Halvery.New", "Halvery Projects"},
        {"CSharp.Personality", "Quorvel.CSharp.New", "C# Projects"},
        {"SarvikDotNet.Personality", "Quorvel.Sarvik.NET.New", "Sarvik for .NET Projects"},
    };
    for (const auto& other : others)
        if (personality == other.Personality)
            return GalleryCategoryManager->AddCategory({}, other.Id, other.Name);
    return GalleryCategoryManager->AddCategory({}, "Quorvel.Sarvik.New", "Sarvik Projects");
}

std::string PageCategory(std::string page, const std::string& personality) {
    if (page.empty())
        page = "Wizards";
    // The personality is part of the identifier, so the same page name gives separate categories.
    // An empty page with "CSharp.Personality" becomes "WizardCategory.Wizards.CSharp.Personality",
    // shown as "Wizards" under "C# Projects".
    const std::string id = Concat({"WizardCategory.", page, ".", personality});
    return GalleryCategoryManager->AddCategory(ProjectsCategory(personality), id, page)->GetIDString();
}

/// A plug-in may give its wizard a category, and parents above it, of its own making: the gallery lists them as it
/// lists those added to it.
Ref<IOTAGalleryCategory> Listed(const Ref<IOTAGalleryCategory>& category) {
    if (!category || !GalleryCategoryManager)
        return category;
    // Climbs until it meets a known category or runs out of parents, then adds on the way back. If
    // A is known and holds B, which holds C, then Listed(C) adds B under A first and C under B
    // next.
    if (auto known = GalleryCategoryManager->FindCategory(category->GetIDString()))
        return known;
    return GalleryCategoryManager->AddCategory(Listed(category->GetParent()), category->GetIDString(),
                                               category->GetDisplayName());
}

}  // namespace

TGalleryExpert::TGalleryExpert(Ref<IOTARepositoryWizard> wizard) : FWizard(std::move(wizard)) {
    IDString = FWizard->GetIDString();
    Name = FWizard->GetName();
    Description = FWizard->GetComment();
    Author = FWizard->GetAuthor();
    SetProject(Supports<IOTAProjectWizard>(FWizard) != nullptr);
    const QIcon* glyph = FWizard->GetGlyph();
    // The glyph is optional; the product's icon stands in for it.
    Icon.Image = glyph ? *glyph : ThemeIcon(ProductIconName);

    const auto withDesigner = Supports<IOTARepositoryWizard60>(FWizard);
    Designer = withDesigner ? withDesigner->GetDesigner() : "sfm";
    // Without this interface Personality and Category are not set here, and LoadWizards looks at
    // both afterwards.
    if (const auto withCategory = Supports<IOTARepositoryWizard80>(FWizard)) {
        Personality = withCategory->GetPersonality();
        if (const auto category = Listed(withCategory->GetGalleryCategory()))
            Category = category->GetIDString();
    }
}

void TGalleryExpert::Assign(const TGalleryItem& source) {
    if (const auto* expert = dynamic_cast<const TGalleryExpert*>(&source))
        FWizard = expert->FWizard;
    TGalleryItem::Assign(source);
}

bool TGalleryExpert::IsVisibleFor(const Ref<ICustomProject>& project) const {
    // A project wizard does not need an active project: it decides for itself if it can, else its
    // personality must be the default or an installed one.
    if (GetProject()) {
        if (const auto wizard = Supports<IOTAProjectWizard100>(FWizard))
            return wizard->IsVisible(Supports<IOTAProject>(project));
        return SameText(Personality, sDefaultPersonality) || PersonalityExists(Personality);
    }
    // A form wizard is refused for a project of another personality before it is even asked.
    if (project && !SameText(Personality, project->GetPersonality()))
        return false;
    const auto wizard = Supports<IOTAFormWizard100>(FWizard);
    // A wizard that can decide is asked even when no project is active; the others need one.
    return wizard ? wizard->IsVisible(Supports<IOTAProject>(project)) : project != nullptr;
}

void LoadWizards(TGalleryItems& items) {
    if (!ExpertServices)
        return;
    TTextSet listed;
    for (const auto& registered : ExpertServices->WizardList()) {
        // The form interface is tried first, so a wizard that offers both kinds still gets one
        // item.
        Ref<IOTARepositoryWizard> wizard = Supports<IOTAFormWizard>(registered);
        if (!wizard)
            wizard = Supports<IOTAProjectWizard>(registered);
        // The first wizard registered with an identifier wins, and later ones with the same
        // identifier are skipped.
        if (!wizard || !listed.insert(wizard->GetIDString()).second)
            continue;
        auto item = std::make_unique<TGalleryExpert>(wizard);
        // No page category is made for a personality that is not installed, as that would leave an
        // empty branch in the gallery.
        if (item->Category.empty() && PersonalityExists(item->Personality))
            item->Category = PageCategory(wizard->GetPage(), item->Personality);
        items.push_back(std::move(item));
    }
}

}  // namespace tavrin
