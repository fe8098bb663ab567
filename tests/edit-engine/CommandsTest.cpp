/*
 * Runs lists of editor commands on small texts and compares the text, caret, marked block, undo
 * history, line numbers and views that result with values written out by hand. The table tests
 * build a fresh TTestEditor for each row, so rows do not affect one another; the scrolling test
 * instead carries one editor through all its steps. A picture gives a text together with its
 * caret: | is the caret, and ~ is a blank before it that the text does not hold yet. Edits on the
 * two sides of an EndMac undo as separate steps unless GroupUndo joins them.
 */
#include <gmock/gmock.h>

#include "TestEditor.h"

namespace qvreditu {
namespace {

using enum TEdOp;
using enum TEdMode;
using TKeys = TLiteralCharArgs;

// CursorCharRight steps over whole characters, so e with its combining accent is one step, and it
// crosses line ends. CursorRight counts columns and may leave the text: two steps past "a" add
// nothing until x is typed, which then gives "a  x". Moving down keeps the column first held, so
// the caret passes through the tabbed line and comes back to column 3.
TEST(Commands, MoveAndTypeAsTheModesSay) {
    // Tab stops are four columns apart. A tab typed at column 2 of "a|b" becomes three blanks and
    // puts b in column 5, while UseTabCharacter stores a single tab. With OptimalFill the five
    // blanks before "a" become one tab and one blank on the next line.
    const struct {
        TEdModes modes;
        std::string before;
        std::vector<TEdCmd> commands;
        std::string after;
    } cases[] = {
        {{}, "a|漢e\u0301x", {CursorCharRight, CursorCharRight}, "a漢e\u0301|x"},
        {{}, "a|\nb", {CursorCharRight}, "a\n|b"},
        {{}, "a|\nb", {CursorRight, CursorRight, TKeys{"x"}}, "a  x|\nb"},
        {{}, "漢字|\nabcdef", {CursorDown}, "漢字\nabcd|ef"},
        {{}, "ab|c\n\tx\nabc", {CursorDown, CursorDown}, "abc\n\tx\nab|c"},
        {CursorInTabs, "ab|c\n\tx", {CursorDown, TKeys{"y"}}, "abc\n  y|\tx"},
        {CursorAfterEOF, "|a", {CursorDown, CursorDown, TKeys{"b"}}, "a\n\nb|"},
        {{},
         "|foo, bar",
         {TCursorSkipArgs{SkipRight | SkipWord}, TCursorSkipArgs{SkipRight | SkipNonWord}},
         "foo, |bar"},
        {{}, "a\n \n |b", {TCursorSkipArgs{SkipWhite | SkipStream}}, "a|\n \n b"},
        {{}, "a|\nb", {TCursorSkipArgs{SkipRight | SkipWord | SkipStream}}, "a\n|b"},
        {{}, "a|b", {TKeys{"\t"}}, "a   |b"},
        {UseTabCharacter, "a|b", {TKeys{"\t"}}, "a\t|b"},
        {{}, "var   x\n a|", {Align}, "var   x\n a    |"},
        {AutoIndent, "  a |", {TKeys{"\r"}}, "  a\n~~|"},
        // Redo puts the caret back where the command left it, in the indentation that is not yet text.
        {AutoIndent, "  a|", {TKeys{"\r"}, EndMac, Undo, Redo}, "  a\n~~|"},
        // The blanks that a move off the line takes away are part of the step, but the move's caret is not.
        {{}, "a|\nbcd", {TKeys{"x "}, EndMac, CursorDown, EndMac, Undo, Redo}, "ax|\nbcd"},
        {AutoIndent, "  a|\nb", {TKeys{"\r"}, EndMac, CursorDown, EndMac, Undo, Redo}, "  a\n~~|\nb"},
        {AutoIndent, "  a| b", {TKeys{"\r"}}, "  a\n  |b"},
        {AutoIndent, "  |a", {TKeys{"\r"}}, "\n  |a"},
        {{AutoIndent, OptimalFill}, "     a|", {TKeys{"\rb"}}, "     a\n\t b|"},
        {AutoIndent, "  a|b", {TKeys{"\n"}}, "  a\n|b"},
        // A tab-indented line gives its tabs to the next, however the modes fill other indentation.
        {AutoIndent, "\ta|", {TKeys{"\rb"}}, "\ta\n\tb|"},
        {AutoIndent, "\t  a| b", {TKeys{"\r"}}, "\t  a\n\t  |b"},
        {AutoIndent, "\ta|", {TKeys{"\r\rb"}}, "\ta\n\n\tb|"},
        {BackspaceUnindents, "a\n  b\n     |c", {BackspaceDelete}, "a\n  b\n  |c"},
        {{AutoIndent, BackspaceUnindents}, "  a\n    b|", {TKeys{"\r"}, BackspaceDelete}, "  a\n    b\n~~|"},
        {{}, "a\r\n|b", {BackspaceDelete}, "a|b"},
        {{}, "a|\nb", {CursorRight, DeleteChar}, "a |b"},
        {{}, "a|\nb \nc", {TKeys{"  "}, CursorDown, CursorDown, LeftOfLine}, "a\nb \n|c"},
        {KeepTrailingBlanks, "a|\nb", {TKeys{" "}, CursorDown, LeftOfLine}, "a \n|b"},
        {{}, "a\r\n|", {TUIInsertTextArgs{"b\nc\rd"}}, "a\r\nb\r\nc\r\nd|"},
        {OverwriteBlocks, "|abc", {ExtendBlockBeg, CursorRight, ExtendBlockEnd, HighlightBlock, TKeys{"x"}}, "x|bc"},
        {OverwriteBlocks,
         "|abc",
         {ExtendBlockBeg, CursorRight, ExtendBlockEnd, HighlightBlock, CursorRight, TKeys{"x"}},
         "abx|c"},
        {{},
         "|a",
         {TIfArgs{TEdQuery::CursorAtEOL, 1, 3, 1}, TIfArgs{TEdQuery::CursorAtBOL, 1, 1, 1}, TKeys{"1"}, TKeys{"2"},
          TKeys{"3"}, TKeys{"4"}},
         "34|a"},
        {{}, "|", {TKeys{"1"}, Redo, TKeys{"2"}}, "1|"},  // a failure stops the list
    };
    for (const auto& [modes, before, commands, after] : cases) {
        TTestEditor editor("", modes);
        editor.LoadPicture(before);
        editor.Run(commands);
        EXPECT_EQ(editor.Picture(), after) << before;
    }
}

TEST(Commands, OverwritingReplacesWholeCharactersButNoLineEnd) {
    TTestEditor editor("漢\nb");
    editor.Buffer().EdModes.Set(InsertMode, false);
    editor.Type("xy");
    EXPECT_EQ(editor.Picture(), "xy|\nb");
}

TEST(Blocks, EachTypeIsReadDeletedAndMovedItsOwnWay) {
    using enum TBlockType;
    const struct {
        TBlockType type;
        std::string text, deleted, moved;
    } cases[] = {
        {NonInclusive, "bcd\n\tx\nefg", "a|h\nend", "ah\nebcd\n\tx\nefg|nd"},
        {Inclusive, "bcd\n\tx\nefgh", "a|\nend", "a\nebcd\n\tx\nefgh|nd"},
        {Line, "abcd\n\tx\nefgh\n", "|end", "abcd\n\tx\nefgh\ne|nd"},
        {Column, "bc\n  \nfg", "a|d\n  x\neh\nend", "ad\n  x\neh\ne|bcnd\n   \n fg"},
    };
    for (const auto& [type, text, deleted, moved] : cases) {
        TTestEditor editor("abcd\n\tx\nefgh\nend", PersistentBlocks);
        // The second position is where the caret ends up, here the upper corner, so the block is
        // marked backwards.
        editor.Select(type, {4, 3}, {2, 1});
        EXPECT_EQ(editor.BlockText(), text);
        editor.Run({TDeleteBlockArgs{}, EndMac});
        EXPECT_EQ(editor.Picture(), deleted);
        editor.Run({Undo, TGotoEdPosArgs{{2, 4}}, MoveBlock});
        EXPECT_EQ(editor.Picture(), moved);
        EXPECT_EQ(editor.BlockText(), text);
    }
}

TEST(Blocks, ExtendingDragsTheEndAtTheCaretAcrossTheOther) {
    TTestEditor editor("abcdef");
    // The block is "c" with the caret at its end, column 4. The first step left makes it empty,
    // and the next two carry the caret past the fixed end at column 3, so the block grows the
    // other way to "b" and "ab".
    editor.Select(TBlockType::NonInclusive, {3, 1}, {4, 1});
    for (std::string_view expected : {"", "b", "ab"}) {
        editor.Run({ExtendBlockBeg, CursorLeft, ExtendBlockEnd, HighlightBlock});
        EXPECT_EQ(editor.BlockText(), expected);
    }
}

TEST(Blocks, StayMarkedWhenIndentedOrRecased) {
    TTestEditor editor("a\n\n\té\nz");
    editor.Select(TBlockType::NonInclusive, {1, 4}, {1, 1});
    editor.Run({TIndentArgs{2}, ToggleCase});
    EXPECT_EQ(editor.BlockText(), "  A\n\n\t  É\n");
    editor.Run({TIndentArgs{-3}});
    EXPECT_EQ(editor.Picture(), "|A\n\n   É\nz");
}

TEST(UndoHistory, GroupsRunsOfTypingButNotAcrossMotionOrLines) {
    TTestEditor editor("", GroupUndo);
    editor.Type("ab");
    editor.Run({CursorLeft, CursorRight, EndMac});
    editor.Type("cd\ref");
    editor.Run({BackspaceDelete, EndMac, BackspaceDelete, EndMac, StartPlayback});
    editor.Type("x\ry");
    editor.Run({StopPlayback});
    // Newest first: the whole playback goes in one step, then both backspaces together, then "ef",
    // the line end, "cd" and "ab". "ab" and "cd" stay apart because the caret moved between them,
    // although it came back to the same place.
    for (std::string_view expected : {"abcd\n|", "abcd\nef|", "abcd\n|", "abcd|", "ab|", "|"}) {
        editor.Run({Undo});
        EXPECT_EQ(editor.Picture(), expected);
    }
    EXPECT_FALSE(editor.Buffer().UndoAvailable);
}

TEST(UndoHistory, KnowsTheSavedTextAndItsLines) {
    TTestEditor editor("", GroupUndo);
    TEditorBuffer& buffer = editor.Buffer();
    editor.Type("a");
    // Clearing the flags marks "a" as the saved text. The b typed next must not join the step of
    // the a, even under GroupUndo, or one Undo would jump from "ab" to "" and pass over the saved
    // state.
    buffer.ModifyFlags = {};
    editor.Run({ClearLineModifiedFlags});
    editor.Type("b");
    for (auto [op, saved] : {std::pair{Undo, true}, {Undo, false}, {Redo, true}, {Redo, false}}) {
        editor.Run({op});
        EXPECT_EQ(buffer.ModifyFlags.Has(TModifyFlag::Modified), !saved) << editor.Text();
        EXPECT_EQ(buffer.LineFlags(1), saved ? LineFlagSaved : LineFlagUnsaved) << editor.Text();
    }
}

TEST(UndoHistory, DropsTheOldestStepsAndTellsTheirClients) {
    std::vector<TEkExecuteOp> calls;
    TEkUndoRedoProc client = [&](TEkExecuteOp op) { calls.push_back(op); };
    TTestEditor editor;
    editor.Run({TSetUndoLimitArgs{2}, TKeys{"a"}, EndMac, TAddClientUndoOp{&client}, Undo, Redo});
    // With room for two steps, b pushes out the step of "a" and c pushes out the client's step,
    // which is when the client is told Destroy. Two Undos then take back c and b, and the third
    // finds nothing and fails.
    editor.Type("bc");
    EXPECT_THAT(calls, testing::ElementsAre(EKExecuteOpUndo, EKExecuteOpRedo, EKExecuteOpDestroy));
    EXPECT_EQ(editor.Run({Undo, Undo, Undo}), TEdResult::Failed);
    EXPECT_EQ(editor.Text(), "a");
    // The unmodified text was the empty one, and the step that led back to it is gone, so no Undo
    // can clear the flag.
    EXPECT_TRUE(editor.Buffer().ModifyFlags.Has(TModifyFlag::Modified));
}

TEST(UndoHistory, UndoTellsTheClientsOfAStepInReverseAndRedoInOrder) {
    std::vector<std::string> calls;
    const auto named = [&](std::string name) {
        // The name is captured by value because the parameter is gone once named() returns, while
        // calls is shared by reference so that both clients write to one list.
        return TEkUndoRedoProc([&calls, name](TEkExecuteOp op) {
            if (op != EKExecuteOpDestroy)
                calls.push_back(name + (op == EKExecuteOpUndo ? " undo" : " redo"));
        });
    };
    const TEkUndoRedoProc first = named("first"), second = named("second");
    TTestEditor editor;
    // Playback joins the two client entries and the typing between them into one step, so a single
    // Undo and a single Redo reach both clients.
    editor.Run({StartPlayback, TAddClientUndoOp{&first}, TKeys{"ab"}, TAddClientUndoOp{&second}, StopPlayback, Undo,
                Redo});
    EXPECT_THAT(calls, testing::ElementsAre("second undo", "first undo", "first redo", "second redo"));
    EXPECT_EQ(editor.Text(), "ab");
}

TEST(Editing, HeedsTheLockAndTheVeto) {
    TTestEditor editor("a");
    TReplaceRangeArgs writerEdit{{{0, 1}, {0, 1}}, "w"};
    editor.Buffer().LockRefCount = 1;
    EXPECT_EQ(editor.Run({writerEdit}), TEdResult::ReadOnly);
    // At 1 even the range replacement is turned away. At -1 it goes through, but typing is still
    // refused, which is why the final text is "wa" without an x.
    editor.Buffer().LockRefCount = -1;
    EXPECT_EQ(editor.Run({writerEdit, TKeys{"x"}}), TEdResult::ReadOnly);
    editor.Buffer().LockRefCount = 0;
    editor.Buffer().OnQueryEdit = [](TQueryEdit edit, std::string_view) { return edit != TQueryEdit::DeleteRight; };
    EXPECT_EQ(editor.Run({DeleteChar}), TEdResult::Refused);
    EXPECT_EQ(editor.Text(), "wa");
}

TEST(Lines, FlagsFrozenNumbersAndLineTrackersGoTogether) {
    const struct {
        TCharRange range;
        std::string text;
        int line;
    } cases[] = {
        {{{0, 2}, {0, 2}}, "\n", 3}, {{{1, 2}, {1, 2}}, "\n", 2}, {{{0, 1}, {0, 2}}, "", 1},
        {{{1, 2}, {0, 3}}, "", 2},   {{{0, 2}, {0, 3}}, "", 0},   {{{1, 1}, {1, 3}}, "\n\n\n", 0},
    };
    for (const auto& [range, text, line] : cases) {
        TTestEditor editor("a\nb\nc");
        TEditorBuffer& buffer = editor.Buffer();
        TTrackTable table{{{1, 2}}, true};
        buffer.TrackTables.Attach(table);
        buffer.SetLineFlags(2, 2);
        editor.Run({FreezeLineNumbers, TReplaceRangeArgs{range, text}});
        EXPECT_EQ(table.Positions[0].LineNum, line);
        for (int each = 1; each <= buffer.NLines; ++each) {
            EXPECT_EQ((buffer.LineFlags(each) & 2) != 0, each == line);
            EXPECT_EQ(buffer.RealToFrozen(each) == 2, each == line);
        }
        if (line)
            EXPECT_EQ(buffer.FrozenToReal(2), line);
        // Undo must give the line its frozen number back even in the rows where the line had been
        // lost.
        editor.Run({Undo});
        EXPECT_EQ(buffer.FrozenToReal(2), 2);
        EXPECT_EQ(buffer.RealToFrozen(2), 2);
    }
}

// A text read anew keeps the numbers of the lines that it shares with the old one, which the program built from the
// old text still runs by; a line that only it has is one made since. What tracks a line, as a breakpoint does, goes
// to where the line stands now, or for a line dropped, to where it stood.
TEST(Lines, AReloadKeepsTheFrozenNumbersOfTheLinesItKeeps) {
    const struct {
        std::string typed, reloaded;
        std::vector<int> frozen, tracked;
    } cases[] = {
        {"", "a\nb\nc\nd", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"", "x\ny\na\nb\nc\nd", {0, 0, 1, 2, 3, 4}, {3, 4, 5, 6}},
        {"", "a\nc\r\nd", {1, 3, 4}, {1, 2, 2, 3}},  // a line end of another kind is the same line
        {"", "a\nB\nx\nc\nd", {1, -1, -1, 3, 4}, {1, 2, 4, 5}},
        {"", "x\ny", {0, 0}, {1, 1, 1, 1}},
        {"", "", {0}, {1, 1, 1, 1}},
        {"new\n", "a\nnew\nx\nb\nc\nd", {1, -1, -1, 2, 3, 4}, {1, 2, 4, 5, 6}},  // typed since the build, and saved
    };
    for (const auto& [typed, reloaded, frozen, tracked] : cases) {
        TTestEditor editor("a\nb\nc\nd");
        TEditorBuffer& buffer = editor.Buffer();
        editor.Run({FreezeLineNumbers, TReplaceRangeArgs{{{0, 2}, {0, 2}}, typed}});
        int told = 0;
        // The flag in the second field makes the difference between the two tables: lines follows
        // its lines through the reload, while text holds plain positions that keep their numbers.
        TTrackTable lines{{}, true, [&] { ++told; }}, text{{}, false};
        for (int line = 1; line <= buffer.LastLine(); ++line)
            lines.Positions.push_back({1, line});
        text.Positions = lines.Positions;
        // The tables are attached after the typing, so told counts what the reload does and not
        // the edit before it.
        buffer.TrackTables.Attach(lines);
        buffer.TrackTables.Attach(text);
        editor.Load(reloaded);
        std::vector<int> linesNow;
        for (const TCharPos& pos : lines.Positions)
            linesNow.push_back(pos.LineNum);
        EXPECT_EQ(linesNow, tracked) << reloaded;
        const bool moved = linesNow != std::vector<int>{1, 2, 3, 4};
        EXPECT_EQ(told, moved ? 1 : 0) << "told of the move once: " << reloaded;
        EXPECT_EQ(text.Positions.back().LineNum, std::ssize(text.Positions)) << "positions in the text stay";
        ASSERT_TRUE(buffer.LinesAreFrozen()) << reloaded;
        EXPECT_TRUE(buffer.ChangedSinceFreeze());
        std::vector<int> numbers;
        for (int line = 1; line <= buffer.LastLine(); ++line)
            numbers.push_back(buffer.Text().Info(line).Frozen);
        EXPECT_EQ(numbers, frozen) << reloaded;
        for (int line = 1; line <= buffer.LastLine(); ++line)
            if (frozen[line - 1] > 0)
                EXPECT_EQ(buffer.FrozenToReal(frozen[line - 1]), line) << reloaded;
    }
    // Without a freeze there is nothing to keep.
    TTestEditor editor("a\nb");
    TTrackTable lines{{{0, 2}}, true};
    editor.Buffer().TrackTables.Attach(lines);
    editor.Load("b");
    EXPECT_FALSE(editor.Buffer().LinesAreFrozen());
    EXPECT_EQ(editor.Buffer().RealToFrozen(1), 1);
    EXPECT_EQ(lines.Positions[0].LineNum, 2);
}

TEST(Views, FollowEachOthersEditsAndOutliveEachOther) {
    TTestEditor editor("a\n\tb");
    TEkView other;
    other.Attach(editor.View);
    other.Cursor = {6, 2};
    other.WinTopLine = 2;
    // The new line end pushes the other view's caret and top line from 2 to 3. Deleting the tab
    // then takes four columns from the left of that caret, which goes from column 6 to 2 and still
    // stands after b.
    editor.Run({TUIInsertTextArgs{"\n"}, TGotoEdPosArgs{{1, 3}}, DeleteChar});
    editor.View.Detach();
    EXPECT_EQ(other.Cursor, (TEdPos{2, 3}));
    EXPECT_EQ(other.WinTopLine, 3);
    EXPECT_EQ(other.Editor->Text().Line(3), "b");
}

TEST(Views, ScrollNoMoreThanTheyMust) {
    TTestEditor editor(std::string(99, '\n'));
    const struct {
        std::vector<TEdCmd> commands;
        int top, line;
    } steps[] = {
        {{TGotoEdPosArgs{{1, 10}}, FixScreenPos}, 1, 10},
        {{CursorDown, FixScreenPos}, 2, 11},
        {{CenterFixScreenPos}, 2, 11},
        {{TGotoEdPosArgs{{1, 50}}, CenterFixScreenPos}, 46, 50},
        {{PageDown}, 55, 59},
        {{TopOfScreen, ScrollScreenDown}, 56, 56},
        {{EndCursor, FixScreenPos, PageDown}, 91, 100},
    };
    for (const auto& [commands, top, line] : steps) {
        editor.Run(commands);
        EXPECT_EQ(std::pair(editor.View.WinTopLine, editor.View.Cursor.LineNum), std::pair(top, line));
    }
}

}  // namespace
}  // namespace qvreditu
