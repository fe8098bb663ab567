/*
 * Checks the gallery's items, its category manager and the tree that is built from both. The
 * fixture starts the services in the order in which they build on each other and fetches the
 * category manager once it exists. The tree tests fill a tree with the known categories, remove
 * the branches that lead to no item and list the remaining rows with their item counts. The last
 * test adds and removes an extension to see a deployment item come and go.
 */
#include <gmock/gmock.h>

#include "controls/VirtualTree.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Wizards.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/GalleryTypes.h"
#include "tavrin/repository/gallery/DeployDocTemplates.h"
#include "tavrin/repository/gallery/WizardItems.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

// Fails for Inherit and does nothing for other options, so one item can show both a failed
// selection and a successful one.
struct TItem : TGalleryItem {
    TTimeStamp GetFileDate() const override { return NoTime; }
    void Selected(TBrowseOption option) override {
        if (option == TBrowseOption::Inherit)
            throw Exception("Cannot inherit");
    }
};

// The number in the pattern is filled in by NewFileName; the first file asked for in the test
// below becomes Deploy1.
struct TDeployItem : TDeployDocTemplateItem {
    std::string GetFileNamePattern() const override { return "Deploy%d.x"; }
    Ref<ISourceCreator> GetSourceCreator() override {
        return New<TDeploySourceCreator>(NewFileName(), nullptr, false, "");
    }
};

/// Makes no document, and tells the name of the one it was asked for.
struct TDeployCreator : IDeployDocModuleCreator {
    TDocModule* CreateNewDeployDocModule(const Ref<ISourceCreator>& creator, TDocModule*) override {
        Asked.push_back(As<TDeploySourceCreator>(creator)->GetBaseName());
        return nullptr;
    }
    TStrings Asked;
};

struct Gallery : testing::Test {
    Gallery() {
        NeedApplication();
        InitAppIniFile();
        InitPersonalityServices();
        // The category manager is a service that this call makes available, so it is fetched
        // afterwards.
        InitGalleryCategories();
        Categories = Service<IOTAGalleryCategoryManager>();
    }
    ~Gallery() override {
        DoneGalleryTypes();
        DoneGalleryCategories();
        DonePersonalityServices();
    }

    Ref<IOTAGalleryCategoryManager> Categories;
};

TEST_F(Gallery, AnItemKeepsItsPersonalityCurrentUnlessItFails) {
    // First becomes the current personality by being added first. The item belongs to Second, so a
    // failed selection has to go back to First, while a successful one leaves Second current.
    for (const char* name : {"First", "Second"})
        PersonalityServices()->AddPersonality(name);
    TItem item;
    item.Personality = "Second";
    EXPECT_THROW(item.DoSelect(TBrowseOption::Inherit), Exception);
    EXPECT_EQ(PersonalityServices()->GetCurrentPersonality(), "First");
    item.DoSelect(TBrowseOption::Copy);
    EXPECT_EQ(PersonalityServices()->GetCurrentPersonality(), "Second");
}

TEST_F(Gallery, DisabledIconsAreLightGreyAndSharedByIdentifier) {
    // The greys fit a brightness raised by 60 and limited to 255: black gives 60, red with a
    // brightness of 76 gives 136, and white stays at 255. The last case has a red picture but the
    // identifier "a", so it gets the icon already made from the black one; it has to come after
    // the first case.
    const struct {
        std::string id;
        QColor color;
        int grey;
    } cases[] = {{"a", Qt::black, 60}, {"b", Qt::white, 255}, {"c", Qt::red, 136}, {"a", Qt::red, 60}};
    for (const auto& [id, color, grey] : cases) {
        QPixmap picture(32, 32);
        picture.fill(color);
        TItem item;
        item.IDString = id;
        item.Icon.Image = picture;
        EXPECT_EQ(item.GetDisabledIcon().pixmap(32).toImage().pixel(5, 5), qRgb(grey, grey, grey)) << id;
    }
}

TEST_F(Gallery, CategoriesAreUniqueAndGoWithTheirParent) {
    EXPECT_FALSE(Categories->FindCategory(sCategoryRoot));
    const auto top = Categories->AddCategory({}, "Top", "Top");
    const auto inner = Categories->AddCategory(top, "Inner", "Inner");
    // The identifier is taken, in another case, so the existing category comes back with its own
    // parent, and the new name and place are ignored.
    EXPECT_EQ(Categories->AddCategory({}, "INNER", "Other"), inner);
    EXPECT_EQ(inner->GetParent(), top);

    Categories->DeleteCategory(top);
    EXPECT_FALSE(Categories->FindCategory("Inner"));
    // The test still holds the category, but it has been cut loose from its parent. The parent is
    // gone from the gallery too, so nothing can be added under it any more.
    EXPECT_FALSE(inner->GetParent());
    EXPECT_FALSE(Categories->AddCategory(top, "Late", "Late"));
}

TEST_F(Gallery, TheTreeIsSortedAndKeepsOnlyWhatLeadsToAnItem) {
    const auto z = Categories->AddCategory({}, "z", "Zebra");
    Categories->AddCategory(z, "z.used", "Used");
    Categories->AddCategory(z, "z.empty", "Empty");
    Categories->AddCategory({}, "a", "apple");
    TItem exact, otherCase;
    // One item has its category's exact identifier, the other has "A" for "a". The unused check
    // ignores case and keeps the row, but FillFromCategory compares exactly, hence "apple0". Zebra
    // has no item of its own and stays because Used, below it, has one; Empty goes. Sorting
    // ignores case as well, or "Zebra" would come before "apple".
    exact.Category = "z.used";
    otherCase.Category = "A";
    const std::vector<TGalleryItem*> items = {&exact, &otherCase};

    TVirtualTree tree;
    GetCategories(tree);
    RemoveUnusedCategories(tree, items);
    TStrings rows;
    for (TVirtualNode* node = tree.First(); node; node = tree.Next(node, TWalk::Visible))
        rows.push_back(tree.OnGetText(*node, 0) + std::to_string(FillFromCategory(*node, items).size()));
    EXPECT_THAT(rows, testing::ElementsAre("apple0", "Zebra0", "Used1"));
}

/// A category that a plug-in makes itself, without adding it to the gallery.
struct TOwnCategory : IOTAGalleryCategory {
    TOwnCategory(std::string id, std::string name, Ref<IOTAGalleryCategory> parent = {})
        : Id(std::move(id)), Name(std::move(name)), Parent(std::move(parent)) {}
    std::string GetDisplayName() override { return Name; }
    std::string GetIDString() override { return Id; }
    Ref<IOTAGalleryCategory> GetParent() override { return Parent; }
    std::string Id, Name;
    Ref<IOTAGalleryCategory> Parent;
};

struct TOwnCategoryWizard : IOTARepositoryWizard80, IOTAFormWizard {
    std::string GetIDString() override { return "Test.Gauge"; }
    std::string GetName() override { return "Gauge Form"; }
    void Execute() override {}
    std::string GetAuthor() override { return ""; }
    std::string GetComment() override { return ""; }
    std::string GetPage() override { return "Gauges"; }
    std::string GetDesigner() override { return "sfm"; }
    Ref<IOTAGalleryCategory> GetGalleryCategory() override {
        // Makes new objects on each call, so the gallery has to recognise the category and its
        // parent by their identifiers and not by reference.
        return New<TOwnCategory>("Test.Gauges", "Gauges", New<TOwnCategory>("Test.Vendor", "Gauge Works"));
    }
    std::string GetPersonality() override { return "Sarvik.Personality"; }
};

TEST_F(Gallery, AWizardsOwnCategoryShowsWithItsParent) {
    // Again once the categories are known, as when the gallery opens a second time.
    for (int pass = 0; pass < 2; ++pass) {
        // The expert takes its category from the wizard, and the tree filled below must show that
        // category under its parent although the test added neither. The second pass must not give
        // a second row for either.
        TGalleryExpert expert(New<TOwnCategoryWizard>());
        EXPECT_EQ(expert.Category, "Test.Gauges");
        const std::vector<TGalleryItem*> items = {&expert};
        TVirtualTree tree;
        GetCategories(tree);
        RemoveUnusedCategories(tree, items);
        TStrings rows;
        for (TVirtualNode* node = tree.First(); node; node = tree.Next(node, TWalk::Visible))
            rows.push_back(tree.OnGetText(*node, 0) + std::to_string(FillFromCategory(*node, items).size()));
        EXPECT_THAT(rows, testing::ElementsAre("Gauge Works0", "Gauges1")) << "pass " << pass;
    }
}

TEST_F(Gallery, ADeploymentItemShowsAndMakesItsDocumentOnlyWhileAPackageOffersToMakeThem) {
    TDeployItem item;
    EXPECT_FALSE(item.IsItemVisible());
    // No extension offers to make documents yet, so selecting the item must pass without an error
    // and without a document.
    item.DoSelect(TBrowseOption::Copy);

    const auto creator = New<TDeployCreator>();
    TOTAExtensionSlot slot;
    slot.Add(creator);
    EXPECT_TRUE(item.IsItemVisible());
    item.DoSelect(TBrowseOption::Copy);
    // Asked once, so the selection made before the extension was there has not been caught up on.
    EXPECT_THAT(creator->Asked, testing::ElementsAre("Deploy1"));

    // Takes the offer back, and the item must disappear again without being told.
    slot.Remove();
    EXPECT_FALSE(item.IsItemVisible());
}

}  // namespace
}  // namespace tavrin
