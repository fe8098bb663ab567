/*
 * Checks how selection managers turn entries such as "TGauge [Gauges]" into columns, what the
 * built-in list of managed ancestors holds, and what browsing for a package gives under a foreign
 * personality. The first test feeds its own entries through a small subclass; the others use the
 * real managers.
 */
#include <gmock/gmock.h>

#include "pellam/packages/install/ExistingPackageWizard.h"
#include "plugin-api/Personalities.h"
#include "tavrin/services/IDEServices.h"

namespace pellam {
namespace {

using ::testing::ElementsAre;

class TListedClasses : public TBaseComponentSelectionManager {
public:
    explicit TListedClasses(TStrings entries) : FEntries(std::move(entries)) {}
    // The test does not call this itself. FEntries is set after the base constructor has run, so
    // the base has to ask for the classes later, by the time Count answers.
    void Initialize() override { FClasses = FEntries; }

private:
    TStrings FEntries;
};

TEST(SelectionManagers, AnEntryGivesItsClassAndTheUnitInItsBrackets) {
    // The name ends at the opening bracket and blanks around both parts are trimmed. A unit needs
    // a closing bracket after the opening one, so "TOdd [Odd" gives none and "TBad ]x[" keeps "]x"
    // in its name.
    TListedClasses manager({"TGauge [Gauges]", "TMeter", " TDial[ Dials ] ", "TOdd [Odd", "TBad ]x["});
    ASSERT_EQ(manager.Count(), 5);
    EXPECT_THAT(manager.GetItems(0), ElementsAre("TGauge", "Gauges"));
    EXPECT_THAT(manager.GetItems(1), ElementsAre("TMeter", ""));
    EXPECT_THAT(manager.GetItems(2), ElementsAre("TDial", "Dials"));
    EXPECT_THAT(manager.GetItems(3), ElementsAre("TOdd", ""));
    EXPECT_THAT(manager.GetItems(4), ElementsAre("TBad ]x", ""));
    EXPECT_THAT(manager.Columns(), ElementsAre("Component Name", "Unit Name"));
}

TEST(SelectionManagers, TheManagedAncestorsStartWithTheBasesAndFollowByName) {
    TDotNetTesselComponentSelectionManager manager;
    // Checked first because index 94, read below, is the last of 95.
    ASSERT_EQ(manager.Count(), 95);
    EXPECT_THAT(manager.GetItems(0), ElementsAre("TComponent", "Quorvel.Tessel.Classes"));
    EXPECT_THAT(manager.GetItems(1), ElementsAre("TControl", "Quorvel.Tessel.Controls"));
    EXPECT_THAT(manager.GetItems(2), ElementsAre("TWinControl", "Quorvel.Tessel.Controls"));
    EXPECT_THAT(manager.GetItems(3), ElementsAre("TCustomAction", "Quorvel.Tessel.ActnList"));
    EXPECT_THAT(manager.GetItems(94), ElementsAre("TCustomVirtualListAction", "Quorvel.Tessel.ListActns"));
}

TEST(SelectionManagers, BrowsingForAPackageUnderAnotherPersonalityOffersNothing) {
    // The services must run before a personality can be added and made current, and they are shut
    // down at the end because this test has no fixture to do it.
    tavrin::InitPersonalityServices();
    PersonalityServices()->AddPersonality("Other.Personality");
    PersonalityServices()->SetCurrentPersonality("Other.Personality");
    TWin32TesselPackageSelectionManager manager;
    EXPECT_TRUE(manager.OnAdd().empty());
    EXPECT_EQ(manager.AddCaption(), "B&rowse");
    tavrin::DonePersonalityServices();
}

}  // namespace
}  // namespace pellam
