#include "base/Format.h"
#include "base/Scope.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/repository/gallery/NewItems.h"
#include "tavrin/repository/new-menu/NewMenuDraft.h"
#include "tavrin/repository/new-menu/ProjNewMenu.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tavrin/services/packages/ExptMain.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/project-manager/Projects.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using enum TGalleryItemOperation;

/// Notes where it was run, and fails.
struct TProbe : TNewTemplate {
    static inline std::string Place;

    void Selected(TBrowseOption) override {
        const auto project = As<ICustomProjectGroupProject>(MainProjectGroup().GetActiveProject());
        Place = ExtractFileStem(project->GetProjectFileName()) + ":" + project->GetFolderPath();
        throw EAbort();
    }
};

struct THidden : TNewTemplate {
    bool IsItemVisible() const override { return false; }
};

template <class... TKinds>
struct TWizard : IOTARepositoryWizard80, TKinds... {
    TWizard(std::string id, std::string page = {}, std::string personality = {})
        : Id(std::move(id)), Page(std::move(page)), Personality(std::move(personality)) {}

    std::string GetIDString() override { return Id; }
    std::string GetName() override { return Id; }
    void Execute() override {}
    std::string GetAuthor() override { return {}; }
    std::string GetComment() override { return {}; }
    std::string GetPage() override { return Page; }
    std::string GetDesigner() override { return {}; }
    Ref<IOTAGalleryCategory> GetGalleryCategory() override { return {}; }
    std::string GetPersonality() override { return Personality; }

    std::string Id, Page, Personality;
};

struct NewMenu : TProjectManagerTest {
    NewMenu() {
        NeedApplication();
        InitGalleryCategories();
        InitRepositoryManager();
        const auto category = GalleryCategoryManager->AddCategory({}, "Test", "Test");
        RegisterNewHandler(category, "Stale", "", "unit", ItemClass<THidden>);
        RegisterNewHandler(category, "Unit", "", "unit", ItemClass<TProbe>, AddsToProject);
        RegisterNewHandler(category, "Page", "", "page", ItemClass<TProbe>, AddsToFolder);
        RegisterNewHandler(category, "Form", "", "form", ItemClass<THidden>, AddsToProject);
        RegisterNewHandler(category, "App", "", "app", ItemClass<TProbe>, {CreatesProject, AddsToProject});
        SetNewMenuItems({{"app"}, {"UNIT"}, StoredSeparator(2), {"form"}, {"gone", "Gone"}, {"page", "&Use"}});
    }
    ~NewMenu() override {
        DoneRepositoryManager();
        DoneGalleryCategories();
    }

    static std::string Captions(TMenu& menu) {
        menu.Update();
        TStrings captions;
        for (const QAction* item : menu.actions())
            captions.push_back(item->isSeparator() ? "-" : FromQt(item->text()));
        return Join(captions, " ");
    }
};

TEST_F(NewMenu, ANodeOffersWhatItCanTakeAndRunsItInItsOwnProject) {
    auto& first = Project("first");
    auto& second = Project("second");
    MainProjectGroup().ActivateProject(&second);

    TMenu ofProject("OfProject"), ofFolder("OfFolder");
    AddNewMenuItems(As<IProjectContainer>(Node(first)), ofProject);
    AddNewMenuItems(As<IProjectContainer>(Node(first)), ofFolder, {.FolderPath = "docs/"}, [] {});
    ofProject.Update();
    // An item's own name gets a letter that the user's caption has not taken.
    EXPECT_EQ(Captions(ofProject), "U&nit - &Use - Other... - - Customize...");
    EXPECT_EQ(Captions(ofFolder), "- &Use - Other... - Folder - Customize...");

    FindMenuItem(&ofFolder, "page")->trigger();
    EXPECT_EQ(TProbe::Place, "first:docs/");
    EXPECT_EQ(MainProjectGroup().GetActiveProjectObject(), &second);
    EXPECT_EQ(Node(first)->GetProjectGroupProject()->GetFolderPath(), "");
}

TEST_F(NewMenu, TheRepositoryIsReadOnlyForAnItemThatIsNowhereElse) {
    SetNewMenuItems({{"unit"}, StoredSeparator(1)});
    LoadMenuEntries(IsItemVisible);
    EXPECT_FALSE(ObjectRepository->GetLoaded());
    SetNewMenuItems({{"stored"}});
    LoadMenuEntries(IsItemVisible);
    EXPECT_TRUE(ObjectRepository->GetLoaded());
}

TEST_F(NewMenu, ADraftStoresItsOrderCaptionsAndDefaultApplication) {
    TNewMenuDraft draft(LoadWholeGallery());
    const TGalleryItem* unit = draft.Entries()[1].Item.get();
    EXPECT_THROW(draft.SetDefaultApplication(unit), Exception);
    draft.SetDefaultApplication(draft.Entries()[0].Item.get());
    draft.Rename(4, "Page");
    draft.Rename(3, "Window");
    draft.Remove(1);
    EXPECT_EQ(draft.Move(0, 4), 3u);
    draft.Insert(unit, 0);
    EXPECT_THAT(draft.AvailableItems(), IsEmpty());
    draft.Store();

    const std::vector<TStoredMenuItem> expected{
        {"unit"}, {"Seperator.IDString1"}, {"form", "Window"}, {"page"}, {"app"}};
    EXPECT_EQ(GetNewMenuItems(), expected);
    EXPECT_EQ(GetDefaultApplicationItem(), "app");
}

TEST_F(NewMenu, WizardsAreListedOnceUnderTheirPages) {
    InitExpertInterface();
    const TFinally done(DoneExpertInterface);
    // Straight into the list, as the services would refuse the second of one ID.
    TNotifierList<IOTAWizard>& wizards = ExpertServices->WizardList();
    wizards.Add(New<TWizard<IOTAProjectWizard>>("w.project", "Web"));
    wizards.Add(New<TWizard<IOTAProjectWizard>>("W.PROJECT"));
    wizards.Add(New<TWizard<IOTAFormWizard>>("w.form"));
    wizards.Add(New<TWizard<IOTAProjectWizard>>("w.foreign", "", "Absent.Personality"));
    wizards.Add(New<TWizard<>>("w.neither"));

    TStrings listed;
    const TGalleryItems gallery = LoadGallery();
    for (const TGalleryItem* item : FilterWizards(gallery, "w."))
        listed.push_back(Format("%s %s %d", item->Name, item->Category, IsItemVisible(*item) ? 1 : 0));
    EXPECT_THAT(listed, ElementsAre("w.project WizardCategory.Web. 1", "w.form WizardCategory.Wizards. 0"));
    EXPECT_EQ(GalleryCategoryManager->FindCategory("WizardCategory.Web.")->GetParent()->GetIDString(),
              "Quorvel.Sarvik.New");
}

}  // namespace
}  // namespace tavrin
