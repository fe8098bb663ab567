/*
 * Runs the editor kernel on one view and checks its editing calls by their effect on the text, the
 * undo steps, the block, the clipboard and the saved bookmarks and folds. Most tests load text
 * from a memory stream, act on the view and write the whole buffer back to compare it. The fixture
 * builds a fresh kernel and editor for each test and ends the kernel after it. The search test
 * stands apart and uses a bare view.
 */
#include <gmock/gmock.h>

#include <optional>

#include "base/Streams.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTrackr.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tests/support/Gui.h"
#include "ui/Clipboard.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

struct Kernel : testing::Test {
    Kernel() {
        NeedApplication();
        InitEditorKernel();
        NewEditor(View);
        View.Editor->EdModes.Set(TEdMode::OverwriteBlocks);
    }
    // The body runs before the members are destroyed, so View still exists while the kernel shuts
    // down.
    ~Kernel() override { DoneEditorKernel(); }

    void Load(std::string text) {
        TMemoryStream stream(std::move(text));
        ReadFromStream(View, stream);
        HomeCursor(View);
    }

    std::string Text(bool preserveEnds = true) {
        TMemoryStream stream;
        WriteToStream(View, stream, preserveEnds);
        return stream.Bytes();
    }

    TEkView View;
};

TEST_F(Kernel, EvaluationsOfOneKindShareAnUndoStep) {
    Load("abcdef");
    Delete(View);
    Delete(View);
    // Moving the caret closes the run of deletes. The text goes "abcdef", "cdef", then "cef", so
    // the first Undo returns only the "d" and the second returns "ab" together.
    GotoLineCol(View, 1, 2);
    Delete(View);
    Undo(View);
    EXPECT_EQ(Text(), "cdef");
    Undo(View);
    EXPECT_EQ(Text(), "abcdef");
    EndCursor(View);
    EXPECT_FALSE(Delete(View));
}

TEST_F(Kernel, AWriterCountsBytesAndPassesAPagesLock) {
    Load("0123\n456\n漢字");
    View.Editor->LockRefCount = -1;
    TEdFile file;
    SeekTo(View, file, 2, TSeekOrigin::Start);
    // The number is a count from the current place, not an end offset: 4 bytes from offset 2 are
    // "23", the line end and "4". The inserted CR LF counts as one byte, so Pos is 2 + 3 = 5. The
    // next seek keeps "56\n", and the last delete stops at the end of the text although it asks
    // for 1000.
    DeleteTo(View, file, 4);
    InsertAt(View, file, "a\r\nb");
    EXPECT_EQ(file.Pos, 5);
    SeekTo(View, file, 3, TSeekOrigin::Current);
    DeleteTo(View, file, 1000);
    EXPECT_EQ(Text(), "01a\nb56\n");
}

TEST_F(Kernel, PositionsConvertOnLongLinesAndBeyondTheEnd) {
    Load("\t" + std::string(5000, 'x') + "\r\nb\nc\r\n");
    EXPECT_EQ(EdPosToCharPos(View, {4009, 0}), (TCharPos{4001, 1}));
    EXPECT_EQ(CharPosToEdPos(View, {4001, 1}), (TEdPos{4009, 1}));
    GotoCharPos(View, {3, 9});
    EXPECT_EQ(View.Cursor, (TEdPos{1, 5}));
    EXPECT_THAT(Text(false), testing::EndsWith("x\r\nb\r\nc\r\n\r\n"));
}

TEST_F(Kernel, MarksWordsAndLines) {
    Load("  one two_2;\nlast");
    // The caret stands on a blank, so the next word is taken. Column 9 below lies inside "two_2",
    // and there the whole word is marked.
    MarkWord(View);
    EXPECT_EQ(WriteBlockToString(View), "one");
    GotoLineCol(View, 1, 9);
    MarkWord(View);
    EXPECT_EQ(WriteBlockToString(View), "two_2");
    EXPECT_EQ(GetAttributeAtPos(View, {7, 1}, false, true, false).Element, 15);
    EXPECT_EQ(GetAttributeAtPos(View, {7, 1}, true, true, false).Element, 14);
    MarkCurrentLine(View);
    EXPECT_EQ(WriteBlockToString(View), "  one two_2;\n");
    // The first call leaves the caret on the next line, so repeating it walks down the text. The
    // last line has no line end to include.
    MarkCurrentLine(View);
    EXPECT_EQ(WriteBlockToString(View), "last");
}

TEST_F(Kernel, PasteReplacesTheBlockInOneStepAndKeepsColumns) {
    const TObject owner;
    Load("ab\ncd\nxy");
    // With true the columns count from 1 and with false from 0, so this block holds "a" and "c"
    // while the next one holds only "d".
    SetBlockDescription(View, {TBlockType::Column, {true, {1, 1}, {2, 2}}});
    ClipCopy(View);
    SetBlockDescription(View, {TBlockType::NonInclusive, {false, {1, 2}, {2, 2}}});
    std::optional<TPasteEnd> end;
    ClipPaste(View, owner, [&end](TPasteEnd done) { end = done; });
    EXPECT_EQ(end, TPasteEnd::Pasted) << "our own text is pasted at once";
    EXPECT_EQ(Text(), "ab\nca\nxcy");
    EXPECT_FALSE(BlockIsMarked(View));
    EXPECT_EQ(GetBlockType(View), TBlockType::NonInclusive);
    Undo(View);
    // One Undo brings back both the text and the marked block, which the append then adds to
    // "a\nc".
    EXPECT_EQ(WriteBlockToString(View), "d");
    ClipAppend(View, owner);
    EXPECT_EQ(ClipboardText(), "a\ncd");

    View.Editor->OnQueryEdit = [](TQueryEdit edit, std::string_view) { return edit != TQueryEdit::InsertText; };
    ClipPaste(View, owner, [&end](TPasteEnd done) { end = done; });
    EXPECT_EQ(end, TPasteEnd::Refused);
    // The marked "d" is still there: a refused insertion must not leave the block deleted.
    EXPECT_EQ(Text(), "ab\ncd\nxy");
}

TEST_F(Kernel, BookmarksAndFoldsSurviveAsText) {
    std::string text = "a\n\tb\nc\nd\ne\nf", folds = R"({{2,1},{4,1},{'it\'s \{x\}'}})";
    Load(text);
    InsertSavedBookmarks(View, "{3,2,9}{4,5,0} {99,1,1}{");
    InsertSavedElisions(View, folds + "{{5,0},{5,1},{''}}{{5,0},{70,1},{''}}junk");
    EXPECT_EQ(PrintBookmarks(View), "{3,2,9}");
    EXPECT_EQ(PrintElisions(View), folds);
    EXPECT_EQ(View.Cursor, (TEdPos{1, 1}));
    EXPECT_EQ(LVecPosFromLine(View, 5), 2);
    EXPECT_EQ(ElisionLineIncrement(View, 1, 2), 0);
    EXPECT_EQ(ElisionLineIncrement(View, 1, 3), 2);

    Load(text);
    InsertSavedElisions(View, "");
    EXPECT_TRUE(IsElisionTreePresent(View));
    EXPECT_TRUE(BookmarkGoto(View, 3));
    // The mark outlived the reload, and the jump put the caret on it. Recording it again at the
    // same place removes it.
    EXPECT_FALSE(BookmarkRecord(View, 3, true));
    EXPECT_EQ(PrintBookmarks(View), "");
}

TEST_F(Kernel, ATrackerReportsMovesAndDeletedLines) {
    Load("a\nb\nc\nd");
    TEdTracker tracker(&View);
    for (int line : {1, 2, 3})
        tracker.Add(line, 0, nullptr);
    std::vector<std::pair<int, int>> moves;
    tracker.OnLineMoved = [&](int from, int to, void*& data) {
        moves.emplace_back(from, to);
        data = this;
        if (from == 3)
            tracker.Delete(0);
    };
    EkEval(View, {TReplaceRangeArgs{{{0, 2}, {0, 3}}, ""}});
    EXPECT_THAT(moves, ElementsAre(std::pair(3, 2), std::pair(2, -1)));
    EXPECT_EQ(tracker.GetData(1), this);
    // The new entry takes index 0 without making the list longer, so index 2 stays out of range.
    EXPECT_EQ(tracker.Add(1, 1, nullptr), 0);
    EXPECT_THROW(tracker.GetData(2), Exception);
    KillEditor(View);
    EXPECT_EQ(tracker.GetEditBuffer(), nullptr);
}

TEST_F(Kernel, AFailedSaveSaysWhy) {
    struct TFullDisk : TMemoryStream {
        void Write(std::string_view) override { throw Exception("No space left"); }
    } stream;
    EXPECT_THAT([&] { WriteToStream(View, stream, true); },
                testing::ThrowsMessage<EEditorError>("Cannot save file\nNo space left"));
}

TEST(BriefSyntax, FindsWhatItSays) {
    const struct {
        std::string pattern, text, found;
    } cases[] = {
        {"a.b", "axb a^b a.b", "a.b"}, {"<f(?)*;>", "f(x) + 1;", "f(x) + 1;"},
        {"[~a.*]b@", "a.*cbb", "cbb"}, {"\\<\\d", "1<d", "<d"},
        {"x@", "abxx", "xx"},
    };
    TEkView view;
    for (const auto& [pattern, text, found] : cases) {
        TStringMatch match = SearchString(view, sfRegExp, true, text, pattern);
        EXPECT_EQ(text.substr(match.MatchStart, match.Length), found) << pattern;
    }
    EXPECT_EQ(BriefToEk("a?", {}), "a?");
}

}  // namespace
}  // namespace tavrin
