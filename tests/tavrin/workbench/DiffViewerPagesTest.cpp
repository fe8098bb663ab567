/*
 * Drives the options page for external difference viewers through its real widgets and checks the
 * outcome in the page's list, the shared difference manager and the ini file. Dialogs are answered
 * by handlers queued before the click that opens them. Edits reach the manager straight away, and
 * the stored settings are checked once a close message carrying true has been dispatched. A close
 * message carrying false must undo the edits in the manager.
 */
#include "tavrin/workbench/differences/DiffViewerPages.h"

#include <gmock/gmock.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "controls/PropertySheets.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/differences/DiffViewers.h"
#include "tests/support/Gui.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;

// A base class, because bases are constructed before members: the application has to exist before
// Pages is made, and the body of the fixture's constructor would run too late for that.
struct TApplicationFirst {
    TApplicationFirst() { NeedApplication(); }
};

struct DiffViewerPages : testing::Test, TApplicationFirst {
    DiffViewerPages() {
        InitAppIniFile();
        InitIDEServices();
        // Erased before the viewers are set up, so that no program stored by an earlier test is
        // there to be found.
        AppIniFile().EraseSection("DifferenceViewer");
        InitDiffViewers();
        InitDiffViewerPages();
    }
    ~DiffViewerPages() override {
        DoneDiffViewerPages();
        DoneDiffViewers();
        DonePersonalityServices();
    }

    TPropertySheet& Page() { return *Pages.Add("TDifferenceViewerPage"); }
    static TDifferenceManager& Differences() { return Service<IDifferenceViewers>()->Differences(); }
    // Searches the whole of Pages. Once a second page has been added, look in that page itself to
    // be sure whose widget is found.
    template <class T>
    T& Get(const char* name) {
        return *Pages.findChild<T*>(name);
    }
    // Call this before the click that opens the dialog. The strings are captured by value because
    // the handler runs after this function has returned.
    static void Answer(std::string title, std::string program) {
        OnNextDialog([=](QWidget& dialog) {
            auto* ok = dialog.findChild<QPushButton*>("OKButton");
            EXPECT_FALSE(ok->isEnabled() && title.empty());
            dialog.findChild<QLineEdit*>("TitleEdit")->setText(ToQt(title));
            dialog.findChild<QLineEdit*>("ProgramEdit")->setText(ToQt(program));
            dialog.findChild<QLineEdit*>("ParametersEdit")->setText("$(LeftFileName) $(RightFileName)");
            ClickButton(dialog, "OKButton");
        });
    }

    TPropertySheetControl Pages;
};

TEST_F(DiffViewerPages, AddsEditsAndDeletesProgramsAndStoresThemOnlyOnOk) {
    TPropertySheet& page = Page();
    EXPECT_FALSE(Get<TRadioGroup>("PreferredGroup").isEnabled());
    Answer("Meld", "meld");
    ClickButton(page, "AddViewerButton");
    Answer("Kdiff", "kdiff3");
    ClickButton(page, "AddViewerButton");
    auto& list = Get<QListWidget>("ExternalList");
    ASSERT_EQ(list.count(), 2);
    EXPECT_TRUE(list.item(1)->font().bold());  // sorted: Kdiff, then Meld, the first added and so the default
    EXPECT_FALSE(list.item(0)->font().bold());

    // Renaming keeps the list and the stored names in step.
    list.setCurrentRow(1);
    // Row 1 is Meld, the default program, so this also checks that the default follows the rename:
    // "Meld 3" is what gets stored as DefaultExternalDiffViewer below.
    Answer("Meld 3", "meld");
    ClickButton(page, "EditViewerButton");
    TStrings names;
    Differences().GetExternalList(names);
    EXPECT_THAT(names, testing::UnorderedElementsAre("Kdiff", "Meld 3"));

    Get<TRadioGroup>("PreferredGroup").SetItemIndex(1);
    TCloseMessage accepted(true);
    page.Dispatch(accepted);
    EXPECT_EQ(AppIniFile().ReadString("DifferenceViewer\\ExternalViewers\\Meld 3", "Program"), "meld");
    EXPECT_EQ(AppIniFile().ReadString("DifferenceViewer", "DefaultExternalDiffViewer"), "Meld 3");
    // The fallback is true, so false can only come from a value the page stored.
    EXPECT_FALSE(AppIniFile().ReadBool("DifferenceViewer", "PreferredViewer", true));

    // Cancel puts the programs back as they were when the page opened.
    TPropertySheet& again = *Pages.Add("TDifferenceViewerPage");
    auto& shown = *again.findChild<QListWidget*>("ExternalList");
    shown.setCurrentRow(0);
    ClickButton(again, "DeleteViewerButton");
    // The deletion shows in the manager before the page closes, which leaves cancelling something
    // to undo: 2 programs, then 1, then 2 again.
    EXPECT_EQ(Differences().GetExternalCount(), 1);
    TCloseMessage cancelled(false);
    again.Dispatch(cancelled);
    EXPECT_EQ(Differences().GetExternalCount(), 2);
}

TEST_F(DiffViewerPages, ATitleTakenByAnotherProgramOrHoldingABackslashIsRefusedAndLosesNothing) {
    TPropertySheet& page = Page();
    Answer("Meld", "meld");
    ClickButton(page, "AddViewerButton");
    Answer("Kdiff", "kdiff3");
    ClickButton(page, "AddViewerButton");
    auto& list = Get<QListWidget>("ExternalList");

    // Titles are compared without regard to case, so both "MELD" and "meld" clash with Meld. A
    // title also becomes the last part of an ini section path, where a backslash separates levels.
    const struct {
        std::string title;
        bool editing;
        std::string message;
    } cases[] = {{"MELD", false, "A viewer called MELD already exists"},
                 {"meld", true, "A viewer called meld already exists"},  // Kdiff renamed onto Meld
                 {"Diff\\tool", false, "A title cannot contain \"\\\""}};
    for (const auto& [title, editing, message] : cases) {
        std::string shown;
        Answer(title, "other");
        AnswerNextMessage("OKButton", &shown);
        list.setCurrentRow(0);
        ClickButton(page, editing ? "EditViewerButton" : "AddViewerButton");
        EXPECT_EQ(shown, message);
        EXPECT_EQ(list.count(), 2) << title;
        TExternalItem* meld = nullptr;
        ASSERT_TRUE(Differences().GetExternalByName("Meld", meld));
        // The refused dialog gave "other" as its program, so finding "meld" here shows that the
        // existing entry was not overwritten.
        EXPECT_EQ(meld->ProgramName, "meld") << title;
        EXPECT_EQ(Differences().GetExternalCount(), 2) << title;
    }

    // A program may keep its own title in another case.
    list.setCurrentRow(1);
    // Row 1 is Meld itself, so the search for a clashing title has to pass over the program being
    // edited.
    Answer("MELD", "meld");
    ClickButton(page, "EditViewerButton");
    TStrings names;
    Differences().GetExternalList(names);
    EXPECT_THAT(names, testing::UnorderedElementsAre("Kdiff", "MELD"));
}

}  // namespace
