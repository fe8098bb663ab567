/*
 * Tests the editor with random commands, and its text store with awkward input. One test makes
 * each edit both in the editor and in TModel, a plain string with its own undo lists, and after
 * every step compares text, markers and positions. The other runs commands that no model predicts,
 * and checks that undoing everything gives back the original bytes and redoing everything gives
 * the edited ones. The random choices come from one generator seeded by the test parameter, so a
 * failing seed can be run again. The last tests load and save texts whole and make a load fail.
 */
#include <cctype>
#include <random>

#include "TestEditor.h"
#include "base/Errors.h"

namespace qvreditu {
namespace {

/// A plain string with tracked offsets, and the steps of edits that made it.
struct TModel {
    // Both texts are kept so that swapping them turns an edit into its own reverse.
    struct TEdit {
        size_t Offset;
        std::string Removed, Inserted;
    };
    using TStep = std::vector<TEdit>;

    // Offsets at or past the end of the removed text shift by the change in size, those inside it
    // fall back to its start, and earlier ones stay. If three bytes at 5 become one, 8 goes to 6,
    // 6 goes to 5 and 4 stays. An insertion exactly at a tracked offset pushes it along. The
    // difference may wrap below zero as a size_t, but the sum still comes out right.
    void Apply(const TEdit& edit) {
        Text.replace(edit.Offset, edit.Removed.size(), edit.Inserted);
        for (size_t& tracked : Tracked) {
            if (tracked >= edit.Offset + edit.Removed.size())
                tracked += edit.Inserted.size() - edit.Removed.size();
            else
                tracked = std::min(tracked, edit.Offset);
        }
    }

    /// One step of undo, made of edits that apply in turn.
    void Do(TStep step) {
        // A step that changes nothing is not recorded and leaves Undone alone, so upper-casing
        // "BC" does not take away the chance to redo.
        std::erase_if(step, [](const TEdit& edit) { return edit.Removed == edit.Inserted; });
        if (step.empty())
            return;
        for (const TEdit& edit : step)
            Apply(edit);
        Done.push_back(std::move(step));
        Undone.clear();
    }

    TEdit Edit(size_t from, size_t to, std::string text) const { return {from, Text.substr(from, to - from), text}; }
    void Replace(size_t from, size_t to, std::string text) { Do({Edit(from, to, std::move(text))}); }

    // The destination is an offset in the text before the move, and must lie outside the moved
    // range. The second edit applies after the removal, so a later destination shrinks by the
    // moved size: moving bytes 1 to 3 of "abcd" to 4 inserts "bc" at 2 and gives "adbc".
    void Move(size_t from, size_t to, size_t destination) {
        std::string moved = Text.substr(from, to - from);
        TEdit removal = Edit(from, to, "");
        Do({removal, {destination < from ? destination : destination - moved.size(), "", moved}});
    }

    /// Upper-cases each line's part of the range on its own, as the editor does.
    void UpperCase(size_t from, size_t to) {
        TStep step;
        for (size_t start = from; start < to;) {
            // Without a further line end, find returns npos and the minimum ends the part at to.
            // The line ends themselves stay outside the edits, so a tracked offset falls back at
            // most to the start of its own line's part.
            size_t end = std::min(Text.find('\n', start), to);
            std::string part = Text.substr(start, end - start);
            std::ranges::transform(part, part.begin(), [](unsigned char c) { return std::toupper(c); });
            step.push_back(Edit(start, end, part));
            start = end + 1;
        }
        Do(std::move(step));
    }

    // Serves undo and redo alike. The last edit is reversed first, because each offset holds only
    // for the text that the edits before it left. The step is stored already turned round, so a
    // call with the two lists exchanged applies it the other way.
    void Reverse(std::vector<TStep>& from, std::vector<TStep>& to) {
        if (from.empty())
            return;
        TStep step = std::move(from.back());
        from.pop_back();
        std::ranges::reverse(step);
        for (TEdit& edit : step) {
            std::swap(edit.Removed, edit.Inserted);
            Apply(edit);
        }
        to.push_back(std::move(step));
    }

    // The line counts from 1 and the byte within it from 0: offset 4 of "ab\ncd" is {1, 2}. On the
    // first line rfind gives npos, and adding 1 wraps it to 0, the start of the text. Only \n ends
    // a line here, so the model's texts must hold no \r.
    TCharPos PosOf(size_t offset) const {
        std::string_view before = std::string_view(Text).substr(0, offset);
        return {static_cast<int>(offset - (before.rfind('\n') + 1)),
                static_cast<int>(std::ranges::count(before, '\n')) + 1};
    }

    std::string Text;
    std::vector<size_t> Tracked;
    std::vector<TStep> Done, Undone;
};

class Model : public testing::TestWithParam<unsigned> {
protected:
    size_t Below(size_t limit) { return Random() % limit; }

    std::string RandomText(size_t pieces, std::initializer_list<std::string_view> alphabet) {
        std::string text;
        while (pieces--)
            text += alphabet.begin()[Below(alphabet.size())];
        return text;
    }

    /// Mostly a few bytes, at times enough to span several chunks.
    size_t RandomSize() { return Below(Below(12) ? 8 : 3000); }

    std::mt19937 Random{GetParam()};
    // KeepTrailingBlanks is needed because the model would not know of blanks that the editor
    // takes away when the caret leaves a line.
    TTestEditor Editor{"", {TEdMode::PersistentBlocks, TEdMode::KeepTrailingBlanks}};
};

TEST_P(Model, EditsBlocksUndoAndRedoAgreeWithAString) {
    auto someText = [&](size_t size) { return RandomText(size, {"a", "bc ", "\t", "\n", "\n"}); };
    TModel model{someText(3000)};
    Editor.Load(model.Text);
    TEditorBuffer& buffer = Editor.Buffer();
    std::vector<int> markers;
    TTrackTable table;
    buffer.TrackTables.Attach(table);
    for (int n = 0; n < 10; ++n)
        markers.push_back(buffer.Markers.Add(model.PosOf(model.Tracked.emplace_back(Below(model.Text.size())))));
    table.Positions.resize(markers.size());

    for (int step = 0; step < 600; ++step) {
        size_t from = Below(model.Text.size() + 1), to = std::min(from + RandomSize(), model.Text.size());
        TCharPos start = model.PosOf(from), after = model.PosOf(to);
        // The table is filled anew at each step, since an edit can set an entry's line to 0 for
        // good. The markers are added once and must survive all 600 steps.
        std::ranges::transform(model.Tracked, table.Positions.begin(), [&](size_t at) { return model.PosOf(at); });
        Editor.Run({TSetMarkedRangeArgs{false, false, start, after}, TEdOp::HighlightBlock, TGoToCharPosArgs{start}});
        ASSERT_EQ(Editor.BlockText(), model.Text.substr(from, to - from));
        std::string text = someText(RandomSize());
        size_t elsewhere = Below(model.Text.size() + 1);

        switch (Below(10)) {
            case 0:
                Editor.Run({TUIInsertTextArgs{text}});
                model.Replace(from, from, text);
                break;
            case 1:
                Editor.Run({TDeleteBlockArgs{}});
                model.Replace(from, to, "");
                break;
            case 2:
                Editor.Run({TGoToCharPosArgs{model.PosOf(elsewhere)}, TEdOp::CopyBlock});
                model.Replace(elsewhere, elsewhere, model.Text.substr(from, to - from));
                break;
            case 3:
                Editor.Run({TEdOp::BackspaceDelete});
                // At offset 0 there is nothing to delete, so the range is empty and the model
                // records no step.
                model.Replace(from - (from > 0), from, "");
                break;
            case 4:
                Editor.Run({TEdOp::DeleteChar});
                model.Replace(from, std::min(from + 1, model.Text.size()), "");
                break;
            case 5:
                // A block cannot move into itself.
                if (elsewhere < from || elsewhere > to) {
                    Editor.Run({TGoToCharPosArgs{model.PosOf(elsewhere)}, TEdOp::MoveBlock});
                    model.Move(from, to, elsewhere);
                }
                break;
            case 6:
                Editor.Run({TEdOp::UpperCaseBlock});
                model.UpperCase(from, to);
                break;
            case 7:
            case 8:
                Editor.Run({TEdOp::Undo});
                model.Reverse(model.Done, model.Undone);
                break;
            // Redo has work only when no edit has come since the last Undo, because Do empties
            // Undone.
            default: Editor.Run({TEdOp::Redo}); model.Reverse(model.Undone, model.Done);
        }
        // Closes the undo step, so that one pass of the loop is one step in the editor as it is in
        // the model.
        Editor.Run({TEdOp::EndMac});

        ASSERT_EQ(Editor.Text(), model.Text) << "step " << step;
        ASSERT_EQ(buffer.Text().End(), model.PosOf(model.Text.size()));
        // Undoing every step must lead back to the loaded text and clear the flag with it.
        ASSERT_EQ(buffer.ModifyFlags.Has(TModifyFlag::Modified), !model.Done.empty());
        for (size_t n = 0; n < markers.size(); ++n) {
            TCharPos expected = model.PosOf(model.Tracked[n]);
            ASSERT_EQ(buffer.Markers.Get(markers[n]), expected) << "step " << step;
            ASSERT_EQ(buffer.Text().OffsetOf(expected), model.Tracked[n]);
            ASSERT_EQ(buffer.Text().PosOf(model.Tracked[n]), expected);
            if (table.Positions[n].LineNum != 0)
                ASSERT_EQ(table.Positions[n], expected);
        }
    }
}

TEST_P(Model, AnyCommandsOnAnyBytesCanBeUndoneAndRedone) {
    std::string original = RandomText(400, {"a", "Word ", "\t", "\n", "\r", "\r\n", "漢", "e\u0301", "\xFF", "(", ")"});
    Editor.Load(original);
    TEditorBuffer& buffer = Editor.Buffer();
    buffer.PairTable = {{1, true, false, '(', 0, 0, ')'}};
    buffer.FreezeLines();
    TEkView other;
    other.Attach(Editor.View);
    TPaintContext context;

    for (int step = 0; step < 4000; ++step) {
        auto somewhere = [&] {
            return TCharPos{static_cast<int>(Below(14)), static_cast<int>(Below(buffer.LastLine() + 2))};
        };
        std::string text = RandomText(Below(4), {"x", " ", "\t", "\r", "\n", "é"});
        TElision block{{somewhere(), somewhere()}, {}, true};
        auto op = static_cast<TEdOp>(Below(0x86));
        const TEdCmd commands[] = {op,
                                   op,
                                   op,
                                   op,
                                   TEdOp::HighlightBlock,
                                   TGoToCharPosArgs{somewhere()},
                                   TLiteralCharArgs{text},
                                   TInsertBufferArgs{text},
                                   TSetBlockTypeArgs{static_cast<TBlockType>(Below(4))},
                                   TSetMarkedRangeArgs{Below(2) == 0, false, somewhere(), somewhere()},
                                   TIndentArgs{static_cast<int>(Below(9)) - 4},
                                   TCursorSkipArgs{static_cast<int>(Below(0x40))},
                                   TMatchPairArgs{true},
                                   TElisionBlockArgs{TElisionOp::Add, &block},
                                   TElideLinesArgs{Below(2) == 0, TElideScope::Cursor}};
        if (op == TEdOp::ClearBuffer)
            continue;
        auto mode = static_cast<TEdMode>(Below(11));
        // The modes change between steps, so Undo and Redo often run under other modes than the
        // edit did and must not depend on them.
        buffer.EdModes.Set(mode, Below(2));
        buffer.EdModes.Set(TEdMode::CursorAfterEOF, Below(2));
        // About one command in four goes through the second view. Both views work on one buffer,
        // so the Undo loops below also take back what was done there.
        TEkView& view = Below(4) ? Editor.View : other;
        Editor.Engine.EkEval(view, {commands[Below(std::size(commands))], TEdOp::EndMac});
        Editor.Engine.EkBeginPaint(view, context, true);
        Editor.Engine.EkGetLineContents(view, view.Cursor.LineNum, context, true);
        ASSERT_TRUE(std::ranges::is_sorted(context.AttrVec, {}, &TAttrEntry::ToCol));
    }

    // The random run may stop with steps still undone. Redoing them first makes edited the newest
    // text, the one that the last loop must reach again.
    while (Editor.Run({TEdOp::Redo}) == TEdResult::Ok) {
    }
    std::string edited = Editor.Text();
    // The line count kept up through thousands of edits must equal that of the same bytes loaded
    // afresh, also where edits joined or split a CR LF.
    EXPECT_EQ(buffer.LastLine(), TTestEditor(edited).Buffer().LastLine());
    while (Editor.Run({TEdOp::Undo}) == TEdResult::Ok) {
    }
    EXPECT_EQ(Editor.Text(), original);
    while (Editor.Run({TEdOp::Redo}) == TEdResult::Ok) {
    }
    EXPECT_EQ(Editor.Text(), edited);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Model, testing::Values(1, 2, 3, 4));

TEST(TextStore, LoadThenSaveIsTheIdentity) {
    // A line end at the end of the text opens one more, empty line, so six line ends count as 7
    // lines, but the empty text has 0. The third string gives its length because a NUL would
    // otherwise cut it short.
    const struct {
        std::string text;
        int lines;
    } cases[] = {
        {"", 0},
        {"no line end", 1},
        {"a\r\nb\nc\rd\n\r\r\n", 7},
        {std::string("nul\0 \xC3 \xFF\xFE\n\xE2\x82", 12), 2},
        {"short\n" + std::string(10 << 20, 'x') + "\r\nshort", 3},
    };
    for (const auto& [text, lines] : cases) {
        // Pieces of one byte cut every CR LF in two.
        TTestEditor editor;
        editor.Load(text, text.size() < 100 ? 1 : 1 << 20);
        std::string saved;
        queries::WriteText(editor.Buffer(), true, [&](std::string_view bytes) { saved += bytes; });
        // Comparing with == keeps a failure from printing the ten megabytes of the last row.
        EXPECT_TRUE(saved == text) << lines;
        EXPECT_EQ(editor.Buffer().NLines, lines);
    }
}

TEST(TextStore, ALoadThatFailsLosesNothing) {
    TTestEditor editor("kept");
    // The exception from the reader must pass out through Run, and the old text may be given up
    // only once reading has succeeded.
    TEkReadProc failing = [](char*, size_t) -> size_t { throw Exception("Input/output error"); };
    EXPECT_THROW(editor.Run({TReadBufferArgs{&failing}}), Exception);
    EXPECT_EQ(editor.Text(), "kept");
}

}  // namespace
}  // namespace qvreditu
