#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <random>
#include <ranges>

#include "TestEditor.h"
#include "edit-engine/Tokenizer.h"

namespace qvreditu {
namespace {

using enum TEdOp;
using testing::ElementsAre;

/// Comments are in braces, and all else is an identifier.
struct TBraceTokenizer : TTokenizer {
    void Tokenize(uint8_t inComment, std::string_view text, std::span<uint8_t> codes) override {
        for (size_t at = 0; at < text.size(); ++at) {
            inComment |= text[at] == '{';
            codes[at] = inComment ? scComment : scIdentifier;
            inComment &= text[at] != '}';
        }
    }
    uint8_t CalcLineClass(uint8_t inComment, std::string_view text) override {
        ++LinesClassed;
        BytesRead += text.size();
        size_t last = text.find_last_of("{}");
        return last == text.npos ? inComment : text[last] == '{';
    }
    /// Each byte is a token.
    std::optional<TScanPoint> ScanOn(std::string_view line, TScanPoint from, size_t until, size_t spacing,
                                     std::span<uint8_t> codes, std::vector<TScanPoint>& points) override {
        if (!GoesOn)
            return std::nullopt;
        uint8_t inComment = static_cast<uint8_t>(from.State);
        size_t at = from.Index;
        for (size_t noted = at; at < line.size() && at < until; ++at, ++BytesRead) {
            if (at - noted >= spacing)
                points.push_back({noted = at, inComment});
            Tokenize(inComment, line.substr(at, 1), codes.subspan(at, 1));
            inComment = (inComment || line[at] == '{') && line[at] != '}';
        }
        return TScanPoint{at, inComment};
    }

    int LinesClassed = 0;
    bool GoesOn = false;
    size_t BytesRead = 0;
};

struct Painting : testing::Test, TTestEditor {
    Painting() {
        Engine.EkRegisterTokenizer(slPascal, Tokenizer);
        TTestEditor::Run({TSetHilightArgs{slPascal}});
    }
    using TTestEditor::Run;

    const TPaintContext& Paint(int line) {
        Engine.EkBeginPaint(View, Context, true);
        Engine.EkGetLineContents(View, line, Context, true);
        return Context;
    }

    std::vector<int> TakeDirtyRows() {
        std::vector<int> rows;
        for (int row = 0; row < View.WinLength; ++row) {
            if (std::exchange(View.LVec()[row].RepaintFlags, 0))
                rows.push_back(row);
        }
        return rows;
    }

    std::shared_ptr<TBraceTokenizer> Tokenizer = std::make_shared<TBraceTokenizer>();
    TPaintContext Context;
};

TEST_F(Painting, RunsFollowSyntaxAndTheBlockInColumns) {
    Load("漢\ta{b}\nc");
    Select(TBlockType::NonInclusive, {8, 1}, {1, 2});
    EXPECT_EQ(Paint(1).Buf, "漢  a{b}");
    EXPECT_THAT(Context.AttrVec,
                ElementsAre(TAttrEntry{TMarkAttr::None, scIdentifier, 6}, TAttrEntry{TMarkAttr::None, scComment, 7},
                            TAttrEntry{TMarkAttr::Block, scComment, 9},
                            TAttrEntry{TMarkAttr::Block, scWhiteSpace, EndlessCol}));
}

TEST_F(Painting, DoesOnlyTheWorkThatAnEditCallsFor) {
    Load(std::string(5000, '\n') + std::string(100000, 'x'));
    Run({TGotoEdPosArgs{{1, 9}}});
    EXPECT_LT(Paint(5001).Buf.size(), 1000);
    TakeDirtyRows();
    Tokenizer->LinesClassed = 0;

    Type("a");
    EXPECT_THAT(TakeDirtyRows(), ElementsAre(8));
    EXPECT_EQ(Paint(5001).AttrVec[0].SyntaxCode, scIdentifier);
    EXPECT_EQ(Tokenizer->LinesClassed, 1);

    Type("{");
    EXPECT_THAT(TakeDirtyRows(), ElementsAre(8, 9, 10));
    EXPECT_EQ(Paint(5001).AttrVec[0].SyntaxCode, scComment);
    Run({Undo});
    EXPECT_EQ(Paint(5001).AttrVec[0].SyntaxCode, scIdentifier);

    Select(TBlockType::NonInclusive, {1, 2}, {1, 5});
    TakeDirtyRows();
    Run({ExtendBlockBeg, CursorDown, ExtendBlockEnd});
    EXPECT_THAT(TakeDirtyRows(), ElementsAre(4, 5));
}

// Lines far down a unit just opened are painted from a guess of what is open there, not after classing every line
// above them; the classes above are worked out in steps, after which the lines shown have their true colours.
TEST_F(Painting, LinesFarDownAreGuessedFirstAndRightAfterTheStepsAbove) {
    constexpr int Lines = 200'000;
    std::string text = "{ open\n";
    for (int line = 2; line < Lines; ++line)
        text += "x := 1;\n";
    Load(text + "}");
    TLineClasses& classes = Buffer().Classes();
    Tokenizer->LinesClassed = 0;
    classes.TakeLinesScanned();
    EXPECT_EQ(Paint(Lines - 1).AttrVec[0].SyntaxCode, scIdentifier) << "the guess knows of no comment";
    EXPECT_TRUE(classes.Guessing());
    EXPECT_LT(Tokenizer->LinesClassed, 1'000);
    EXPECT_EQ(classes.TakeLinesScanned(), Tokenizer->LinesClassed);

    int steps = 0;
    bool recoloured = false;
    for (; classes.Guessing(); ++steps) {
        recoloured = classes.ScanAhead(10'000);
        EXPECT_LE(classes.TakeLinesScanned(), 10'000);
    }
    EXPECT_TRUE(recoloured);
    EXPECT_GE(steps, Lines / 10'000 - 1);
    EXPECT_EQ(Paint(Lines - 1).AttrVec[0].SyntaxCode, scComment);
    EXPECT_EQ(Paint(Lines).AttrVec[0].SyntaxCode, scComment);
    EXPECT_LT(classes.TakeLinesScanned(), 10);

    // Going up from the end line by line, as the look for a bracket's partner does, the guess starts again further up
    // each time it is passed, and the lines painted before are painted again once the classes are known.
    classes.Invalidate();
    classes.TakeLinesScanned();
    int guessedAsCode = 0;
    for (int line = Lines; line > Lines - 5'000; --line)
        guessedAsCode += classes.Tokenize(line, 1)[0] == scIdentifier;
    EXPECT_EQ(guessedAsCode, 5'000);
    EXPECT_LT(classes.TakeLinesScanned(), 4 * 5'000);
    while (classes.Guessing())
        recoloured = classes.ScanAhead(50'000);
    EXPECT_TRUE(recoloured);
    EXPECT_EQ(classes.Tokenize(Lines - 4'000, 1)[0], scComment);
    classes.TakeLinesScanned();

    // A guess that was right needs no new colours; an edit above it moves it with its lines.
    Run({TGotoEdPosArgs{{1, 1}}});
    Run({DeleteChar});
    classes.Invalidate();
    EXPECT_EQ(Paint(Lines - 1).AttrVec[0].SyntaxCode, scIdentifier);
    Type(" \n");
    EXPECT_TRUE(classes.Guessing());
    EXPECT_EQ(Paint(Lines).AttrVec[0].SyntaxCode, scIdentifier);
    EXPECT_LT(classes.TakeLinesScanned(), 1'000);
    while (classes.Guessing())
        EXPECT_FALSE(classes.ScanAhead(10'000));
    EXPECT_EQ(Paint(Lines).AttrVec[0].SyntaxCode, scIdentifier);
}

// Going up from a guess that started inside a comment, the guess that starts again above the comment is right, but
// the lines painted from the first one were wrong: they are painted again once the classes are known.
TEST_F(Painting, LinesPaintedFromAGuessThatGaveWayGoingUpArePaintedAgain) {
    constexpr int Lines = 100'000;
    std::string text;
    for (int line = 1; line < Lines; ++line)
        text += line == Lines - 300 ? "{\n" : line == Lines - 150 ? "}\n" : "x := 1;\n";
    Load(text + "x");
    TLineClasses& classes = Buffer().Classes();
    classes.Tokenize(Lines - 60, 1);
    EXPECT_EQ(classes.Tokenize(Lines - 200, 1)[0], scIdentifier) << "the guess starts inside the comment";
    for (int line = Lines - 261; line > Lines - 2'000; --line)
        classes.Tokenize(line, 1);
    bool recoloured = false;
    while (classes.Guessing())
        recoloured = classes.ScanAhead(10'000) || recoloured;
    EXPECT_TRUE(recoloured);
    EXPECT_EQ(classes.Tokenize(Lines - 200, 1)[0], scComment);
}

// A few long lines count as many short ones: a line below them is guessed, not read through them, and a step reads
// one of them at most.
TEST_F(Painting, ALineBelowLongLinesIsGuessedAndTheyAreReadOneAStep) {
    const std::string line(3'000'000, 'x');
    Load("{\n" + line + "\n" + line + "\n" + line + "\nx\n}");
    TLineClasses& classes = Buffer().Classes();
    Tokenizer->BytesRead = 0;
    EXPECT_EQ(Paint(5).AttrVec[0].SyntaxCode, scIdentifier);
    EXPECT_TRUE(classes.Guessing());
    EXPECT_LT(Tokenizer->BytesRead, 100'000);
    int steps = 0;
    for (; classes.Guessing(); ++steps) {
        Tokenizer->BytesRead = 0;
        classes.ScanAhead(1'000);
        EXPECT_LE(Tokenizer->BytesRead, line.size() + 1);
    }
    EXPECT_GE(steps, 3);
    EXPECT_EQ(Paint(5).AttrVec[0].SyntaxCode, scComment);
}

// Two views of a long text are scrolled, near and far, the text is edited above, in and below the lines that they
// show, long lines are put in, edits are taken back, the highlighter set again and lines read going up, while the
// classes above the lines guessed are worked out a step at a time. Each view paints the rows that the engine marks, and
// all of them when a step answers that the lines given out may have other colours. Once the steps end, what each view
// shows is what a whole scan gives.
TEST_F(Painting, GuessedLinesShowWhatAWholeScanGivesOnceTheStepsEnd) {
    constexpr int Lines = 60'000;
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto any = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
        // Every line starts with "x", so that its first code tells its class.
        std::string text;
        for (int line = 1; line <= Lines; ++line)
            text += any(2500) == 0 ? "x {\n" : any(2500) == 0 ? "x }\n" : "x := 1;\n";
        Load(text + "x");
        TEkView other;
        other.Attach(View);
        other.WinLength = View.WinLength;
        other.WinWidth = View.WinWidth;
        TEkView* const views[] = {&View, &other};
        // What each row shows, and the line at the top when it was painted: a window whose top moves paints all rows.
        std::map<TEkView*, std::vector<int>> shown;
        std::map<TEkView*, int> shownTop;
        const auto codeOf = [&](TEkView& view, int line) {
            Engine.EkBeginPaint(view, Context, true);
            Engine.EkGetLineContents(view, line, Context, true);
            return static_cast<int>(Context.AttrVec[0].SyntaxCode);
        };
        const auto repaint = [&] {
            for (TEkView* view : views) {
                std::vector<int>& rows = shown[view];
                rows.resize(view->WinLength);
                if (std::exchange(shownTop[view], view->WinTopLine) != view->WinTopLine)
                    view->MarkAllDirty();
                view->LVecFirst = view->WinTopLine;
                for (int row = 0; row < view->WinLength; ++row)
                    if (std::exchange(view->LVec()[row].RepaintFlags, 0))
                        rows[row] =
                            view->WinTopLine + row <= Buffer().LastLine() ? codeOf(*view, view->WinTopLine + row) : -1;
            }
        };
        TLineClasses& classes = Buffer().Classes();
        const auto step = [&](int lines) {
            if (classes.ScanAhead(lines))
                View.ForEachInRing([](TEkView& each) { each.MarkAllDirty(); });
        };
        const auto lineNear = [&] {
            const TEkView& view = *views[any(2)];
            return std::clamp(view.WinTopLine + any(60) - 30, 1, Buffer().LastLine() - 1);
        };
        const auto anyLine = [&] { return any(2) ? lineNear() : 1 + any(Buffer().LastLine() - 1); };
        const std::function<void()> steps[] = {
            [&] {
                TEkView& view = *views[any(2)];
                view.WinTopLine = any(4) ? std::max(1, Buffer().LastLine() - any(Buffer().LastLine())) : lineNear();
                view.MarkAllDirty();
            },
            [&] {
                const int line = anyLine();
                Buffer().Replace(View, {{1, line}, {1, line}}, any(2) ? "{" : "}");
            },
            [&] {
                const int line = anyLine();
                Buffer().Replace(View, {{0, line}, {0, line}}, any(2) ? "x {\n" : "x }\nx\n");
            },
            [&] {
                // A long line: a few of them are as many bytes as the short lines of the text.
                const int line = anyLine();
                Buffer().Replace(View, {{0, line}, {0, line}}, "x " + std::string(200'000, any(2) ? 'y' : '{') + "\n");
            },
            [&] {
                const int line = anyLine();
                Buffer().Replace(View, {{0, line}, {0, line + 1 + any(3)}}, "");
            },
            [&] { Run({Undo}); },
            [&] { step(any(30'000)); },
            [&] { step(any(30'000)); },
            [&] { Run({TSetHilightArgs{slPascal}}); },
            [&] {
                // Going up line by line, as the look for a bracket's partner does.
                const int from = anyLine();
                for (int line = from; line > std::max(1, from - any(3'000)); --line)
                    classes.Tokenize(line, 1);
            },
        };
        std::string taken;
        for (int round = 0; round < 200; ++round) {
            const int chosen = any(std::size(steps));
            taken += " " + std::to_string(chosen);
            steps[chosen]();
            repaint();
            if (any(8) && round != 199)
                continue;
            while (classes.Guessing()) {
                step(5'000);
                repaint();
            }
            // The classes as a scan from the first line gives them.
            std::vector<int> truth(Buffer().LastLine() + 2, scIdentifier);
            uint8_t open = 0;
            for (int line = 1; line <= Buffer().LastLine(); ++line) {
                truth[line] = open ? scComment : scIdentifier;
                open = Tokenizer->CalcLineClass(open, Buffer().Text().Line(line));
            }
            for (TEkView* view : views)
                for (int row = 0; row < view->WinLength; ++row) {
                    const int line = view->WinTopLine + row;
                    if (line <= Buffer().LastLine())
                        ASSERT_EQ(shown[view][row], truth[line])
                            << "line " << line << ", round " << round << ", steps" << taken;
                }
            taken.clear();
        }
    }
}

TEST_F(Painting, AnEditOfALongLineIsTokenizedAgainFromNearIt) {
    Tokenizer->GoesOn = true;
    Load(std::string(1'000'000, 'x') + "\nx");
    TLineClasses& classes = Buffer().Classes();
    classes.Tokenize(1, 1'000'000);
    for (const int at : {999'000, 500'000, 10}) {
        SCOPED_TRACE(at);
        Tokenizer->BytesRead = 0;
        Buffer().Replace(View, {{at, 1}, {at, 1}}, "y");
        EXPECT_EQ(classes.Tokenize(1, 1'000'001).back(), scIdentifier);
        EXPECT_EQ(Paint(2).AttrVec[0].SyntaxCode, scIdentifier);
        EXPECT_LT(Tokenizer->BytesRead, 20'000);
    }
    // What an edit opens runs on to the line's end, and into the next line.
    Buffer().Replace(View, {{20, 1}, {20, 1}}, "{");
    EXPECT_EQ(classes.Tokenize(1, 1'000'004).back(), scComment);
    EXPECT_EQ(Paint(2).AttrVec[0].SyntaxCode, scComment);
}

/// Tabs, wide and combining characters, bytes that are no UTF-8, and a comment that spans most of a piece.
std::string LongLine(int pieces) {
    std::string line;
    for (int piece = 0; piece < pieces; ++piece)
        line += piece % 7 == 3 ? "{ x\tlong\xC3 comment }" : "漢\ta é\xFF b\tc" + std::to_string(piece) + " ";
    return line;
}

TEST_F(Painting, AWindowOnALongLineShowsWhatTheWholeLineShows) {
    Load(LongLine(3000) + "\nend");
    View.WinWidth = 30;
    Select(TBlockType::NonInclusive, {20'000, 1}, {20'010, 1});
    const int length = Buffer().Text().LineLength(1);
    const int lastCell = Buffer().Ruler(1).End().Cell;
    for (const int firstCell : {1, 2, 3, 4, 5, 9'999, 10'000, 10'001, 19'995, lastCell - 5, lastCell, lastCell + 40}) {
        View.WinLeftCol = firstCell - 1;
        Engine.EkBeginPaint(View, Context, true);
        const TPaintContext whole = (Engine.EkGetLineContents(View, 1, Context, true), Context);
        Context.FirstCell = firstCell;
        Engine.EkGetLineContents(View, 1, Context, true);

        SCOPED_TRACE(firstCell);
        EXPECT_EQ(Context.Buf, whole.Buf.substr(Context.SkippedCols));
        EXPECT_LT(Context.Buf.size(), 1000);
        const TSpot shown = Buffer().Ruler(1).AtCol(Context.SkippedCols + 1);
        EXPECT_EQ(shown.Cell, Context.SkippedCells + 1);
        EXPECT_EQ(Buffer().Ruler(1).AtIndex(shown.Index).Col, shown.Col) << "Buf starts with a whole character";
        if (firstCell <= lastCell) {
            EXPECT_LE(shown.Cell, firstCell);
            EXPECT_GT(Buffer().Ruler(1).Next(shown).Cell, firstCell);
        } else {
            EXPECT_EQ(shown.Index, length);
        }
        for (int col = Context.SkippedCols + 1; col <= Context.SkippedCols + std::ssize(Context.Buf) + 1; ++col) {
            auto runAt = [col](const TPaintContext& context) {
                return *std::ranges::lower_bound(context.AttrVec, col, {}, &TAttrEntry::ToCol);
            };
            ASSERT_EQ(runAt(Context).SyntaxCode, runAt(whole).SyntaxCode) << col;
            ASSERT_EQ(runAt(Context).MarkAttr, runAt(whole).MarkAttr) << col;
        }
    }
}

/// Any place that a ruler finds, found again by walking from the line's start.
void ExpectRulersAgree(const TEditorBuffer& buffer, int line) {
    const TLineRuler walked(buffer.Text().Line(line), buffer.TabRack()), marked = buffer.Ruler(line);
    const int end = walked.End().Cell + 3;
    for (int target = -1; target < end; target += target < 50 || target > end - 50 ? 1 : 37) {
        auto same = [](TSpot a, TSpot b) {
            return std::tie(a.Index, a.Col, a.Cell, a.IntoTab) == std::tie(b.Index, b.Col, b.Cell, b.IntoTab);
        };
        ASSERT_TRUE(same(walked.AtIndex(target), marked.AtIndex(target))) << target;
        ASSERT_TRUE(same(walked.AtCol(target), marked.AtCol(target))) << target;
        ASSERT_TRUE(same(walked.AtCell(target), marked.AtCell(target))) << target;
    }
}

TEST_F(Painting, ALongLineIsMeasuredAsAWalkFromItsStartWouldBeAfterAnyEdit) {
    Load("top\n" + LongLine(1000) + "\xC3\n" + LongLine(500));
    ExpectRulersAgree(Buffer(), 2);
    ExpectRulersAgree(Buffer(), 3);
    const int length = Buffer().Text().LineLength(2);
    // Each edit changes what the rulers found before: a continuation byte joins the lone lead byte before it, a tab
    // moves the stops behind it, and lines come and go above.
    const TCharRange edits[] = {{{length, 2}, {length, 2}}, {{9000, 2}, {9000, 2}}, {{0, 1}, {0, 2}}, {{1, 1}, {1, 1}}};
    const std::string_view texts[] = {"\xA9", "\t漢", "", "new\nlines\n"};
    for (size_t edit = 0; edit < std::size(edits); ++edit) {
        SCOPED_TRACE(edit);
        Buffer().Replace(View, edits[edit], texts[edit]);
        for (int line = 1; line <= Buffer().LastLine(); ++line)
            ExpectRulersAgree(Buffer(), line);
    }
    const TTabRack rack{3, {}};
    Run({TSetTabRackArgs{&rack}});
    for (int line = 1; line <= Buffer().LastLine(); ++line)
        ExpectRulersAgree(Buffer(), line);
}

TEST_F(Painting, AFoldShowsOnOneRowUntilItsTextIsEdited) {
    Load("top\nproc a\n b\nend;\nlast");
    const TFoldTree& folds = Buffer().Folds;
    TElision block{{{4, 2}, {3, 4}}, {0, "body"}};
    Run({TElisionBlockArgs{TElisionOp::Add, &block}, TGotoEdPosArgs{{2, 3}},
         TElideLinesArgs{true, TElideScope::Cursor}});
    EXPECT_EQ(Picture(), "top\nproc| a\n b\nend;\nlast");
    Run({CursorDown});
    EXPECT_EQ(View.Cursor.LineNum, 5);

    Run({HomeCursor, TLiteralCharArgs{"\n"}, CursorDown, TLiteralCharArgs{"my"}});
    EXPECT_EQ(Paint(3).Buf, "myprocbody;");
    EXPECT_EQ(folds.RankOf(6), 4);
    EXPECT_EQ(folds.LineOfRank(4), 6);

    Run({TReplaceRangeArgs{{{0, 4}, {0, 4}}, "x"}});
    EXPECT_EQ(Paint(3).Buf, "myproc a");
    Run({TReplaceRangeArgs{{{0, 3}, {0, 6}}, ""}});
    EXPECT_TRUE(folds.Blocks().empty());
}

/// Where blocks end and which lines they hold, asked of the tree, against a look at every block.
TEST(Folds, KnowWhereBlocksEndAndWhatTheyHoldWhetherTheyNestFollowOrCross) {
    using TLines = std::vector<std::pair<int, int>>;
    const TLines families[] = {
        {{1, 9}, {2, 3}, {4, 4}, {5, 8}, {6, 7}, {10, 12}},  // nested and following, as a parser gives them
        {{1, 3}, {3, 5}, {5, 5}, {5, 9}},                    // each starting where the last ends
        {{1, 6}, {2, 8}, {3, 4}, {7, 12}, {9, 10}},          // crossing
        {{1, 12}, {1, 4}, {2, 12}, {12, 12}},                // sharing their ends
    };
    for (const TLines& lines : families) {
        TFoldTree folds;
        // Added backwards, as well as in order.
        for (auto [first, last] : lines | std::views::reverse)
            folds.Add({{{0, first}, {2, last}}});
        for (int line = 1; line <= 13; ++line) {
            auto ends = std::ranges::any_of(lines, [&](auto block) { return block.second == line; });
            auto holds =
                std::ranges::any_of(lines, [&](auto block) { return block.first <= line && line <= block.second; });
            EXPECT_EQ(folds.AnyEndsAt(line), ends) << lines.front().second << " at " << line;
            EXPECT_EQ(folds.AnyHolds(line), holds) << lines.front().second << " at " << line;
        }
        // Typing before the ends on a line moves all of them, and only them.
        folds.Follow({{0, 5}, {0, 5}, {3, 5}});
        for (const TElision& block : folds.Blocks())
            EXPECT_EQ(block.Range.ElisionEnd.Index, block.Range.ElisionEnd.LineNum == 5 ? 5 : 2);
    }
}

TEST_F(Painting, FoldsRepaintTheGutterOfTheRowsWhoseMarksChangeAndAllRowsOnlyWhereLinesHide) {
    Load("top\nproc a\n b\nend;\nlast\nmore");
    auto takeFlags = [&] {
        std::vector<int> flags;
        for (int row = 0; row < 6; ++row)
            flags.push_back(std::exchange(View.LVec()[row].RepaintFlags, 0));
        return flags;
    };
    Run({TEdOp::PaintScreen});
    takeFlags();
    TElision block{{{4, 2}, {3, 4}}, {0, "body"}};
    Run({TElisionBlockArgs{TElisionOp::Add, &block}});
    EXPECT_THAT(takeFlags(), ElementsAre(0, RepaintGutter, RepaintGutter, RepaintGutter, 0, 0));

    // A parse that gives the same folds again, in one step, repaints nothing.
    Run({TElisionBlockArgs{TElisionOp::ClearAll}, TElisionBlockArgs{TElisionOp::Add, &block},
         TElisionBlockArgs{TElisionOp::ReconcileViewState}});
    EXPECT_THAT(takeFlags(), ElementsAre(0, 0, 0, 0, 0, 0));

    TElision inner{{{1, 3}, {2, 3}}, {0, "b"}};
    Run({TElisionBlockArgs{TElisionOp::Add, &inner}});
    EXPECT_THAT(takeFlags(), ElementsAre(0, 0, RepaintGutter, 0, 0, 0));

    // Folding hides lines: every row below shows another line.
    Run({TGotoEdPosArgs{{2, 2}}, TElideLinesArgs{true, TElideScope::Line, {{0, 2}}}});
    EXPECT_THAT(takeFlags(), ElementsAre(RepaintAll, RepaintAll, RepaintAll, RepaintAll, RepaintAll, RepaintAll));

    // An edit repaints its row, and the fold marks are known after it as before: a change of them after the edit
    // repaints the rows whose marks change, and a parse that gives them again none, also where a new line has moved
    // them.
    Run({TElideLinesArgs{false, TElideScope::All}});
    takeFlags();
    Run({TGotoEdPosArgs{{1, 6}}, TLiteralCharArgs{"x"}});
    EXPECT_THAT(takeFlags(), ElementsAre(0, 0, 0, 0, 0, RepaintAll));
    Run({TElisionBlockArgs{TElisionOp::Remove, &inner}});
    EXPECT_THAT(takeFlags(), ElementsAre(0, 0, RepaintGutter, 0, 0, 0));
    Run({TElisionBlockArgs{TElisionOp::ClearAll}, TElisionBlockArgs{TElisionOp::Add, &block},
         TElisionBlockArgs{TElisionOp::ReconcileViewState}});
    EXPECT_THAT(takeFlags(), ElementsAre(0, 0, 0, 0, 0, 0));
    Run({TGotoEdPosArgs{{1, 1}}, TLiteralCharArgs{"\n"}});
    EXPECT_THAT(takeFlags(), testing::Each(RepaintAll)) << "the numbers of the lines below have moved";
    TElision moved{{{4, 3}, {3, 5}}, {0, "body"}};
    Run({TElisionBlockArgs{TElisionOp::ClearAll}, TElisionBlockArgs{TElisionOp::Add, &moved},
         TElisionBlockArgs{TElisionOp::ReconcileViewState}});
    EXPECT_THAT(takeFlags(), ElementsAre(0, 0, 0, 0, 0, 0));
}

TEST_F(Painting, BracketsMatchPastCommentsAndNesting) {
    Buffer().PairTable = {
        {0, true, true, '(', '*', '*', ')'}, {1, true, false, '(', 0, 0, ')'}, {0, false, false, '\'', 0, 0, '\''}};
    const struct {
        std::string before;
        bool forward;
        std::string after;
    } cases[] = {
        {"|(a {)} (b)\n)", false, "(a {)} (b)\n|)"},
        {"(\n()|)", true, "|(\n())"},
        {"|(* (* *) *)", true, "(* (* |*) *)"},
        {"'a' |'b'", false, "'a' |'b'"},
        {"'a' |'b'", true, "'a' 'b|'"},
        {"|(()", true, "|(()"},
    };
    for (const auto& [before, forward, after] : cases) {
        LoadPicture(before);
        Run({TMatchPairArgs{forward}});
        EXPECT_EQ(Picture(), after);
    }
}

TEST(SymbolTables, AreBuiltFromText) {
    auto tables = EkBuildTables("stray [Keywords] begin End\n[Other] x", {{"Keywords", scReservedWord}}, false);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_TRUE(tables[0].Contains("BEGIN") && tables[0].Contains("end"));
    EXPECT_FALSE(tables[0].Contains("stray") || tables[0].Contains("x") || tables[0].Contains("beg"));
}

}  // namespace
}  // namespace qvreditu
