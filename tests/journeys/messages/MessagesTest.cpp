/*
 * Puts build, search and plain lines into message groups and checks what the message window makes
 * of them: its tabs, trees, local menu, copied text and saved files. Lines go in through
 * LineBufferList, and the fixture's helpers read back the tree in front, so their answers change
 * with the chosen tab. Where a check depends on the tree having taken in new lines, Settle comes
 * first. The final test leaves the window aside and works on the list of closed files through its
 * properties dialog.
 */
#include <QComboBox>
#include <QScrollBar>
#include <QSpinBox>

#include "base/Encodings.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "controls/TabSet.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/BufferAccess.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/messages/SearchLines.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/messages/MessageTree.h"
#include "tavrin/workbench/messages/MessageView.h"
#include "tests/journeys/Journey.h"
#include "ui/Clipboard.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

struct Messages : Journey {
    // The cast to a reference throws if the desktop form is of another class, so callers can use
    // the result without a check.
    static TMessageViewForm& Form() { return dynamic_cast<TMessageViewForm&>(*GetDesktopForm("MessageView")); }
    // Ask again after a tab change rather than keep the reference: each group has a tree of its
    // own, and this is the one in front.
    static TMessageTree& Tree() { return Form().CurMessageView(); }
    static std::string Focused() { return Tree().FocusedLine() ? Tree().FocusedLine()->GetLineText() : ""; }

    /// Null when the local menu has no such item.
    static TAction* LocalItem(std::string_view name) {
        // Items come and go with the group in front, so the menu is updated before the search. A
        // missing item passes through the cast as null, and callers that execute an item count on
        // its being there.
        TMenu* menu = Form().LocalMenu();
        menu->Update();
        return dynamic_cast<TAction*>(FindMenuItem(menu, name));
    }

    static void AddBuildLines(const std::string& unit) {
        IMessageGroup& build = LineBufferList().BuildGroup();
        build.Add<TTitleLine>("Compiling Project1.sproj (Debug)");
        build.Add<TCompilerMsgLine>(TMsgKind::Hint, TMessagePlace{unit, 1}, "Never used", "Ormic");
        build.Add<TTitleLine>("Linking");
        build.Add<TCompilerMsgLine>(TMsgKind::Error, TMessagePlace{unit, 3}, "Undeclared identifier: 'Größe'", "Ormic")
            .AddChild<TCompilerMsgLine>(TMsgKind::Info, TMessagePlace{}, "Did you mean 'Size'?", "");
    }
};

TEST_F(Messages, ShowInTheirTabAndCanBeCopiedAndSaved) {
    Run({"-NS"}, [&] {
        AddBuildLines("/src/Unit1.pas");
        Menu("ViewMessagesItem");
        Settle();
        Screenshot("messages-build");

        const auto found = LineBufferList().AddSearchList("Search for 'Foo'");
        auto& title = found->Add<TFindTitleLine>("/src/a.pas", "/src/a.pas");
        // The first 7 is the line in the file. The last two numbers mark the match in the text:
        // Foo starts at offset 7, counted from zero, and is 3 long.
        title.AddChild<TFileFindLine>(TMessagePlace{"/src/a.pas", 7}, "  X := Foo(1) & 2;", 7, 3);
        EXPECT_EQ(Get<TTabSet>("MessageGroups").TabIndex(), 1);
        const std::string expected = "/src/a.pas\r\n  /src/a.pas(7):   X := Foo(1) & 2;";
        // Copying must give the child line whether its title is open or closed. The clipboard is
        // emptied each time, so the second round cannot pass on text left by the first.
        for (bool expanded : {false, true}) {
            SetClipboardText("");
            Tree().SetExpanded(Tree().First(), expanded);
            Settle();
            Press("Ctrl+A Ctrl+C");
            EXPECT_EQ(ClipboardText(), expected);
        }
        Screenshot("messages-search");

        // The file has its name at once, and the disk is waited for aside.
        const uint64_t syncs = MainThreadDiskSyncs();
        // The name is given without an extension, and the file is expected as found.txt.
        ExpectFileDialog({"found"});
        LocalItem("mvSaveMessagesItem")->Execute();
        EXPECT_TRUE(FileExists(Path("found.txt")));
        EXPECT_EQ(MainThreadDiskSyncs(), syncs);
        // Unlike the copied text, the saved file begins with the UTF-8 preamble and ends its last
        // line with a line break.
        EXPECT_EQ(Read("found.txt"), Concat({Preamble(TEncoding::Utf8), expected, CRLF}));

        ExpectDialog("SaveDialog", [&](QWidget&) {
            Get<QComboBox>("EncodingBox").setCurrentText("ANSI");
            Fill("fileNameEdit", Path("all.log"));
            Screenshot("messages-save");
            Press("Enter");
        });
        LocalItem("SaveAllMessages1")->Execute();
        EXPECT_THAT(Read("all.log"), testing::StartsWith("Build\r\n  Compiling"));
        // In ANSI the ß is the single byte DF. The literal is split after it because the e that
        // follows is a hex digit and would be read as part of the escape. Depth shows as two
        // spaces a level: none for a group, four for the error's child.
        EXPECT_THAT(Read("all.log"), testing::HasSubstr("\xDF"
                                                        "e'\r\n    Did you mean 'Size'?\r\nSearch for 'Foo'\r\n"));
    });
}

TEST_F(Messages, LeadIntoTheResultsOfFilesShownClosed) {
    Run({"-NS"}, [&] {
        Menu("ViewMessagesItem");
        const auto found = LineBufferList().AddSearchList("Search for 'Foo'");
        // With this many files the tree shows the first title open and the last one closed, which
        // the checks below need.
        for (int file = 0; file < 60; ++file) {
            const std::string name = Format("/src/Unit%d.pas", file);
            found->Add<TFindTitleLine>(name, name).AddChild<TFileFindLine>(TMessagePlace{name, 3}, "Foo;", 0, 3);
        }
        Settle();
        const TLine& first = *found->GetLines().front();
        const TLine& last = *found->GetLines().back();
        Tree().SelectLine(first);
        EXPECT_TRUE(Tree().FocusedNode()->Expanded());
        Tree().SelectLine(last);
        EXPECT_FALSE(Tree().FocusedNode()->Expanded());

        const auto any = [](const TLine&) { return true; };
        // Stepping forward from a closed title goes to its first result and opens the title on the
        // way.
        ASSERT_TRUE(Tree().SelectNext(true, false, any));
        EXPECT_EQ(Tree().FocusedLine(), last.Children().front().get());
        EXPECT_TRUE(Tree().FocusedNode()->Parent()->Expanded());
        ASSERT_TRUE(Tree().SelectNext(false, false, any));
        EXPECT_EQ(Tree().FocusedLine(), &last);
        // Going back from the title at index 59 leads to the result under index 58, although that
        // file is shown closed too.
        ASSERT_TRUE(Tree().SelectNext(false, false, any));
        EXPECT_EQ(Tree().FocusedLine(), found->GetLines()[58]->Children().front().get());
        // The first title lies behind the focused line, and this search forward does not go round
        // to the start, so it finds nothing.
        EXPECT_FALSE(Tree().SelectNext(true, false, [&](const TLine& line) { return &line == &first; }));

        // A result added to a file shown closed comes with it once it is opened.
        found->GetLines()[57]->AddChild<TFileFindLine>(TMessagePlace{"/src/Unit57.pas", 9}, "Foo;", 0, 3);
        Tree().SelectLine(*found->GetLines()[57]->Children().back());
        EXPECT_EQ(Focused(), "/src/Unit57.pas(9): Foo;");
    });
}

TEST_F(Messages, LeadToTheirTextAfterEditsAboveIt) {
    const std::string unit = Write("Unit1.txt", "one\ntwo\nthree\n");
    Run({"-NS"}, [&] {
        AddBuildLines(unit);
        NextErrorMessage(true, true, true);
        EXPECT_EQ(CurError.CurLine, 3);

        // The editor has the focus now; two lines typed above the error push it down.
        Press("Ctrl+Home");
        Type("new");
        Press("Enter");
        Type("lines");
        Press("Enter");
        EXPECT_THAT(FindEditBuffer(unit)->GetText(), testing::StartsWith("new\nlines\none\n"));
        // The only error is found again, now at 3 + 2 = 5: its place has moved with the text
        // although the message was added before the edits.
        NextErrorMessage(true, true, true);
        EXPECT_EQ(CurError.CurLine, 5);

        for (int press = 0; press < 2; ++press) {  // The second finds only a title, and stays.
            // The first step back from the error passes over the title "Linking" to reach the
            // hint.
            NextMessage(false);
            EXPECT_THAT(Focused(), testing::HasSubstr("Never used"));
        }
        // The typed lines are still unsaved, so the answer to the question about them is prepared
        // before the IDE closes.
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(Messages, TabsCloseAndGroupsExtendTheLocalMenu) {
    Run({"-NS"}, [&] {
        Menu("ViewMessagesItem");
        EXPECT_FALSE(LocalItem("mvRemoveTab")->isEnabled());
        const auto middle = LineBufferList().AddList("Middle");
        const auto search = LineBufferList().AddSearchList("Search");
        // The local menu offers to repeat a search only for a group that has one, and the handler
        // below gets this text back.
        search->SetSearch({.SearchString = "Foo"});

        // In the place of Find in Files.
        auto& repeat = Service<IRepeatSearchEvents>()->EvRepeatSearch;
        repeat.Clear();
        repeat.Add([](const TSearchInFiles& again) { LineBufferList().AddList("Again " + again.SearchString); });
        LocalItem("mvRepeatSearchItem")->Execute();
        EXPECT_EQ(Tree().Group()->GetGroupName(), "Again Foo");
        // The new plain list is now in front and has no search to repeat, so the item is gone.
        EXPECT_FALSE(LocalItem("mvRepeatSearchItem"));

        // The tabs are Build, Middle, Search and Again Foo. From the last one, the first press
        // goes round to Build and the second reaches Middle.
        Press("Ctrl+PgDown Ctrl+PgDown");
        EXPECT_EQ(Tree().Group(), middle);
        LocalItem("mvRemoveTab")->Execute();
        // With Middle gone, Search moves up and its tree takes over the name ending in 1.
        EXPECT_EQ(Get<TMessageTree>("MessageTreeView1").Group(), search);
        EXPECT_TRUE(Tree().isVisible());
        LocalItem("mvClearAllMessages")->Execute();
        // Build's tab stays when everything is cleared, just as it could not be removed at the
        // start.
        EXPECT_EQ(Get<TTabSet>("MessageGroups").Count(), 1);
    });
}

TEST_F(Messages, ScrollAlongOnlyWhileTheUserIsAtTheEnd) {
    Run({"-NS"}, [&] {
        Menu("ViewMessagesItem");
        IMessageGroup& build = LineBufferList().BuildGroup();
        // Adds a hundred lines, far wider than the window, and tells whether the view still stands
        // at the very bottom. Settle lets the scroll range catch up before the two values are
        // compared.
        const auto followsMore = [&] {
            for (int line = 0; line < 100; ++line)
                build.Add<TTitleLine>(std::string(400, 'x') + " end");
            Settle();
            return Tree().verticalScrollBar()->value() == Tree().verticalScrollBar()->maximum();
        };
        build.Clear();
        EXPECT_TRUE(followsMore());
        // Selecting a line near the top takes the view away from the end, so new lines must leave
        // it there until End is pressed.
        Tree().SelectLine(*build.GetLines()[3]);
        EXPECT_FALSE(followsMore());
        Press("End");
        EXPECT_TRUE(followsMore());

        ActivateHint(Tree().viewport(), {50, 5});
        ASSERT_TRUE(CurrentHintWindow());
        // The hint belongs to a line that Clear removes. Since repaint draws at once, the hint has
        // to manage without that line.
        build.Clear();
        CurrentHintWindow()->repaint();
    });
}

/// While the user's compile adds its lines no tree moves its scroll bars; after it the tree in front has them again,
/// and each other tree once its tab is chosen. Code insight's own compiles leave them alone.
TEST_F(Messages, TreesHaveNoScrollBarsWhileACompileRuns) {
    Run({"-NS"}, [&] {
        Menu("ViewMessagesItem");
        const auto other = LineBufferList().AddList("Other");
        // These two are held by name because Tree() would answer with another one as soon as the
        // tab changes.
        TMessageTree& build = Get<TMessageTree>("MessageTreeView0");
        TMessageTree& second = Get<TMessageTree>("MessageTreeView1");
        ASSERT_EQ(Tree().Group(), other);
        const auto scrolls = [](const TMessageTree& tree) {
            // Both directions are expected to be switched together, so the vertical policy can
            // stand for the two.
            const auto vertical = tree.verticalScrollBarPolicy(), horizontal = tree.horizontalScrollBarPolicy();
            EXPECT_EQ(vertical, horizontal) << ComponentName(&tree);
            return vertical != Qt::ScrollBarAlwaysOff;
        };
        const auto compile = [](TCompileType type) {
            bool cancel = false;
            SendServiceEvent(&ICompileEvents::EvBeforeCompile, Ref<ICustomProject>(), type, cancel);
        };
        const auto compiled = [] { SendServiceEvent(&ICompileEvents::EvAfterCompile, Ref<ICustomProject>(), true); };

        compile(TCompileType::Kibitz);
        EXPECT_TRUE(scrolls(build) && scrolls(second));
        compiled();
        compile(TCompileType::Normal);
        // Neither tree may scroll: with "or" inside EXPECT_FALSE, one that still does is enough to
        // fail.
        EXPECT_FALSE(scrolls(build) || scrolls(second));
        Press("Ctrl+PgUp");
        EXPECT_EQ(&Tree(), &build);
        // Choosing a tab in the middle of a compile does not bring the scroll bars back; only the
        // end of the compile does.
        EXPECT_FALSE(scrolls(build));
        compiled();
        EXPECT_TRUE(scrolls(build));
        EXPECT_FALSE(scrolls(second));
        Press("Ctrl+PgDown");
        EXPECT_TRUE(scrolls(second));
    });
}

TEST_F(Messages, TheReopenPageChangesTheListsOnlyOnOK) {
    Run({"-NS"}, [&] {
        // Each file is opened and closed in turn, and the latest closed comes first in the list,
        // hence c, gone, b, a.
        for (const char* name : {"a.txt", "b.txt", "gone.txt", "c.txt"}) {
            ExpectFileDialog({Write(name, "text")});
            Menu("FileOpenItem");
            Menu("FileCloseAllItem");
        }
        DeleteFile(Path("gone.txt"));
        const auto listed = [] {
            std::string names;
            for (const auto& entry : ClosedFileList.Items())
                names += ExtractFileStem(entry->FileName);
            return names;
        };
        for (const char* button : {"CancelButton", "OKButton"}) {
            // In the second round this is the check that Cancel changed nothing.
            EXPECT_EQ(listed(), "cgoneba");
            ExpectDialog("Reopen Menu Properties", [&](QWidget&) {
                Screenshot("reopen-properties");
                // Del acts on the list only while it has the focus. It removes c, the button
                // removes the deleted file, and a limit of 1 then keeps b and drops a.
                Get("lvReopenItems").setFocus();
                Press("Del");
                Click("btnDeleteInvalid");
                Get<QSpinBox>("edNumFiles").setValue(1);
                Click(button);
            });
            Menu("File|Reopen|Properties");
        }
        EXPECT_EQ(listed(), "b");
    });
}

}  // namespace
}  // namespace tavrin
