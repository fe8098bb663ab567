/*
 * Works the focused editor with mouse and keys and checks selection, dragging, the gutter,
 * breakpoints, markers and typing. Helpers turn a line and cell, both counted from 1, into a point
 * of the viewport, send events there and settle before returning. Results are read from the text,
 * the status bar, the saved file or the colour behind a cell.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tests/journeys/editor-window/EditWindows.h"
#include "ui/Clipboard.h"
#include "ui/QtText.h"

namespace {

/// The mouse and the screen of the editor that has the focus.
class EditorControl : public EditorWindow {
protected:
    static QWidget* Client() { return Editor().viewport(); }

    /// The left edge of a cell, half way down its row.
    static QPoint At(int line, int cell) {
        // One pixel to the right of the edge keeps the point inside the cell.
        return {Editor().Geometry().XFromCol(cell) + 1, Editor().Geometry().LineRect(line).center().y()};
    }
    /// Where breakpoints are toggled.
    static QPoint InGutter(int line) { return {Editor().Geometry().Gutter().Glyphs / 2, At(line, 1).y()}; }

    static void Click(QPoint point, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(Client(), Qt::LeftButton, keys, point);
        Settle();
    }
    static void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(Client(), Qt::LeftButton, keys, from);
        // A move has no button of its own but must report the left one as held; otherwise the
        // editor would see a plain hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, to, Client()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, keys);
        QApplication::sendEvent(Client(), &move);
        QTest::mouseRelease(Client(), Qt::LeftButton, keys, to);
        Settle();
    }

    /// What the user sees behind the top left corner of a cell.
    static TColor Behind(int line, int cell) {
        Settle();
        // The pixel lies one in from the cell's top and left edges, where a letter seldom reaches,
        // so it shows the background.
        const QImage picture = Client()->grab().toImage();
        return FromQColor(
            picture.pixelColor(Editor().Geometry().XFromCol(cell) + 1, Editor().Geometry().LineRect(line).top() + 1));
    }
    static TColor Background(int element) { return Editor().ViewOptions().SyntaxAttributes()[element].BackgroundColor; }

    static std::string Text() {
        TStrings lines;
        // The empty line after a final line break counts as a line, so joining gives the break
        // back and the result can be compared with the whole file.
        for (int index = 0; index < Editor().Lines().Count(); ++index)
            lines.push_back(Editor().Lines().Get(index));
        return Join(lines, "\n");
    }
};

TEST_F(EditorControl, TheMouseSelectsAndDragsAndEachEditUndoesInOneStep) {
    const std::string original = "one two\nthree four\nfive six\n";
    Run({"-NS", Write("Blocks.pas", original)}, [&] {
        // The end cell is not included: from 1 to 4 takes the three letters of "one".
        Drag(At(1, 1), At(1, 4));
        EXPECT_EQ(Editor().Block().Text(), "one");
        // The press falls inside the selection, so this drag moves the text instead of selecting
        // anew. With Ctrl, further down, it copies.
        Drag(At(1, 2), At(3, 1));
        EXPECT_EQ(Text(), " two\nthree four\nonefive six\n");
        Press("Ctrl+Z");
        EXPECT_EQ(Text(), original);

        Drag(At(1, 1), At(1, 4));
        Drag(At(1, 2), At(2, 7), Qt::ControlModifier);
        EXPECT_EQ(Text(), "one two\nthree onefour\nfive six\n");
        Press("Ctrl+Z");
        EXPECT_EQ(Text(), original);

        // Alt selects a column block: cells 5 to 7 of both lines, which are "two" and "e f".
        Drag(At(1, 5), At(2, 8), Qt::AltModifier);
        Press("Ctrl+C");
        EXPECT_EQ(ClipboardText(), "two\ne f");
        // Cell 9 is just past "five six". The block's second row lands in the empty line below,
        // which is filled with eight spaces to reach the same column.
        Click(At(3, 9));
        Press("Ctrl+V");
        EXPECT_EQ(Text(), "one two\nthree four\nfive sixtwo\n        e f");
        Press("Ctrl+Z");
        EXPECT_EQ(Text(), original);

        Click(At(1, 3));
        // The selection begins and ends in the middle of lines, yet both lines are commented from
        // their start.
        Press("Shift+Down Ctrl+/");
        EXPECT_EQ(Text(), "//one two\n//three four\nfive six\n");
        Press("Ctrl+Z");
        EXPECT_EQ(Text(), original);
        Press("Ctrl+S");
    });
    // Saving after the undos shows that no padding or comment sign stayed behind.
    EXPECT_EQ(Read("Blocks.pas"), original);
}

TEST_F(EditorControl, MarksInTheGutterMoveWithTheirLinesAndABracketShowsItsMate) {
    Run({"-NS", Write("Marks.pas", "begin\n  Greet('x');\n  Greet(Name);\nend.\n")}, [&] {
        Click(InGutter(2));
        EXPECT_EQ(Behind(2, 10), Background(aiEnabledBreak));
        Click(At(3, 3));
        Press("Shift+Ctrl+1");
        EXPECT_EQ(GetMarkerLines(*Editor().EkView())[1], 3);

        Click(At(1, 1));
        // Two new lines above everything move the marker from 3 to 5 and the breakpoint from 2 to
        // 4.
        Press("Return Return");
        EXPECT_EQ(GetMarkerLines(*Editor().EkView())[1], 5);
        EXPECT_EQ(Behind(4, 10), Background(aiEnabledBreak));
        EXPECT_NE(Behind(2, 10), Background(aiEnabledBreak));

        // In "  Greet(Name);" the brackets stand at cells 8 and 13. The caret is put at the first
        // and the second lights up, while cell 10 between them does not.
        Click(At(5, 8));
        EXPECT_EQ(Behind(5, 13), Background(aiBraceHighlight));
        EXPECT_NE(Behind(5, 10), Background(aiBraceHighlight));
        Press("Ctrl+S");
    });
    EXPECT_EQ(Read("Marks.pas"), "\n\nbegin\n  Greet('x');\n  Greet(Name);\nend.\n");
}

TEST_F(EditorControl, TheGutterMenuActsOnTheBreakpointOfTheLineItWasOpenedFor) {
    Run({"-NS", Write("Marks.pas", "begin\n  Greet('x');\n  Greet(Name);\nend.\n")}, [&] {
        // The actions of a filled menu stand at its top, and belong to their lists.
        const auto item = [](const char* name) -> QAction* {
            for (QAction* action : Top().Menus().LocalMenu().actions())
                if (action->objectName() == name)
                    return action;
            return nullptr;
        };
        const auto menuInGutter = [](int line) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, InGutter(line), Client()->mapToGlobal(InGutter(line)));
            QApplication::sendEvent(Client(), &event);
            Settle();
        };
        Click(InGutter(2));
        Click(InGutter(3));
        Click(At(3, 3));
        menuInGutter(3);
        // Stops here when the item is missing, as the next lines use the pointer.
        ASSERT_TRUE(item("BreakpointEnable"));
        EXPECT_TRUE(item("BreakpointEnable")->isEnabled());
        EXPECT_TRUE(item("BreakpointEnable")->isChecked());
        Choose("EditorLocalMenu", "BreakpointEnable");
        EXPECT_EQ(Behind(3, 10), Background(aiDisabledBreak));
        EXPECT_EQ(Behind(2, 10), Background(aiEnabledBreak));

        // Opened for the other line, the menu speaks of that line's breakpoint.
        Click(At(2, 3));
        menuInGutter(2);
        ASSERT_TRUE(item("BreakpointEnable"));
        EXPECT_TRUE(item("BreakpointEnable")->isChecked());
    });
}

TEST_F(EditorControl, AnyCharacterIsTypedAndTheUnitIsModifiedUntilSaved) {
    Run({"-NS", Write("Unit1.pas", "unit Unit1;\r\n\r\n{ a comment }\r\nend.\r\n")}, [&] {
        Press("Down");
        Type("x日😀");
        // AltGr gives "@" on many layouts; a dead key gives nothing until the key that completes its character.
        QTest::sendKeyEvent(QTest::Click, &Editor(), Qt::Key_At, QString("@"), Qt::GroupSwitchModifier);
        QTest::sendKeyEvent(QTest::Click, &Editor(), Qt::Key_Dead_Acute, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, &Editor(), Qt::Key_E, QString("é"), Qt::NoModifier);
        Settle();
        // The wide characters take two cells each: 1 + 2 + 2 for the typed text, 1 for "@" and 1
        // for "é" make 7, so the caret is at 8. The dead key adds nothing.
        EXPECT_EQ(ReplaceStr(Top().StatusBar().PanelText(spCaret), " ", ""), "2:8");
        Press("Down Down");
        EXPECT_EQ(Top().StatusBar().PanelText(spModified), "Modified");
        Press("Ctrl+S");
        // Saved once the file is on the disk.
        WaitFor([&] { return Top().StatusBar().PanelText(spModified).empty(); });
    });
    // The new text goes out as UTF-8 and the line breaks keep their original form.
    EXPECT_EQ(Read("Unit1.pas"), "unit Unit1;\r\nx日😀@é\r\n{ a comment }\r\nend.\r\n");
}

}  // namespace
