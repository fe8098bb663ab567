/*
 * Drives the editor window through whole sessions of the IDE. A test writes its files, then hands
 * Run the command line and a callback that types, presses keys, picks menu items and reads the
 * editor and status bar. What reached the disk is mostly compared after Run has returned. The
 * answer to a modal dialog or message is set up before the action that opens it, since that action
 * may not return until the dialog is closed. Saving and painting go on behind the keys, so checks
 * that depend on them come after WaitFor or Settle.
 */
#include <sys/resource.h>

#include <QLabel>
#include <filesystem>
#include <functional>

#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tests/journeys/editor-window/EditWindows.h"
#include "ui/Clipboard.h"

namespace {

constexpr std::string_view Unit =
    "unit Unit1;\r\n\r\ninterface\r\n\r\nconst\r\n\tName = '\u65E5\u672C\u8A9E'; // "
    "Nihongo\r\n\r\nimplementation\r\n\r\nend.\r\n";

// Reads the window that is on top at the moment of the call. Spaces are taken out, so expected
// texts are written without them, as "1:1" or "Readonly".
std::string Status(TStatusPanel panel) {
    return ReplaceStr(GetTopEditWindow().StatusBar().PanelText(panel), " ", "");
}

TEST_F(EditorWindow, AUnitIsTypedInUndoneAndSaved) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        EXPECT_EQ(Status(spCaret), "1:1");
        EXPECT_EQ(Status(spMode), "Insert");
        EXPECT_FALSE(FindItem("EditUndoItem")->isEnabled());
        Type("x");
        EXPECT_EQ(Status(spModified), "Modified");
        // Undoing the one edit brings the text back to what was loaded, so the modified mark must
        // go as well.
        Press("Ctrl+Z");
        EXPECT_EQ(Status(spModified), "");

        Press("Down");
        Type("{ new }");
        // The seven characters of "{ new }" leave the caret in column 8 of the empty second line.
        EXPECT_EQ(Status(spCaret), "2:8");
        for (const TLook& look : {TLook{1, "unit", aiReservedWord},
                                  {2, "new", aiComment},
                                  {6, "\u65E5\u672C", aiString},
                                  {6, "Nihongo", aiComment}})
            EXPECT_TRUE(Shows(look)) << look.Word;
        Screenshot("editor-window");
        Press("Ctrl+S");
        // Saved once the file is on the disk.
        WaitFor([&] { return Status(spModified).empty(); });
    });
    // "1;" with its line end occurs once in the text, so the typed words are expected there and
    // the rest must come back byte for byte, line ends and Japanese text included.
    EXPECT_EQ(Read("Unit1.pas"), ReplaceStr(Unit, "1;\r\n", "1;\r\n{ new }"));
}

TEST_F(EditorWindow, AReopenedFileShowsItsCaretWhereItWasLeft) {
    // The other file's window takes the place between closing and reopening.
    Run({"-NS", Write("Other.pas", "unit Other;\n"), Write("Unit1.pas", Unit)}, [&] {
        Press("Down Down Down Down Down End");
        EXPECT_EQ(Status(spCaret), "6:30");
        Menu("FileCloseItem");
        Menu("File|Reopen|A ");
        Settle();
        EXPECT_EQ(Status(spCaret), "6:30");
        // The status bar alone could show a remembered place, so the view's own cursor is checked
        // too.
        EXPECT_EQ(Editor().EkView()->Cursor.LineNum, 6);
        Screenshot("editor-reopened");
    });
}

TEST_F(EditorWindow, AFileReopenedFromTheMenuTakesTheKeys) {
    // This session only opens and closes the file, which puts it in the Reopen list that the next
    // session reads.
    Run({"-NS", A}, [&] { Menu("FileCloseItem"); });
    Run({"-NS"}, [&] {
        // With no file open, the keys are in a tool window.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        Menu("File|Reopen|A ");
        // Nothing is clicked between the menu and the key, so the letter reaches the file only if
        // reopening moved the focus into the editor.
        Type("Z");
        Menu("FileSaveItem");
    });
    EXPECT_EQ(Read("a.txt"), "Zalpha\nsecond\n");
}

TEST_F(EditorWindow, TheEditMenuActsOnTheText) {
    // The file named last is on top, so the menu acts on a.txt first and b.txt is one Ctrl+Tab
    // away.
    Run({"-NS", B, A}, [&] {
        Menu("EditSelectAllItem");
        Menu("EditCutItem");
        EXPECT_EQ(ClipboardText(), "alpha\nsecond\n");
        // Undoing the cut restores a.txt but leaves the clipboard filled for the paste that
        // follows.
        Menu("EditUndoItem");
        EXPECT_EQ(Editor().Lines().Get(0), "alpha");
        Press("Ctrl+Tab");
        Menu("EditPasteItem");
        Menu("FileSaveItem");
    });
    // The caret of b.txt was still at its start, so the pasted lines stand before "beta".
    EXPECT_EQ(Read("b.txt"), "alpha\nsecond\nbeta\n");
}

TEST_F(EditorWindow, TwoWindowsShowOneTextAndReturnAfterARestart) {
    const QRect bounds(60, 80, 500, 320);
    Run({"-NS", A, B, C}, [&] {
        Menu("View|Desktops|<None>");  // A named layout would hold over the desktop of the last session.
        // Moves a.txt from the first place to the last, an order that differs from the command
        // line, so the second session can show that tab order is stored.
        DragTab(0, 2);
        ClickTab(2);
        TEditWindow& first = Top();
        Menu("ViewNewEditWindowItem");
        TEditWindow& second = Top();
        ASSERT_NE(&first, &second);
        second.setGeometry(bounds);
        Press("Down");
        Type("2nd ");
        EXPECT_EQ(Editor(first).Lines().Get(1), "2nd second");
        EXPECT_EQ(Editor(first).PageState().CaretY(), 1);
        EXPECT_EQ(first.StatusBar().PanelText(spModified), "Modified");
        Screenshot("second-window");
        Press("Ctrl+S");
    });
    // No file is named here, so the windows, tabs, bounds and carets can come only from what the
    // first session stored.
    Run({"-NS"}, [&] {
        auto &first = Get<TEditWindow>("EditWindow_0"), &second = Get<TEditWindow>("EditWindow_1");
        EXPECT_EQ(Tabs(Strip(first)), "b.txt c.txt [a.txt]");
        EXPECT_TRUE(first.IsInWorkArea());
        EXPECT_EQ(Tabs(Strip(second)), "[a.txt]");
        EXPECT_EQ(second.geometry(), bounds);
        EXPECT_EQ(Editor(second).PageState().CaretY(), 2);
        // The four characters of "2nd " put the caret in column 5 before the first session ended.
        EXPECT_EQ(Editor(second).PageState().CaretX(), 5);
        // Each window's status bar tells where its caret stands from the start, before any key.
        for (TEditWindow* window : {&first, &second})
            EXPECT_EQ(ReplaceStr(window->StatusBar().PanelText(spCaret), " ", ""),
                      Format("%d:%d", Editor(*window).PageState().CaretY(), Editor(*window).PageState().CaretX()));
        EXPECT_EQ(first.StatusBar().PanelText(spMode), "Insert");
        EXPECT_EQ(second.StatusBar().PanelText(spMode), "Insert");
    });
}

TEST_F(EditorWindow, GoToLineRefusesWhatIsNoLineAndRemembersTheLast) {
    Run({"-NS", A}, [&] {
        ExpectDialog("GotoLineDialog", [&](QWidget&) {
            EXPECT_EQ(Text(&Get("LineInput")), "1");
            Screenshot("go-to-line");
            // Zero lies below the range, 9 lies past the end of this short file, and "abc" is no
            // number. The dialog has to stay open after each refusal, as the next text is filled
            // into the same one.
            for (const char* text : {"0", "9", "abc"}) {
                Fill("LineInput", text);
                ExpectMessage("Line number must be between 1 and");
                Click("OKButton");
            }
            Fill("LineInput", "2");
            Click("OKButton");
        });
        Menu("SearchGoToItem");
        WaitForDialogs();
        EXPECT_EQ(Editor().PageState().LineText(), "second");

        Press("Up");
        ExpectDialog("GotoLineDialog", [&](QWidget&) {
            EXPECT_EQ(Text(&Get("LineInput")), "2");
            Click("CancelButton");
        });
        Menu("SearchGoToItem");
        WaitForDialogs();
        EXPECT_EQ(Editor().PageState().CaretY(), 1);
    });
}

TEST_F(EditorWindow, TheStatusBarShowsALongCaretPlaceWhole) {
    // The 123455 line ends put the long line at number 123456, and its 788 characters put the end
    // of the line at column 789.
    std::string text(123455, '\n');
    text += std::string(788, 'x') + "\n";
    Run({"-NS", Write("long.txt", text)}, [&] {
        ExpectDialog("GotoLineDialog", [&](QWidget&) {
            Fill("LineInput", "123456");
            Click("OKButton");
        });
        Menu("SearchGoToItem");
        WaitForDialogs();
        Press("End");
        WaitFor([] { return Status(spCaret) == "123456:789"; });
        const auto* label = FindComponent<QLabel>(&GetTopEditWindow().StatusBar(), "StatusPanel1");
        ASSERT_TRUE(label);
        Settle();
        // The indent is taken off on both sides, and the whole text in the label's own font must
        // fit in what is left.
        EXPECT_GE(label->contentsRect().width() - 2 * label->indent(),
                  label->fontMetrics().horizontalAdvance(label->text()));
    });
}

/// Notes what a reading gives each time a widget is painted.
class TReadAtPaint : public QObject {
public:
    // The filter is called before the widget handles the event, so a reading tells how things
    // stood when painting began, not after it.
    TReadAtPaint(QWidget& widget, std::function<std::string()> read) : FRead(std::move(read)) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Readings.push_back(FRead());
        // False passes the event on, so the widget still paints.
        return false;
    }

    std::vector<std::string> Readings;

private:
    std::function<std::string()> FRead;
};

TEST_F(EditorWindow, ATypedCharacterIsPaintedBeforeTheStatusBarFollowsIt) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        // Paints still due from opening the file must be over before the readings start, or the
        // first would not belong to the key.
        Settle();
        const TReadAtPaint painted(*Editor().viewport(), [] { return Status(spCaret); });
        QTest::keyClick(&Editor(), Qt::Key_X);
        Settle();
        ASSERT_FALSE(painted.Readings.empty());
        // The first paint after the key still finds the old caret place in the status bar. The bar
        // follows later, and the next check sees it at 1:2.
        EXPECT_EQ(painted.Readings.front(), "1:1");
        EXPECT_EQ(Status(spCaret), "1:2");
        EXPECT_EQ(Editor().Lines().Get(0), "xunit Unit1;");
        Press("Ctrl+S");
        WaitFor([] { return Status(spModified).empty(); });
    });
}

TEST_F(EditorWindow, TheLocalMenuSetsBookmarksLocksAndChangesTheFormat) {
    Run({"-NS", A}, [&] {
        // Counts the entries of the marker list that are not zero, that is, the bookmarks that are
        // set.
        const auto marked = [] { return std::ranges::count_if(GetMarkerLines(*Editor().EkView()), std::identity()); };
        Editor().LocalMenu();
        Settle();
        EXPECT_TRUE(FindMenuItem(&Top().Menus().LocalMenu(), "ecOpenFileAtCursor")->isEnabled());
        Choose("EditorLocalMenu", "Toggle3");
        Editor().Navigation().GotoLine(2);
        Choose("EditorLocalMenu", "Toggle7");
        Choose("EditorLocalMenu", "Goto3");
        EXPECT_EQ(marked(), 2);
        Choose("EditorLocalMenu", "ClearBookmarks");
        EXPECT_EQ(marked(), 0);
        EXPECT_EQ(Editor().PageState().CaretY(), 1);

        Choose("EditorLocalMenu", "ecReadOnlyItem");
        EXPECT_EQ(Editor().GetInsert(), TInsertState::ReadOnly);
        Choose("EditorLocalMenu", "ecReadOnlyItem");
        EXPECT_EQ(Editor().GetInsert(), TInsertState::Insert);

        TMenu& formats = *FindMenu(&Top().Menus().LocalMenu(), "ecEditorFileFormat");
        // The submenu is brought up to date before the item is looked up in it by name.
        formats.Update();
        FindMenuItem(&formats, "Quorvel.FileFilter.UTF8ToUTF8")->trigger();
        Menu("FileSaveItem");
    });
    // The text itself is unchanged. Only the byte order mark, U+FEFF, now stands before it.
    EXPECT_EQ(Read("a.txt"), "\uFEFFalpha\nsecond\n");
}

TEST_F(EditorWindow, BrowsingASymbolInAFileThatCodeInsightDoesNotReadSaysSo) {
    // The menu item asks for an active project.
    const std::string program = Write("p/P.spr", "program P;\n\nbegin\nend.\n");
    Run({"-NS", program, A}, [&] {
        ASSERT_EQ(ExtractFileName(Editor().CurEditView()->GetFileName()), "a.txt");
        const auto said = [] { return Top().StatusBar().SimpleText(); };
        const std::string message = "No symbol can be browsed in a.txt: code insight does not read its language";
        Press("Alt+Up");
        WaitFor([&] { return said() == message; });
        // Moving the caret takes the message away, so when it shows again below, the menu item has
        // put it there.
        Press("Right");
        EXPECT_EQ(said(), "");

        Editor().LocalMenu();
        Settle();
        const QAction* item = FindMenuItem(&Top().Menus().LocalMenu(), "ecBrowseSymbolAtCursor");
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(FromQt(item->shortcut().toString()), "Alt+Up");
        Choose("EditorLocalMenu", "ecBrowseSymbolAtCursor");
        WaitFor([&] { return said() == message; });
    });
}

TEST_F(EditorWindow, TheMacroBarRecordsAndPlays) {
    Run({"-NS", A}, [&] {
        EXPECT_FALSE(Get("PlayButton").isEnabled());
        Click("RecordButton");
        Type("ab");
        Settle();
        EXPECT_FALSE(Get("PlayButton").isEnabled());
        Click("StopButton");
        Click("PlayButton");
        // The recorded "ab" went into the text as it was typed, and playing it once adds another
        // at the caret, before "alpha".
        EXPECT_EQ(Editor().PageState().LineText(), "ababalpha");
        Press("Ctrl+S");
    });
}

TEST_F(EditorWindow, JunkALongLineAndAReadOnlyFileOpenWithoutHarm) {
    std::string junk;
    // As 7 and 256 share no factor, 256 steps in a row give every byte value once, and 4096 steps
    // give each 16 times, zero bytes and broken UTF-8 included.
    for (int byte = 0; byte < 4096; ++byte)
        junk += static_cast<char>(byte * 7 % 256);
    const std::string longLine(10'000'000, 'x');
    Write("junk.bin", junk);
    Write("long.txt", longLine + "\n");
    const std::string locked = Write("locked.txt", "kept\n");
    // Replaces the permissions with reading by the owner alone, so the file opens as read-only.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    Run({"-NS", Path("junk.bin"), Path("long.txt"), locked}, [&] {
        EXPECT_EQ(Tabs(), "junk.bin long.txt [locked.txt]");
        EXPECT_EQ(Status(spMode), "Readonly");
        Type("lost");
        EXPECT_EQ(Editor().PageState().LineText(), "kept");
        EXPECT_EQ(Status(spModified), "");

        ClickTab(1);
        Type("!");
        EXPECT_EQ(Status(spModified), "Modified");
        Press("Ctrl+Z");
        EXPECT_EQ(Status(spModified), "");
        Press("End");
        // The caret stands one column past the ten million characters.
        EXPECT_EQ(Editor().PageState().CaretX(), 10'000'001);

        ClickTab(0);
        Press("Ctrl+End");
        // An edit undone at the end of the junk must leave the page unmodified, so that closing
        // everything asks no question.
        Type("a");
        Press("Ctrl+Z");
        Screenshot("junk");
        Menu("FileCloseAllItem");
    });
    EXPECT_EQ(Read("junk.bin"), junk);
    EXPECT_EQ(Read("long.txt"), longLine + "\n");
    EXPECT_EQ(Read("locked.txt"), "kept\n");
}

/// A save that would pass the size limit of the process, as a full disk refuses one, fails with its error, and so
/// does the recovery copy, leaving the file as it was and the text unsaved, where the limit's signal ended the IDE
/// and took the edits with it.
TEST_F(EditorWindow, ASaveOverTheFileSizeLimitFailsAndKeepsTheTextUnsaved) {
    const std::string before = Read(Write("Big.pas", "unit Big;\n\nend.\n"));
    struct rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    Run({"-NS", Path("Big.pas")}, [&] {
        struct rlimit limited = unlimited;
        // Only the soft limit is lowered. The hard one stays as it was, which lets the process
        // raise the soft one again. The pasted text is 100,005 bytes, well over the 65,536
        // allowed.
        limited.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        // Puts the limit back if the callback is left early, as it holds for the whole test
        // process and not just for this session.
        const TFinally restore([&] { setrlimit(RLIMIT_FSIZE, &unlimited); });
        SetClipboardText("{ " + std::string(100'000, 'x') + " }\n");
        ExpectMessage("File too large");
        Press("Ctrl+V");
        WaitForDialogs();
        ExpectMessage("Cannot save file");
        Press("Ctrl+S");
        WaitForDialogs();
        EXPECT_EQ(Status(spModified), "Modified");
        // Lifted before the session closes, so that what is written on closing is no longer held
        // to the limit.
        setrlimit(RLIMIT_FSIZE, &unlimited);
        ExpectMessage("Save changes", "NoButton");
    });
    EXPECT_EQ(Read("Big.pas"), before);
}

/// Save As onto a file that another tab holds, with edits of its own, is refused and the dialog asks again, where the
/// save left two tabs of one file, and the other's edits would have replaced the file as soon as they were saved.
TEST_F(EditorWindow, SaveAsOntoAFileThatAnotherTabHoldsIsRefused) {
    Run({"-NS", Write("One.pas", "unit One;\n"), Write("Two.pas", "unit Two;\n")}, [&] {
        // Two.pas was named last and is on top, so it gets the first edit. The click then brings
        // One.pas forward as the file to save.
        Type("{ two } ");
        ClickTab(0);
        Type("{ one } ");
        ExpectFileDialog({"Two.pas"});
        ExpectMessage("Two.pas is open in the IDE. Close it first, or save under another name.");
        // After the refusal the dialog comes up again. Rejecting it ends Save As with nothing
        // written.
        ExpectDialog("", [](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
        Menu("FileSaveAsItem");
        WaitForDialogs();
        for (const char* name : {"One.pas", "Two.pas"})
            EXPECT_TRUE(FindDocModule(Path(name))->GetModified()) << name;
        // Both files still hold edits, so closing asks twice, and each question needs its own
        // answer.
        ExpectMessage("Save changes", "NoButton");
        ExpectMessage("Save changes", "NoButton");
    });
    EXPECT_EQ(Read("One.pas"), "unit One;\n");
    EXPECT_EQ(Read("Two.pas"), "unit Two;\n");
}

}  // namespace
