/*
 * Checks a page control that can put off making its pages until they are first needed. The counted
 * pages write their caption and what happens to them into Heard, and the tests compare that log
 * after each step. A deferred page stands in the tree with its description until it is shown or
 * asked for through BuiltPage, and messages broadcast before then pass it by.
 */
#include <gmock/gmock.h>

#include <QCheckBox>

#include "controls/PropertySheets.h"
#include "tests/support/Gui.h"
#include "ui/Components.h"
#include "ui/Layout.h"

namespace {

using testing::ElementsAre;
using K = TControlKind;

constexpr TDescribedControl CountedControls[] = {{K::CheckBox, "Loud", "&Loud"}};
// The page template takes its description by reference, which needs an object with static storage,
// so these cannot become locals of a test.
constexpr TPageDescription FirstPage{"TFirstCountedPage", "First", "Tools", 11, CountedControls};
constexpr TPageDescription SecondPage{"TSecondCountedPage", "Second", "Tools", 12, CountedControls};

/// What the pages were told, each line the page's caption and the message.
TStrings Heard;

/// A described page that says when it is made and what it hears.
template <const TPageDescription& Description>
struct TCountedPage : TPropertySheet {
    TCountedPage() : TPropertySheet(Description) {
        Heard.push_back(Caption + " made");
        SetBody(Column{Named<QCheckBox>("Loud", "&Loud")});
        On<TLoadMessage>([this] { Heard.push_back(Caption + " load"); });
        On<TValidateMessage>([this] { Heard.push_back(Caption + " validate"); });
        On<TCloseMessage>([this](TCloseMessage& m) { Heard.push_back(Caption + (m.Accepted ? " ok" : " cancel")); });
    }
};

class DeferredPages : public testing::Test {
protected:
    DeferredPages() {
        NeedApplication();
        Heard.clear();
        RegisterPropertySheetClass<TCountedPage<FirstPage>>(FirstPage);
        RegisterPropertySheetClass<TCountedPage<SecondPage>>(SecondPage);
    }
    // Takes the class names out again, so that the next test can register them afresh.
    ~DeferredPages() override {
        UnregisterPropertySheetClass(FirstPage.ClassName);
        UnregisterPropertySheetClass(SecondPage.ClassName);
    }
};

TEST_F(DeferredPages, AreMadeWhenFirstActiveAndThenLoaded) {
    TPropertySheetControl pages;
    // Has to come before Add, which otherwise makes a page at once, as atOnce shows in the next
    // test.
    pages.SetBuildPagesWhenShown(true);
    pages.Add("TFirstCountedPage");
    TPropertySheet* second = pages.Add("TSecondCountedPage");
    ASSERT_TRUE(second);
    // The first is the active page as soon as it is added; the second stands in the tree with what it describes.
    EXPECT_THAT(Heard, ElementsAre("First made"));
    EXPECT_EQ(second->Path(), "Tools.Second");
    EXPECT_EQ(second->HelpContext, 12);
    EXPECT_EQ(second->SheetClassName(), "TSecondCountedPage");
    EXPECT_EQ(pages.Find("TSecondCountedPage"), second);

    // A page that was never shown changed nothing: only the made one validates and closes.
    pages.Broadcast(TLoadMessage());
    pages.Broadcast(TValidateMessage());
    EXPECT_THAT(Heard, ElementsAre("First made", "First load", "First validate"));
    EXPECT_FALSE(FindComponent<QCheckBox>(second, "Loud"));

    Heard.clear();
    // The load was broadcast before this page existed, so it gets its own right after it is made.
    // The earlier validation is not repeated for it.
    ASSERT_TRUE(pages.SetActivePage(second));
    EXPECT_THAT(Heard, ElementsAre("Second made", "Second load"));
    EXPECT_TRUE(FindComponent<QCheckBox>(second, "Loud"));
    EXPECT_EQ(ComponentName(&TPropertySheetControl::BuiltPage(*second)), "SecondCountedPage");
    EXPECT_EQ(TPropertySheetControl::BuiltPage(*second).SheetClassName(), "TSecondCountedPage");

    Heard.clear();
    pages.Broadcast(TCloseMessage(true));
    EXPECT_THAT(Heard, ElementsAre("First ok", "Second ok"));
}

TEST_F(DeferredPages, ANotLoadedDialogLoadsNothingAndPagesMadeAtOnceStayAsTheyWere) {
    TPropertySheetControl deferred;
    deferred.SetBuildPagesWhenShown(true);
    deferred.Add("TFirstCountedPage");
    TPropertySheet& second = *deferred.Add("TSecondCountedPage");
    Heard.clear();
    // No load was broadcast to this control, so building the page logs only that it was made. For
    // a page made at once, BuiltPage gives back the same page.
    TPropertySheetControl::BuiltPage(second);
    EXPECT_THAT(Heard, ElementsAre("Second made"));

    Heard.clear();
    TPropertySheetControl atOnce;
    TPropertySheet* made = atOnce.Add("TSecondCountedPage");
    EXPECT_THAT(Heard, ElementsAre("Second made"));
    EXPECT_EQ(&TPropertySheetControl::BuiltPage(*made), made);
    EXPECT_EQ(ComponentName(made), "SecondCountedPage");
    // A class name that is not registered gives null, whether pages are deferred or not.
    EXPECT_FALSE(atOnce.Add("TNotRegistered"));
    EXPECT_FALSE(deferred.Add("TNotRegistered"));
}

}  // namespace
