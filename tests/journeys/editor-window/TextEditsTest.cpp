/*
 * Types, pastes, indents, replaces and undoes through the keys, menus and mouse, then checks the
 * text, the caret and the modified mark of the top editor. Each test writes its own files and
 * opens them on the command line, the last one named being selected. Undo is checked step by step,
 * as one command has to come back with one key press. Tests about saving read the files from disk
 * after the run has ended.
 */
#include <QMouseEvent>

#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tests/journeys/editor-window/EditWindows.h"
#include "ui/Clipboard.h"

namespace {

// The helpers look up the current editor or top window on each call, so their answers follow a
// change of tab or window. The caret reads as line:column, both counted from 1, and the mark is an
// empty string for an unmodified text.
struct TextEdits : EditorWindow {
    static std::string Contents() { return Editor().CurEditView()->GetEditBuffer()->GetText(); }
    static std::string Caret() { return Format("%d:%d", Editor().PageState().CaretY(), Editor().PageState().CaretX()); }
    static std::string Modified() { return GetTopEditWindow().StatusBar().PanelText(spModified); }
};

constexpr std::string_view Lines = "one\ntwo\nthree\n";

TEST_F(TextEdits, BlockIndentUnindentAndCommentUndoInOneStep) {
    Run({"-NS", Write("u.pas", Lines)}, [&] {
        Press("Shift+Down Shift+Down");
        Press("Ctrl+Shift+I");
        EXPECT_EQ(Contents(), "  one\n  two\nthree\n");
        Press("Ctrl+Shift+U");
        EXPECT_EQ(Contents(), Lines);
        Press("Tab");
        EXPECT_EQ(Contents(), "  one\n  two\nthree\n");
        Press("Ctrl+Z");
        EXPECT_EQ(Contents(), Lines);
        Press("Ctrl+Shift+Z");
        EXPECT_EQ(Contents(), "  one\n  two\nthree\n");
        Press("Ctrl+Z");
        Press("Ctrl+/");
        EXPECT_EQ(Contents(), "//one\n//two\nthree\n");
        Press("Ctrl+/");
        EXPECT_EQ(Contents(), Lines);
        // Four steps are left to undo: indent, unindent, comment and uncomment. The Tab step was
        // undone and the comment then took the place of its redo. The text already equals the
        // original here, so it is the empty mark that shows all four were taken back.
        Press("Ctrl+Z Ctrl+Z Ctrl+Z Ctrl+Z");
        EXPECT_EQ(Contents(), Lines);
        EXPECT_EQ(Modified(), "");
        Screenshot("text-edits-indent");
    });
}

TEST_F(TextEdits, RedoPutsTheCaretBackInTheIndentationThatEnterLeftItIn) {
    Run({"-NS", Write("i.pas", "begin\n  a;\nend.\n")}, [&] {
        Press("Down End Enter");
        // Enter copies the two blanks of "  a;" as indentation, which puts the caret in column 3.
        EXPECT_EQ(Caret(), "3:3");
        Press("Ctrl+Z");
        EXPECT_EQ(Caret(), "2:5");
        Press("Ctrl+Shift+Z");
        EXPECT_EQ(Caret(), "3:3");
        Type("b;");
        EXPECT_EQ(Contents(), "begin\n  a;\n  b;\nend.\n");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The blanks typed last on a line are taken off as the caret leaves it, as part of the typing's step: its redo brings
/// the caret back to the typing, not to where the caret went on to.
TEST_F(TextEdits, RedoOfTypingWhoseBlanksWereTidiedAwayPutsTheCaretBackOnTheTypedLine) {
    Run({"-NS", Write("t.pas", "begin\n  a;\nend.\n")}, [&] {
        Press("Down End");
        Type("b ");
        Press("Ctrl+End");
        EXPECT_EQ(Contents(), "begin\n  a;b\nend.\n");
        Press("Ctrl+Z");
        EXPECT_EQ(Caret(), "2:5");
        Press("Ctrl+Shift+Z");
        // The line is now "  a;b", five characters without the blank, so the caret after it is in
        // column 6.
        EXPECT_EQ(Caret(), "2:6");
        Type("c;");
        EXPECT_EQ(Contents(), "begin\n  a;bc;\nend.\n");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(TextEdits, AColumnIsSelectedAndTypedInto) {
    Run({"-NS", Write("c.txt", "abcd\nefgh\nijkl\n")}, [&] {
        Settle();
        // Gives a point one pixel inside the left edge of a cell, with lines and cells counted
        // from 1, so that it falls in that cell and not on the border with the one before.
        const auto at = [](int line, int cell) {
            return QPoint(Editor().Geometry().XFromCol(cell) + 1, Editor().Geometry().LineRect(line).center().y());
        };
        QWidget* client = Editor().viewport();
        QTest::mousePress(client, Qt::LeftButton, Qt::AltModifier, at(1, 2));
        // The move is built by hand because it has to carry the held left button and Alt, which
        // QTest::mouseMove has no parameters for.
        QMouseEvent move(QEvent::MouseMove, at(3, 3), client->mapToGlobal(at(3, 3)), Qt::NoButton, Qt::LeftButton,
                         Qt::AltModifier);
        QApplication::sendEvent(client, &move);
        QTest::mouseRelease(client, Qt::LeftButton, Qt::AltModifier, at(3, 3));
        Settle();
        Menu("EditCopyItem");
        EXPECT_EQ(ClipboardText(), "b\nf\nj");
        Type("X");
        Screenshot("text-edits-column");
        // The typed character takes the column's place, as it takes a selection's.
        EXPECT_EQ(Contents(), "aXcd\negh\nikl\n");
        Press("Ctrl+Z");
        EXPECT_EQ(Contents(), "abcd\nefgh\nijkl\n");
        EXPECT_EQ(Modified(), "");
    });
}

TEST_F(TextEdits, APasteUndoesInOneStepAndTheMarkFollowsTheSavedText) {
    Run({"-NS", Write("p.txt", Lines)}, [&] {
        // The clipboard text has no line end after z, so z runs into the first line and makes
        // "zone".
        SetClipboardText("x\ny\nz");
        Press("Ctrl+V");
        EXPECT_EQ(Contents(), "x\ny\nzone\ntwo\nthree\n");
        Press("Ctrl+S");
        WaitFor([] { return Modified().empty(); });
        // Undoing past the save makes the text differ from the file, so the mark appears; the redo
        // returns to the saved state and clears it.
        Press("Ctrl+Z");
        EXPECT_EQ(Contents(), Lines);
        EXPECT_EQ(Modified(), "Modified");
        Press("Ctrl+Shift+Z");
        EXPECT_EQ(Contents(), "x\ny\nzone\ntwo\nthree\n");
        EXPECT_EQ(Modified(), "");
        // The BackSpace makes the text equal to the saved one again, yet the mark stays: it goes
        // by the place in the undo history, not by comparing texts. Two undos, one for the
        // BackSpace and one for the q, lead back to the saved place.
        Type("q");
        Press("BackSpace");
        EXPECT_EQ(Modified(), "Modified");
        Press("Ctrl+Z");
        Press("Ctrl+Z");
        EXPECT_EQ(Contents(), "x\ny\nzone\ntwo\nthree\n");
        EXPECT_EQ(Modified(), "");
        EXPECT_TRUE(Tabs().find('*') == std::string::npos) << Tabs();
    });
}

TEST_F(TextEdits, BookmarksAndMacrosFromTheKeys) {
    Run({"-NS", Write("b.txt", Lines)}, [&] {
        Press("Down End");
        Press("Ctrl+Shift+1");
        Press("Ctrl+End");
        Press("Ctrl+1");
        EXPECT_EQ(Caret(), "2:4");
        Press("Ctrl+Home");
        // The same keys start and stop the recording. Playing it types "ab" a second time, and one
        // undo takes back the whole playback but not the typing that was recorded.
        Press("Ctrl+Shift+R");
        Type("ab");
        Press("Ctrl+Shift+R");
        Press("Ctrl+Shift+P");
        EXPECT_EQ(Contents(), "ababone\ntwo\nthree\n");
        Press("Ctrl+Z");
        EXPECT_EQ(Contents(), "abone\ntwo\nthree\n");
        Menu("FileSaveItem");
    });
}

TEST_F(TextEdits, LineEndsEncodingsAndTabsAreSavedAsTheyCame) {
    const std::string latin = "caf\xE9\r\nna\xEFve\r\n";
    Run({"-NS", Write("crlf.txt", "one\r\ntwo\r\n"), Write("latin.txt", latin),
         Write("tabs.pas", "begin\n\tx;\nend.\n")},
        [&] {
            // The last file named, tabs.pas, is the selected one. Return after the line "\tx;" has
            // to repeat its tab as a tab, not as blanks.
            Press("Down End Return");
            Type("y;");
            Menu("FileSaveItem");
            ClickTab(1);
            EXPECT_EQ(Editor().Lines().Get(0), "caf\u00E9");
            Press("End Return");
            Type("\u00FC");
            // The clipboard has bare line feeds while the file uses CR LF: the pasted line ends
            // are saved in the file's way.
            SetClipboardText("p\nq");
            Press("Ctrl+V");
            Menu("FileSaveItem");
            ClickTab(0);
            Press("End Return");
            Type("3");
            // This text ends with a line end, so what follows the caret, here nothing, becomes a
            // line of its own: the empty line before "two".
            SetClipboardText("p\nq\n");
            Press("Ctrl+V");
            Menu("FileSaveItem");
        });
    EXPECT_EQ(Read("tabs.pas"), "begin\n\tx;\n\ty;\nend.\n");
    EXPECT_EQ(Read("latin.txt"), "caf\xE9\r\n\xFCp\r\nq\r\nna\xEFve\r\n");
    EXPECT_EQ(Read("crlf.txt"), "one\r\n3p\r\nq\r\n\r\ntwo\r\n");
}

TEST_F(TextEdits, FindAndReplaceFromTheKeys) {
    Run({"-NS", Write("f.txt", "Alpha alpha alphabet\nALPHA beta alpha\n")}, [&] {
        Press("Ctrl+E");
        Type("bet");
        Press("Escape");
        // In "Alpha alpha alphabet" the letters "bet" stand in columns 18 to 20, and the caret
        // goes behind them.
        EXPECT_EQ(Caret(), "1:21");
        ExpectDialog("RplcDialog", [&](QWidget&) {
            // Five places match when case and word ends are ignored. With both options on, "Alpha"
            // and "ALPHA" fail on case and "alphabet" on its end, which leaves two.
            Fill("SearchText", "alpha");
            Fill("ReplaceText", "omega");
            Click("CaseSense");
            Click("WholeWords");
            Click("PromptOnReplace");
            Click("EntireScope");
            Click("ChangeAll");
        });
        Press("Ctrl+R");
        WaitForDialogs();
        Screenshot("text-edits-replace");
        EXPECT_EQ(Contents(), "Alpha omega alphabet\nALPHA beta omega\n");
        Press("Ctrl+Z");
        EXPECT_EQ(Contents(), "Alpha alpha alphabet\nALPHA beta alpha\n");

        Press("Ctrl+Home Down Shift+End");
        ExpectDialog("RplcDialog", [&](QWidget&) {
            Fill("SearchText", "a");
            Fill("ReplaceText", "<>");
            // With case and whole words off, the single letter matches inside words and in both
            // cases, five times in the second line.
            Click("CaseSense");
            Click("WholeWords");
            Click("SelectedText");
            Click("ChangeAll");
        });
        Press("Ctrl+R");
        WaitForDialogs();
        // The options stay as they were left, so these clicks clear them: only the selected line changes.
        EXPECT_EQ(Contents(), "Alpha alpha alphabet\n<>LPH<> bet<> <>lph<>\n");
        Press("Ctrl+Z");
        EXPECT_EQ(Contents(), "Alpha alpha alphabet\nALPHA beta alpha\n");
        EXPECT_EQ(Modified(), "");
    });
}

TEST_F(TextEdits, TwoViewsOfOneFileStayInStepThroughEditsAndUndo) {
    Run({"-NS", Write("v.txt", Lines)}, [&] {
        TEditWindow& first = Top();
        Menu("ViewNewEditWindowItem");
        TEditWindow& second = Top();
        // If the menu had brought no second window, the checks below would compare a view with
        // itself.
        ASSERT_NE(&first, &second);
        Press("Ctrl+End");
        SetClipboardText("four\nfive\n");
        Press("Ctrl+V");
        // Reads through the first window while the keys go to the second, so a match shows that
        // the edit reached both.
        const auto shown = [&] { return Editor(first).CurEditView()->GetEditBuffer()->GetText(); };
        EXPECT_EQ(shown(), "one\ntwo\nthree\nfour\nfive\n");
        Press("Ctrl+Home Shift+Down Shift+Down Ctrl+Shift+I");
        EXPECT_EQ(shown(), "        one\n        two\nthree\nfour\nfive\n");
        Press("Ctrl+Z Ctrl+Z");
        EXPECT_EQ(shown(), Lines);
        Screenshot("text-edits-two-views");
        EXPECT_EQ(first.StatusBar().PanelText(spModified), "");
    });
    EXPECT_EQ(Read("v.txt"), Lines);
}

TEST_F(TextEdits, EncodingsAndLineEndsOutliveAReplaceAndAComment) {
    // The lengths are given because the text contains zero bytes, at which a plain literal would
    // end. Eight bytes make four UTF-16 units after the mark.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0b\0\r\0\n\0", 8);
    Run({"-NS", Write("crlf.pas", "a1 a2\r\n\tb;\r\n"), Write("bom.txt", "\xEF\xBB\xBFzz\n"), Write("w.txt", utf16)},
        [&] {
            Type("Q");
            Menu("FileSaveItem");
            ClickTab(1);
            Type("R");
            Menu("FileSaveItem");
            ClickTab(0);
            ExpectDialog("RplcDialog", [&](QWidget&) {
                Fill("SearchText", "a([0-9])");
                // The dialog receives \n and \1, a line break and the captured digit: "a1 a2"
                // becomes the lines "x", "1 x" and "2".
                Fill("ReplaceText", "x\\n\\1");
                Click("RegExp");
                Click("PromptOnReplace");
                Click("EntireScope");
                Click("ChangeAll");
            });
            Press("Ctrl+R");
            WaitForDialogs();
            // From the empty last line, Up goes to the line of b and Shift+Up selects back to the
            // start of "2", so that line alone is commented. The unindent then finds no blanks
            // before "//2" and changes nothing.
            Press("Ctrl+End Up Shift+Up Ctrl+/");
            Press("Ctrl+Shift+U");
            Menu("FileSaveItem");
        });
    EXPECT_EQ(Read("w.txt"), std::string("\xFF\xFE", 2) + std::string("Q\0a\0b\0\r\0\n\0", 10));
    EXPECT_EQ(Read("bom.txt"), "\xEF\xBB\xBFRzz\n");
    EXPECT_EQ(Read("crlf.pas"), "x\r\n1 x\r\n//2\r\n\tb;\r\n");
}

TEST_F(TextEdits, ALongLineIsReplacedAllOverAndBackInOneStep) {
    std::string line;
    for (int word = 0; word < 100'000; ++word)
        line += "ab ";
    Run({"-NS", Write("l.txt", line + "\n" + line + "\n")}, [&] {
        // The Z makes an undo step of its own before the replace, and lengthens the first line
        // only; the sizes below are taken from the second, 100,000 words of three characters and
        // then of two.
        Press("End");
        Type("Z");
        ExpectDialog("RplcDialog", [&](QWidget&) {
            Fill("SearchText", "ab");
            Fill("ReplaceText", "c");
            Click("PromptOnReplace");
            Click("EntireScope");
            Click("ChangeAll");
        });
        Press("Ctrl+R");
        WaitForDialogs();
        EXPECT_EQ(Editor().Lines().Get(1).size(), 200'000u);
        Press("Ctrl+Z");
        EXPECT_EQ(Editor().Lines().Get(1).size(), 300'000u);
        // The caret goes back to the first place replaced, and with the redo to the end of the last.
        EXPECT_EQ(Caret(), "1:1");
        Press("Ctrl+Shift+Z");
        EXPECT_EQ(Editor().Lines().Get(0), ReplaceStr(line, "ab", "c") + "Z");
        // The second line ends with "c " and has 200,000 characters, so the place behind its last
        // c is column 200,000.
        EXPECT_EQ(Caret(), "2:200000");
        // The first undo takes back the whole replace, the second the Z.
        Press("Ctrl+Z Ctrl+Z");
        EXPECT_EQ(Modified(), "");
    });
}

}  // namespace
