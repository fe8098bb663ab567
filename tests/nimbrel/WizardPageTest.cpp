#include <gmock/gmock.h>

#include "nimbrel/WizardMainForm.h"
#include "tests/support/Gui.h"

namespace nimbrel {
namespace {

using testing::ElementsAre;

/// A page that says what it is asked, and is valid or shown as it is told.
class TTestPage : public TfmWizardContent {
public:
    explicit TTestPage(std::string name, TStrings& log) : FName(std::move(name)), FLog(log) {}

    std::string MainInstruction() override { return FName; }
    bool ValidatePage() override { return Valid; }
    bool CanFinish() override { return Finishes; }

    bool Valid = true;
    bool Finishes = false;

protected:
    void FirstActivation() override { FLog.push_back("first " + FName); }

private:
    std::string FName;
    TStrings& FLog;
};

/// The application comes before the widgets of the fixture.
struct WithApplication {
    WithApplication() { NeedApplication(); }
};

class WizardPages : public testing::Test, private WithApplication {
protected:
    WizardPages() {
        Container.OnPageChange.Add([this] { Log.push_back("change to " + Container.ActivePage()->MainInstruction()); });
        for (const char* name : {"a", "b", "c", "d"})
            Container.AddPages(Pages.emplace_back(new TTestPage(name, Log)));
        Container.Initialise();
        Log.clear();
    }

    std::string Active() const { return Container.ActivePage()->MainInstruction(); }

    TStrings Log;
    TfmWizardPage Container;
    std::vector<TTestPage*> Pages;
};

TEST_F(WizardPages, AnInvalidPageKeepsTheWizardWhereItIs) {
    Pages[0]->Valid = false;
    Container.MoveNext();
    EXPECT_EQ(Active(), "a");
    EXPECT_EQ(Container.ActivePageIndex(), 0);
    EXPECT_THAT(Log, ElementsAre());
    // Going back does not ask.
    Pages[0]->Valid = true;
    Container.MoveNext();
    Pages[1]->Valid = false;
    Container.MoveBack();
    EXPECT_EQ(Active(), "a");
}

TEST_F(WizardPages, ARefusedMoveLeavesTheIndexSoThatTheNextMoveSkipsNoPage) {
    bool allow = false;
    Container.OnBeforePageChange.Add([&](TfmWizardContent*, TWizardPageDirection, bool& allowed) { allowed = allow; });
    Container.MoveNext();
    EXPECT_EQ(Container.ActivePageIndex(), 0);
    allow = true;
    Container.MoveNext();
    EXPECT_EQ(Active(), "b");
    EXPECT_EQ(Container.ActivePageIndex(), 1);
}

TEST_F(WizardPages, PassesOverHiddenPagesAndPagesThatCannotShowBothWays) {
    Container.HidePage(Pages[1]);
    Container.MoveNext();
    EXPECT_EQ(Active(), "c");
    Container.MoveBack();
    EXPECT_EQ(Active(), "a");
    Container.ShowPage(Pages[1]);
    Pages[2]->SetCanShowPage(false);
    Container.MoveNext();
    Container.MoveNext();
    EXPECT_EQ(Active(), "d");
    Container.MoveBack();
    EXPECT_EQ(Active(), "b");
}

TEST_F(WizardPages, SaysSoWhenNoPageIsLeftInTheDirectionOfTheMove) {
    Pages[3]->SetCanShowPage(false);
    Container.SetActivePageIndex(2);
    EXPECT_THROW(
        {
            Container.MoveNext();
        },
        Exception);
    EXPECT_EQ(Active(), "c");
    // Passing over a page that cannot show towards one that cannot either leaves the page that shows active.
    Container.MoveBack();
    Pages[2]->SetCanShowPage(false);
    EXPECT_THROW(Container.MoveNext(), Exception);
    EXPECT_EQ(Active(), "b");
    EXPECT_EQ(Container.ActivePageIndex(), 1);
    EXPECT_THROW(Container.SetActivePageIndex(4), Exception);
    EXPECT_THROW(Container.SetActivePageIndex(-1), Exception);
    TfmWizardPage empty;
    EXPECT_THROW(empty.SetActivePageIndex(0), Exception);
}

TEST_F(WizardPages, RunsTheFirstActivationOfAPageOnceAsItBecomesActiveAndNotLaterThanTheUserTypes) {
    // The first page is ready when the wizard is: its posted focus comes after what the user may already type.
    TStrings log;
    TfmWizardPage wizard;
    wizard.AddPages(new TTestPage("x", log));
    wizard.Initialise();
    EXPECT_THAT(log, ElementsAre("first x"));

    Container.MoveNext();
    EXPECT_THAT(Log, ElementsAre("change to b", "first b"));
    Container.MoveBack();
    Container.MoveNext();
    WaitUntil([] { return false; }, TMilliseconds(50));
    EXPECT_THAT(Log, ElementsAre("change to b", "first b", "change to a", "change to b"));
    EXPECT_THAT(log, ElementsAre("first x"));
}

TEST_F(WizardPages, RemovesAPageByIndexOnlyWhenThereIsOne) {
    Container.RemovePage(4);
    EXPECT_EQ(Container.PageCount(), 4);
    Container.RemovePage(Pages[3]);
    EXPECT_EQ(Container.PageCount(), 3);
    Container.MoveNext();
    EXPECT_EQ(Active(), "b");
}

/// The window's buttons follow the page.
class TTestWizard : public TfrmWizardMain {
public:
    TTestWizard() : TfrmWizardMain("Test") { LoadPages(); }

    TStrings Log;
    int Finished = 0;

protected:
    void LoadTemplatePages() override {
        auto* first = new TTestPage("one", Log);
        auto* last = new TTestPage("two", Log);
        last->Finishes = true;
        WizardPage().AddPages(first);
        WizardPage().AddPages(last);
        WizardPage().Initialise();
    }
    void ProcessFinishButton() override { ++Finished; }
};

TEST(WizardMainForm, NextBecomesTheFinishButtonOnAPageThatCanFinish) {
    NeedApplication();
    TTestWizard wizard;
    const auto* next = wizard.findChild<QPushButton*>("bNext");
    EXPECT_EQ(FromQt(next->text()), "&Next");
    wizard.bNextClick();
    EXPECT_EQ(FromQt(next->text()), "&Finish");
    wizard.bNextClick();
    EXPECT_EQ(wizard.Finished, 1);
    wizard.bBackClick();
    EXPECT_EQ(FromQt(next->text()), "&Next");
}

}  // namespace
}  // namespace nimbrel
