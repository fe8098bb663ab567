/*
 * Drives the IDE's Find in Files through its dialog, its message view and direct DoFindInFiles
 * calls, against small file trees written for each test. The usual path is to write files, start
 * the IDE with Run or With, register a dialog handler, press Ctrl+Shift+F, and wait for the search
 * before reading the newest message group. Handlers are registered before the key or click that
 * opens their dialog, since the dialog is answered by whatever is already expected. The searches
 * run beside the user interface, so results are compared after WaitForSearch, while the tests on
 * cancelling and restarting deliberately act in the middle of a search.
 */
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>

#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor/search/FileFind.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/messages/MessageTree.h"
#include "tavrin/workbench/messages/MessageView.h"
#include "tests/journeys/search/Searching.h"

namespace {

using testing::ElementsAre;

// Shared steps for the tests below. Results come back as plain text with paths relative to the
// test's home folder, so expectations don't depend on where that folder lies.
struct FindInFiles : Searching {
    // Waits for the searching flag to drop and then lets the interface settle. Use it before
    // reading final results, because DoFindInFiles and the dialog can return while the search is
    // still running.
    static void WaitForSearch() {
        WaitFor([] { return !SearchingInFiles(); });
        Settle();
    }

    // The newest group is the last in the list. The list must not be empty, since back() on an
    // empty container is undefined. The reference is looked up on each call, so after a new search
    // or a removal it may name another group.
    static IMessageGroup& Results() { return *LineBufferList().Items().back(); }

    /// Without the home folder.
    TStrings Lines(const TLines& lines) const {
        // Flattens the tree depth first: a line comes before its children, and each level of
        // recursion adds two spaces. A match under a file therefore reads "  lib/Two.pas(1): a(b"
        // right after "lib/Two.pas".
        TStrings texts;
        for (const auto& line : lines) {
            texts.push_back(ReplaceStr(line->GetLineText(), Path(""), ""));
            for (const std::string& child : Lines(line->Children()))
                texts.push_back("  " + child);
        }
        return texts;
    }

    // Works from inside the open search dialog and nests two more: the handler for the group
    // dialog registers the one for the name prompt, then clicks the button that opens it. The
    // handlers copy name and contents, so they don't rely on references to this method's
    // parameters.
    void MakeGroup(std::string name, std::string contents) {
        ExpectDialog("DirectoryGroupDialog", [=, this](QWidget&) {
            ExpectDialog("InputDialog", [=](QWidget&) {
                Fill("InputEdit", name);
                Click("OKButton");
            });
            Click("NewGroupButton");
            Fill("mGroups", contents);
            Tick({"RemoveInvalidButton2", "MoveUpButton"});
            Screenshot("search-directory-groups");
            Click("OKButton");
        });
        Click("BrowseDirsButton");
    }
};

TEST_F(FindInFiles, ListsADirectoryGroupWithUnsavedText) {
    Write("lib/deep/Two.pas", "unit Two;\n\t{ ä } Needle; needle\n");
    // Holds the text but not the extension: with the mask *.pas it must be missing from the
    // results.
    Write("lib/Notes.txt", "needle\n");
    With("unit One;\n", [&] {
        Type("needle ");
        ExpectDialog("SrchDialog", [&](QWidget&) {
            EXPECT_FALSE(Get("SearchProject").isEnabled());
            // A blank search text must be refused with the dialog still open, because the lines
            // after this go on filling in the same dialog.
            Fill("FileSearchText", "");
            ExpectMessage("The search string cannot be blank.");
            Click("OKButton");
            Fill("FileSearchText", "needle");
            Fill("FileMasks", "*.pas");
            // Two.pas lies in lib/deep, below the folder named in the group, so it is found only
            // if subfolders are searched.
            Click("IncludeSubDirs");
            // /nowhere doesn't exist. The group dialog drops it, which the stored setting at the
            // end of the test confirms: only src and lib are left, in that order.
            MakeGroup("Mine", Path("src") + "\n/nowhere\n" + Path("lib"));
            EXPECT_EQ(Shown("DirSpec"), "@Mine");
            Screenshot("search-in-files");
            Click("OKButton");
        });
        Press("Ctrl+Shift+F");
        WaitForSearch();
        EXPECT_EQ(Results().GetGroupName(), "Search for 'needle'");
        const TStrings found = Lines(Results().GetLines());
        EXPECT_THAT(found, ElementsAre("src/Unit1.pas", "  src/Unit1.pas(1): needle unit One;", "lib/deep/Two.pas",
                                       "  lib/deep/Two.pas(2): \t{ ä } Needle; needle",
                                       "  lib/deep/Two.pas(2): \t{ ä } Needle; needle"));
        Menu("FileSaveItem");

        TMessageTree& tree = dynamic_cast<TMessageViewForm&>(*GetDesktopForm("MessageView")).CurMessageView();
        // The last child of the last file is the second match on the line, so opening it tells
        // whether each result keeps its own column.
        SelectLine(*Results().GetLines().back()->Children().back());
        Screenshot("search-results");
        const QPoint row = tree.CellRect(tree.FocusedNode()).center();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, row);
        Settle();
        EXPECT_EQ(Tabs(), "Unit1 [Two]");
        // Column 18 is the second match. The first one starts eight columns earlier, the length of
        // "Needle; ", so a jump to the line's first match would fail here.
        EXPECT_EQ(Caret(), "2:18");

        // Repeating the search from its own group must give the same lines without adding a
        // further group to the list.
        SendServiceEvent(&IRepeatSearchEvents::EvRepeatSearch, Supports<ISearchMessageGroup>(&Results())->GetSearch());
        WaitForSearch();
        EXPECT_EQ(Lines(Results().GetLines()), found);
        EXPECT_EQ(LineBufferList().Items().size(), 2u);
    });
    // Read after With has returned. The folders were entered one per line but are stored joined by
    // semicolons.
    WithSettings([&](TRegistryIniFile& settings) {
        EXPECT_EQ(settings.ReadString("Search\\DirectoryLists", "Mine"), Path("src") + ";" + Path("lib"));
    });
}

TEST_F(FindInFiles, FollowsNoLinkToAFolderAndGoesOnPastWhatItCannotRead) {
    TStrings expected;
    for (int number = 0; number < 300; ++number) {
        const std::string name = Format("tree/many/F%d.pas", 1000 + number);
        Write(name, std::string(number % 7, '\n') + "needle\n");
        expected.push_back(name);
        expected.push_back(Format("  %s(%d): needle", name, number % 7 + 1));
    }
    Write("tree/one/One.pas", "a needle\n");
    Write("outside/Out.pas", "needle\n");
    // symlink doesn't create parent folders, so tree/two has to exist before the links are placed
    // in it.
    ForceDirectories(Path("tree/two"));
    // For this file the system answers every read with an error, whoever asks.
    ASSERT_EQ(symlink("/proc/self/mem", Path("tree/two/Mem.pas").c_str()), 0);
    // Three folder links that must not be followed: this one would add outside/Out.pas to the
    // results, the next would lead into the whole file system, and the last would lead back into
    // tree without end.
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("tree/one/out").c_str()), 0);
    ASSERT_EQ(symlink("/", Path("tree/one/root").c_str()), 0);
    ASSERT_EQ(symlink(Path("tree").c_str(), Path("tree/two/loop").c_str()), 0);
    // Sorts after Mem.pas in the same folder, so finding it shows that the search went on after
    // the failed read.
    Write("tree/two/Two.pas", "needle\n");
    expected.insert(expected.end(), {"tree/one/One.pas", "  tree/one/One.pas(1): a needle"});

    Run({"-NS"}, [&] {
        ExpectDialog("SrchDialog", [&](QWidget&) {
            Fill("FileSearchText", "needle");
            Fill("FileMasks", "*.pas");
            Click("SearchDirectory");
            Fill("DirSpec", Path("tree"));
            Tick({"IncludeSubDirs"});
            Click("OKButton");
        });
        Press("Ctrl+Shift+F");
        WaitForSearch();
        const TStrings found = Lines(Results().GetLines());
        // The three extra lines are the read error, the Two.pas heading and its match. This is an
        // ASSERT because the checks below index up to expected.size() + 2; on failure it leaves
        // just this lambda.
        ASSERT_EQ(found.size(), expected.size() + 3) << Join(found, "\n");
        EXPECT_EQ(TStrings(found.begin(), found.begin() + static_cast<ptrdiff_t>(expected.size())), expected);
        EXPECT_THAT(found[expected.size()], testing::StartsWith("Cannot read"));
        EXPECT_THAT(found[expected.size()], testing::HasSubstr("tree/two/Mem.pas"));
        EXPECT_EQ(found[expected.size() + 1], "tree/two/Two.pas");
        EXPECT_EQ(found[expected.size() + 2], "  tree/two/Two.pas(1): needle");
    });
}

TEST_F(FindInFiles, RefusesABadRegularExpressionOrAMissingFolderWithTheDialogOpen) {
    Write("lib/Two.pas", "a(b\n");
    With("unit One;\n", [&] {
        ExpectDialog("SrchDialog", [&](QWidget& dialog) {
            Fill("FileSearchText", "a(b");
            Tick({"FileRegExp", "SearchDirectory"});
            Fill("DirSpec", Path("lib") + ";" + Path("none"));
            // Presses OK with one bad input and checks that the dialog stays open, puts the focus
            // on the field at fault and keeps its text unchanged, so the user can correct it in
            // place.
            const auto refused = [&](std::string message, std::string_view control, std::string_view text) {
                ExpectMessage(std::move(message));
                Click("OKButton");
                WaitForDialogs();
                ASSERT_TRUE(dialog.isVisible());
                EXPECT_EQ(dialog.focusWidget(), &Get(control));
                EXPECT_EQ(Text(&Get(control)), text);
            };
            // Both the expression and the folder list are bad at this point. The expression is
            // reported first, and the missing folder only once the expression is valid.
            refused("Unmatched ()s", "FileSearchText", "a(b");
            Fill("FileSearchText", "a\\(b");
            // The message names just the missing folder, with a slash added, while the field keeps
            // the whole list.
            refused("Cannot find the specified path: \"" + Path("none") + "/\"", "DirSpec",
                    Path("lib") + ";" + Path("none"));
            Fill("DirSpec", Path("lib"));
            Click("OKButton");
        });
        Press("Ctrl+Shift+F");
        WaitForSearch();
        EXPECT_THAT(Lines(Results().GetLines()), ElementsAre("lib/Two.pas", "  lib/Two.pas(1): a(b"));
    });
}

TEST_F(FindInFiles, WithNoFolderGivenSearchesTheProjectsFolderAndNotTheOneTheIDEStartedIn) {
    Write("app/Stray.pas", "needle\n");
    Write("elsewhere/Other.pas", "needle\n");
    const std::string project = Write("app/App.spr", "program App;\nbegin\nend.\n");
    const std::string before = ExpandFileName(".");
    ASSERT_EQ(chdir(Path("elsewhere").c_str()), 0);
    // The working directory belongs to the whole process, so it is put back when the test ends,
    // even if a failed ASSERT leaves early. Declared after before, it runs while that string still
    // exists.
    TFinally back([&] { EXPECT_EQ(chdir(before.c_str()), 0); });
    Run({"-NS", project}, [&] {
        ExpectDialog("SrchDialog", [&](QWidget&) {
            Fill("FileSearchText", "needle");
            Click("SearchDirectory");
            Fill("FileMasks", "*.pas");
            // The field itself stays empty; the folder that will be searched appears only as its
            // placeholder. Other.pas would turn up if the working directory were used instead.
            EXPECT_EQ(Shown("DirSpec"), "");
            EXPECT_EQ(FromQt(Get<QComboBox>("DirSpec").lineEdit()->placeholderText()), Path("app"));
            Click("OKButton");
        });
        Press("Ctrl+Shift+F");
        WaitForSearch();
        EXPECT_THAT(Lines(Results().GetLines()), ElementsAre("app/Stray.pas", "  app/Stray.pas(1): needle"));
    });
}

TEST_F(FindInFiles, SearchesTheFilesOfAProject) {
    Write("app/Used.pas", "unit Used;\ninterface\nconst Needle = 1;\nimplementation\nend.\n");
    // Lies in the project's folder but is not named in its uses clause, so a project search must
    // leave it out.
    Write("app/Stray.pas", "Needle\n");
    Run({"-NS", Write("app/App.spr", "program App;\nuses Used in 'Used.pas';\nbegin\n  WriteLn(Needle);\nend.\n")},
        [&] {
            ExpectDialog("SrchDialog", [&](QWidget&) {
                Fill("FileSearchText", "needle");
                Tick({"SearchProject", "GroupResults", "OKButton"});
            });
            Press("Ctrl+Shift+F");
            WaitForSearch();
            // The project file is searched along with its units. Matches stand without a file
            // heading above them here, and their order is left open.
            EXPECT_THAT(Lines(Results().GetLines()),
                        testing::UnorderedElementsAre("app/App.spr(4):   WriteLn(Needle);",
                                                      "app/Used.pas(3): const Needle = 1;"));
        });
}

TEST_F(FindInFiles, KeepsEarlierResultsWhenAskedOrWhenItFails) {
    With("one & two\n", [&] {
        DoFindInFiles({"one & two", {}, asOpenFiles});
        WaitForSearch();
        EXPECT_THAT(Lines(Results().GetLines()), ElementsAre("src/Unit1.pas(1): one & two"));

        // Three searches that cannot start: a missing folder, an unknown directory group and a
        // malformed expression. They throw to the caller instead of showing a message.
        EXPECT_THROW(DoFindInFiles({"two", {}, asFileMask, {}, "", Path("none")}), Exception);
        EXPECT_THROW(DoFindInFiles({"two", {}, asFileMask, {}, "", "@None"}), Exception);
        EXPECT_THROW(DoFindInFiles({"(two", sfRegExp, asOpenFiles}), EEditorError);
        ExpectMessage("Search string 'three' not found");
        DoFindInFiles({"three", {}, asOpenFiles, asfSeparateResults});
        WaitForDialogs();
        // The first search's group must still be the last one after the three failures and the
        // search that found nothing. The ampersand is doubled because a single one in a Qt caption
        // marks a shortcut letter.
        EXPECT_EQ(Results().GetGroupName(), "Search for 'one && two'");
    });
}

TEST_F(FindInFiles, RunsBesideTypingAndStopsAtOnce) {
    constexpr int Matches = 2'000'000;
    // Turns each x into a line of its own, giving two million matches, enough for the search to be
    // still running while the test types, saves and cancels.
    Write("big/Big.txt", ReplaceStr(std::string(Matches, 'x'), "x", "x\n"));
    With("", [&] {
        // Returns as soon as the last group's index is above 0, without waiting for the end, so
        // what follows happens during the search.
        const auto start = [&] {
            DoFindInFiles({"x", {}, asFileMask, {}, "", Path("big")});
            WaitFor([] { return Results().GetGroupIndex() > 0; });
        };
        start();
        Screenshot("search-progress");
        // The progress box sits in the corner of the IDE's window, whatever the screen's size.
        const QRect window = MainWindow().geometry(), box = Get("SearchProgressDlg").geometry();
        EXPECT_TRUE(window.contains(box)) << window.x() << "," << window.y() << " " << box.x() << "," << box.y();
        EXPECT_LE((window.bottomRight() - box.bottomRight()).manhattanLength(), 10);
        // Unlike a window manager, the offscreen platform activates every window that shows.
        MainWindow().activateWindow();
        WaitFor([] { return Editor().hasFocus(); });
        Type("abc");
        EXPECT_EQ(Contents(), "abc");
        Menu("FileSaveItem");
        FindComponent<QAbstractButton>(&Get("SearchProgressDlg"), "CancelButton")->click();
        // Taken right after the click. The final count may exceed it by one, the line saying that
        // the user ended the search, so no match may arrive after Cancel.
        const int count = Results().GetCount();
        WaitForSearch();
        EXPECT_LT(count, Matches);
        EXPECT_EQ(Results().GetCount(), count + 1);
        EXPECT_EQ(Results().GetLines().back()->GetLineText(), "* Search terminated by user *");

        start();
        // Removes the group that the running search is filling. The search has to end by itself
        // and must not bring the group back.
        LineBufferList().RemoveList(&Results());
        WaitForSearch();
        EXPECT_EQ(LineBufferList().Items().size(), 1u);
        start();  // The IDE closes while this one runs.
    });
}

/// A second Find in Files asked for while the first still searches ends the first: only the second's results show,
/// and the window answers the user all along.
TEST_F(FindInFiles, StartedAgainWhileSearchingShowsOnlyTheNewResults) {
    Write("big/Big.txt", ReplaceStr(std::string(2'000'000, 'x'), "x", "x\n"));
    Write("small/Small.pas", "a needle\n");
    With("", [&] {
        // The searching flag says whether an earlier search should still be running when the
        // dialog opens, which is what makes the second call a restart and not just a new search.
        const auto find = [&](std::string_view text, std::string_view folder, bool searching) {
            ExpectDialog("SrchDialog", [=, this](QWidget&) {
                EXPECT_EQ(SearchingInFiles(), searching);
                Fill("FileSearchText", text);
                Fill("FileMasks", "*.*");
                Click("SearchDirectory");
                Fill("DirSpec", Path(folder));
                Get("FileSearchText").setFocus();
                Press("Return");
            });
            // Unlike a window manager, the offscreen platform activates every window that shows.
            MainWindow().activateWindow();
            WaitFor([] { return Editor().hasFocus(); });
            Press("Ctrl+Shift+F");
        };
        find("x", "big", false);
        // Both conditions matter: matches must have arrived, and the search must still be going,
        // or there would be nothing to replace.
        WaitFor([] { return SearchingInFiles() && Results().GetCount() > 0; });
        MainWindow().activateWindow();
        WaitFor([] { return Editor().hasFocus(); });
        Type("abc");
        EXPECT_EQ(Contents(), "abc");

        find("needle", "small", true);
        WaitForSearch();
        Type("d");
        EXPECT_EQ(Contents(), "abcd");
        TStrings searches;
        // Only search groups are counted, since the list can hold message groups of other kinds.
        for (const auto& group : LineBufferList().Items())
            if (Supports<ISearchMessageGroup>(group.Get()))
                searches.push_back(group->GetGroupName());
        EXPECT_THAT(searches, ElementsAre("Search for 'needle'"));
        EXPECT_THAT(Lines(Results().GetLines()), ElementsAre("small/Small.pas", "  small/Small.pas(1): a needle"));
        Menu("FileSaveItem");
    });
}

// A result in a unit with a form shows the unit's code at the found place at once, while a worker maps the form
// designer's library for the unit's form, the window going on meanwhile.
TEST_F(FindInFiles, AResultInAUnitWithAFormShowsItsCodeBeforeTheDesignerIsMapped) {
    Write("src/Greeting.pas", "unit Greeting;\n\ninterface\n\nuses\n  Classes, Forms;\n\ntype\n"
                              "  TGreeter = class(TForm)\n  end;\n\nvar\n  Greeter: TGreeter; { needle }\n\n"
                              "implementation\n\n{$R *.sfm}\n\nend.\n");
    Write("src/Greeting.sfm", "object Greeter: TGreeter\nend\n");
    With("unit One;\n", [&] {
        ExpectDialog("SrchDialog", [&](QWidget&) {
            Fill("FileSearchText", "needle");
            Fill("FileMasks", "Greeting.pas");
            Click("SearchDirectory");
            Fill("DirSpec", Path("src"));
            Click("OKButton");
        });
        Press("Ctrl+Shift+F");
        WaitForSearch();
        ASSERT_EQ(Lines(Results().GetLines()).size(), 2u);
        EXPECT_FALSE(tavrin::LoadedFormDesigner());

        TMessageTree& tree = dynamic_cast<TMessageViewForm&>(*GetDesktopForm("MessageView")).CurMessageView();
        SelectLine(*Results().GetLines().back()->Children().back());
        const QPoint row = tree.CellRect(tree.FocusedNode()).center();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, row);
        // Checked straight after the double click, with no Settle between, to catch the moment
        // when the code is already shown and the designer is still being mapped.
        EXPECT_FALSE(tavrin::LoadedFormDesigner());
        EXPECT_TRUE(tavrin::FormDesignerMapping());
        EXPECT_EQ(Tabs(), "Unit1 [Greeting]");
        EXPECT_EQ(Caret(), "13:24");
        Settle();
        EXPECT_EQ(Tabs(), "Unit1 [Greeting]");
        EXPECT_EQ(Caret(), "13:24");
    });
}

// The dialog starts with the word at the caret while "Find Text At Cursor" is ticked, which leaves it empty on a blank
// line, and with the last text searched for when the box is not ticked.
TEST_F(FindInFiles, StartsWithTheWordAtTheCaretOrWithTheLastTextSearchedFor) {
    With("unit One;\n\nend.\n", [&] {
        EnvironmentOptions().SearchText = "needle";
        // The last two cases use the same blank line and differ only in the option: ticked gives
        // an empty field, unticked gives the stored text.
        const struct {
            int line;
            bool atCaret;
            const char* expected;
        } cases[] = {
            {1, true, "unit"},
            {2, true, ""},
            {2, false, "needle"},
        };
        for (const auto& [line, atCaret, expected] : cases) {
            SCOPED_TRACE(testing::Message() << "line " << line << (atCaret ? ", at the caret" : ""));
            EnvironmentOptions().FindTextAtCursor.Set(atCaret);
            ClickText(line, 1);
            // A value that no case expects, so a dialog that never opens fails the comparison,
            // even in the case that expects an empty text.
            std::string shown = "(not opened)";
            ExpectDialog("SrchDialog", [&](QWidget&) {
                shown = Text(&Get("FileSearchText"));
                Click("CancelButton");
            });
            Press("Ctrl+Shift+F");
            WaitForDialogs();
            EXPECT_EQ(shown, expected);
        }
    });
}

}  // namespace
