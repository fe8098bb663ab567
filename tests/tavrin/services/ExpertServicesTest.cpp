/*
 * Exercises the ExpertServices object from registration through menus to loaded libraries. The
 * fixture starts the expert interface and diverts reported errors into a list, since refusals and
 * failed loads are reported there rather than thrown at the caller. Wizards and experts are
 * registered directly or by a sample library's entry point, then turned into menu items that
 * follow their wizard's state. Removal and unloading are checked from both ends: what the services
 * still count and what the menu still shows.
 */
#include <gmock/gmock.h>

#include "base/IniFile.h"
#include "base/Packages.h"
#include "tavrin/services/packages/ExptMain.h"
#include "tests/plugins/Trace.h"
#include "tests/support/Gui.h"
#include "ui/Menus.h"

namespace {

using namespace testing;
using tavrin::ExpertServices;

// State and FMenuText are open to change after the items are inserted, which lets a test check
// that a menu update reads them again. Runs counts the executions that got through.
class TMenuWizard : public IOTAMenuWizard {
public:
    TMenuWizard(std::string id, std::string menuText = "Run") : FId(std::move(id)), FMenuText(std::move(menuText)) {}
    std::string GetIDString() override { return FId; }
    // An empty ID also gives an empty name, which is what provokes the "unnamed Wizard" refusal.
    std::string GetName() override { return FId.empty() ? "" : "Wizard " + FId; }
    std::string GetMenuText() override { return FMenuText; }
    TWizardState GetState() override { return State; }
    void Execute() override { ++Runs; }

    TWizardState State = TWizardStateFlag::Enabled;
    std::string FId, FMenuText;
    int Runs = 0;
};

class TPlainWizard : public IOTAWizard {
public:
    std::string GetIDString() override { return "Plain"; }
    std::string GetName() override { return "Plain"; }
    void Execute() override {}
};

class TOldExpert : public TIExpert {
public:
    // The version can be set so that a test can present an expert built for another interface
    // version; the default is the one the services accept.
    TOldExpert(std::string id, int version = ExpertInterfaceVersion) : FId(std::move(id)), FVersion(version) {}
    int GetVersion() override { return FVersion; }
    std::string GetName() override { return FId; }
    TExpertStyle GetStyle() override { return TExpertStyle::Standard; }
    std::string GetIDString() override { return FId; }
    std::string GetMenuText() override { return "Old " + FId; }
    void Execute() override {}

    std::string FId;
    int FVersion;
};

struct ExpertServicesTest : Test {
    ExpertServicesTest() {
        NeedApplication();
        tavrin::InitExpertInterface();
        // The reporter captures this fixture, so it must not stay installed once the fixture is
        // gone. The previous one is kept for the destructor to put back.
        FPrevious = SetErrorReporter([this](const std::exception& error) { Errors.push_back(error.what()); });
    }
    ~ExpertServicesTest() override {
        // Comes before the reporter is restored, so that an error during shutdown still lands in
        // Errors, which is alive until this body ends.
        tavrin::DoneExpertInterface();
        SetErrorReporter(FPrevious);
    }

    static std::vector<std::string> Captions(const TMenu& menu) {
        std::vector<std::string> captions;
        for (const QAction* item : menu.actions())
            captions.push_back(item->text().toStdString());
        return captions;
    }

    std::vector<std::string> Errors;
    TErrorReporter FPrevious;
};

TEST_F(ExpertServicesTest, WizardsAreRefusedWithoutANameOrWithAnIDStringTakenInAnyCase) {
    EXPECT_TRUE(ExpertServices->RegisterWizard(New<TMenuWizard>("Acme.Tool")));
    EXPECT_FALSE(ExpertServices->RegisterWizard(New<TMenuWizard>("ACME.tool")));
    EXPECT_FALSE(ExpertServices->RegisterWizard(New<TMenuWizard>("")));
    // Experts are plain pointers. This one is still the test's after RemoveExpert, which takes it
    // off the list without deleting it, so the test deletes it at the end.
    auto* old = new TOldExpert("Acme.Old");
    EXPECT_TRUE(ExpertServices->RegisterExpert(old));
    // Wizards and old experts share one set of IDs: "acme.old" collides with the expert "Acme.Old"
    // although the two are of different kinds.
    EXPECT_FALSE(ExpertServices->RegisterWizard(New<TMenuWizard>("acme.old")));
    // May live on the stack because it is refused for its version and so never kept.
    TOldExpert stale("Acme.Stale", 2);
    EXPECT_FALSE(ExpertServices->RegisterExpert(&stale));
    EXPECT_THAT(Errors, ElementsAre("Cannot register Wizard, Wizard ACME.tool, twice", "Cannot register an unnamed Wizard",
                                    "Cannot register Wizard, Wizard acme.old, twice",
                                    "Wizard, Acme.Stale is version 2 while expecting version 3"));
    EXPECT_EQ(ExpertServices->GetExpertCount(), 1);
    ExpertServices->RemoveExpert(old);
    EXPECT_EQ(ExpertServices->GetExpertCount(), 0);
    delete old;
}

// Indices are handed out to callers, so removal must not shift the later ones: the slot is
// emptied, the count stays, and the second wizard is still found at its old index.
TEST_F(ExpertServicesTest, ARemovedWizardKeepsItsIndexEmptyAndLosesItsMenuItem) {
    const int first = ExpertServices->AddWizard(New<TMenuWizard>("A", "First"));
    const int second = ExpertServices->AddWizard(New<TMenuWizard>("B", "Second"));
    TMenu menu("Menu");
    ExpertServices->InsertIntoMenu(menu, TExpertStyle::Standard);
    const int count = ExpertServices->GetWizardCount();
    ExpertServices->RemoveWizard(first);
    EXPECT_EQ(ExpertServices->GetWizardCount(), count);
    EXPECT_FALSE(ExpertServices->GetWizard(first));
    EXPECT_TRUE(ExpertServices->GetWizard(second));
    EXPECT_THAT(Captions(menu), ElementsAre("Second"));
    // Removing an index whose slot is already empty must pass quietly.
    ExpertServices->RemoveWizard(first);
}

TEST_F(ExpertServicesTest, MenuItemsGoBelowTheGivenItemLastFirstAndFollowTheirState) {
    const auto a = New<TMenuWizard>("A.x", "Alpha");
    ExpertServices->AddWizard(a);
    // Offers no menu text, so it takes an index but gets no item below.
    ExpertServices->AddWizard(New<TPlainWizard>());
    ExpertServices->AddWizard(New<TMenuWizard>("B.y", "Beta"));
    TMenu menu("Help");
    menu.addAction("Top");
    QAction* anchor = menu.addAction("Anchor");
    menu.addAction("Bottom");

    // Each item goes directly below the anchor, which puts the last wizard on top: Beta, then
    // Alpha, both above "Bottom".
    ExpertServices->InsertIntoMenu(menu, TExpertStyle::Standard, anchor);
    EXPECT_THAT(Captions(menu), ElementsAre("Top", "Anchor", "Beta", "Alpha", "Bottom"));
    // The item is named after the wizard's ID with the dot replaced, "A.x" becoming "A_x".
    EXPECT_EQ(menu.actions()[3]->objectName(), "A_x");

    // State is a set of flags, and assigning Checked alone drops Enabled. The item must therefore
    // end up ticked and greyed at once.
    a->State = TWizardStateFlag::Checked;
    a->FMenuText = "Alpha 2";
    ExpertServices->UpdateMenuItems(menu);
    EXPECT_EQ(menu.actions()[3]->text(), "Alpha 2");
    EXPECT_FALSE(menu.actions()[3]->isEnabled());
    EXPECT_TRUE(menu.actions()[3]->isChecked());
    // The menu's own items have no wizard behind them, and the update must leave them as they
    // were.
    EXPECT_EQ(menu.actions()[4]->text(), "Bottom");

    // The old items have to go before the new ones are inserted; otherwise the menu would grow
    // from five items to seven.
    ExpertServices->RebuildMenu(menu, TExpertStyle::Standard, anchor);
    EXPECT_THAT(Captions(menu), ElementsAre("Top", "Anchor", "Beta", "Alpha 2", "Bottom"));
    // None of these wizards is shown for the Form style, so the count stays at five.
    ExpertServices->InsertIntoMenu(menu, TExpertStyle::Form, anchor);
    EXPECT_EQ(menu.actions().size(), 5);

    // Qt ignores a trigger on a disabled action, so Runs moves only after the state is Enabled
    // again and the menu has been updated.
    menu.actions()[3]->trigger();
    EXPECT_EQ(a->Runs, 0) << "disabled";
    a->State = TWizardStateFlag::Enabled;
    ExpertServices->UpdateMenuItems(menu);
    menu.actions()[3]->trigger();
    EXPECT_EQ(a->Runs, 1);
}

// Loading runs the library's entry point, and whatever that registers is credited to the library.
// This is what lets an expert or wizard be traced back to its library and lets unloading withdraw
// the lot.
TEST_F(ExpertServicesTest, ALibraryRegistersThroughItsEntryPointAndUnloadingUndoesIt) {
    TMenu menu("Help");
    tavrin::TExpertLib* lib = ExpertServices->LoadExpertLib(TestPackage("SampleExpert"));
    ASSERT_TRUE(lib);
    ASSERT_EQ(lib->GetWizardCount(), 1);
    ASSERT_EQ(lib->GetExpertCount(), 1);
    EXPECT_EQ(ExpertServices->ExpertLibFromExpert(lib->GetWizard(0)), lib);
    EXPECT_EQ(ExpertServices->ExpertLibFromExpert(lib->GetExpert(0)), lib);
    ExpertServices->InsertIntoMenu(menu, TExpertStyle::Standard);
    EXPECT_THAT(Captions(menu), ElementsAre("Sample Counter (0)", "Sample E&xpert"));

    // A library's wizard keeps its item until the library goes.
    ExpertServices->RemoveWizard(ExpertServices->GetWizardCount() - 1);
    EXPECT_EQ(menu.actions().size(), 2);
    // Unloading takes away the menu items as well as the registrations. An item left behind would
    // call into code that is no longer loaded.
    ExpertServices->UnloadExpertLib(lib);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(ExpertServices->GetExpertCount(), 0);
    EXPECT_FALSE(FindLoadedPackage(TestPackage("SampleExpert")));
    ExpertServices->UnloadExpertLib(lib);
}

// While the outer entry point runs, it loads a second library whose entry point registers too.
// When the inner load ends, the outer library must become the current one again, or its own expert
// would be credited to the inner.
TEST_F(ExpertServicesTest, AnEntryPointThatLoadsAnotherLibraryKeepsWhatItRegistersAfterwards) {
    TMenu menu("Help");
    tavrin::TExpertLib* outer = ExpertServices->LoadExpertLib(TestPackage("NestedExpert"));
    ASSERT_TRUE(outer);
    ASSERT_EQ(ExpertServices->LibList().size(), 2u);
    // Makes no assumption about which of the two libraries is listed first.
    tavrin::TExpertLib* inner = ExpertServices->LibList()[0].get() == outer ? ExpertServices->LibList()[1].get()
                                                                            : ExpertServices->LibList()[0].get();
    EXPECT_EQ(inner->GetExpertCount(), 1);
    ASSERT_EQ(outer->GetExpertCount(), 1);
    EXPECT_EQ(outer->GetExpert(0)->GetIDString(), "Lintera.NestedExpert");
    ExpertServices->InsertIntoMenu(menu, TExpertStyle::Standard);
    EXPECT_THAT(Captions(menu), Contains("Nested Expert"));

    // The outer library takes its own expert and item with it, and leaves the one it loaded.
    ExpertServices->UnloadExpertLib(outer);
    EXPECT_THAT(Captions(menu), Not(Contains("Nested Expert")));
    // The one expert left is the inner library's.
    EXPECT_EQ(ExpertServices->GetExpertCount(), 1);
    EXPECT_FALSE(FindLoadedPackage(TestPackage("NestedExpert")));
    EXPECT_TRUE(FindLoadedPackage(TestPackage("SampleExpert")));
}

TEST_F(ExpertServicesTest, FailedLibrariesAreShownAndLeaveNothingWhileTheOthersLoad) {
    const std::string sample = TestPackage("SampleExpert");
    TMemIniFile settings;
    // An empty path is skipped without a message, so no error for it appears in the list below.
    settings.WriteString("Experts", "Empty", "");
    settings.WriteString("Experts", "Missing", "/nowhere/None.qpl");
    settings.WriteString("Experts", "Unresolved", TestPackage("Unresolved"));
    // This package loads but does not offer what an expert library must, so it is reported as not
    // valid and released again.
    settings.WriteString("Experts", "NoEntry", TestPackage("Gamma"));
    settings.WriteString("Experts", "Sample", sample);
    // The same file listed under the other section counts as a second registration and is refused.
    settings.WriteString("Wizards", "Again", sample);
    ExpertServices->LoadExperts(settings);
    ExpertServices->LoadWizards(settings);

    // One that is there but does not load says why.
    EXPECT_THAT(Errors, ElementsAre("Could not find Wizard, '/nowhere/None.qpl'",
                                    AllOf(StartsWith("Could not find Wizard, '" + TestPackage("Unresolved") + "'\n"),
                                          HasSubstr("undefined symbol"), HasSubstr("FunctionThatNoLibraryOffers")),
                                    "Wizard, '" + TestPackage("Gamma") + "', is not a valid version",
                                    "Attempt to register Wizard, '" + sample + "', more than once"));
    EXPECT_FALSE(FindLoadedPackage(TestPackage("Gamma")));
    EXPECT_FALSE(FindLoadedPackage(TestPackage("Unresolved")));
    // The second listing released only its own load: the first copy is still in place.
    ASSERT_EQ(ExpertServices->LibList().size(), 1u);
    TLibraryModule* module = FindLoadedPackage(sample);
    ASSERT_TRUE(module);
    EXPECT_TRUE(module->IsLoaded());
    EXPECT_EQ(ExpertServices->LibList()[0]->GetWizardCount(), 1);
    // Shutting down unloads the libraries that are still in place. The interface is started again
    // afterwards because the fixture's destructor will shut it down once more.
    tavrin::DoneExpertInterface();
    EXPECT_FALSE(FindLoadedPackage(sample));
    tavrin::InitExpertInterface();
}

}  // namespace
