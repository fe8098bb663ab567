/*
 * Drives an editor control with keys, clicks, scrolls and folds, then judges it by the pixels left
 * in its window. Most tests share a fixture that shows a text, lets the event loop run and grabs
 * the client area; the grab is held against the colour table, a full repaint or an earlier grab.
 * Tests of single rows hang a line mark on the buffer and read back which rows, or what text, it
 * was asked to draw. The others check what feeds the picture: the mate of a bracket, the place of
 * a letter's ink in its cell and the colours chosen for a run.
 */
#include <QScreen>
#include <QScrollBar>
#include <random>

#include "Controls.h"
#include "edit-engine/search/SearchPattern.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor/control/EditorFolds.h"
#include "tavrin/editor/control/paint/BracePair.h"
#include "tavrin/editor/control/paint/CellText.h"
#include "tavrin/editor/control/paint/RunColors.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

constexpr std::string_view Sample = R"(unit Greeter;

interface

uses SysUtils, Classes;

type
  { Says hello, in several languages. }
  TGreeter = class(TObject)
  private
    FCount: Integer;
  public
    procedure Greet(const Name: string);
  end;

implementation

procedure TGreeter.Greet(const Name: string);
begin
	Inc(FCount, $10 + 2.5);  // A tab leads this line.
  WriteLn('你好, ', Name, ' – Grüße é 😀');
  if FCount > 3 then
    raise Exception.Create(Format('%d is enough', [FCount]));
end;

end.
)";

// Tells which rows a paint event covered. The buffer's line marks own it once added, so a test
// keeps only a plain pointer to read the list.
struct TNotingMark : TCustomEditorLineMark {
    void DrawMark(const TMarkedLine& line, QPainter&) override { Painted.push_back(line.Line); }
    // In the order of painting; a row painted twice is listed twice, so a needless repaint shows
    // up too.
    std::vector<int> Painted;
};

struct Painting : TControlTest {
    // A flash time of 0 stops the caret from blinking. A caret caught lit in one grab and dark in
    // the next would make equal pictures differ.
    Painting() { QApplication::setCursorFlashTime(0); }

    /// What earlier paint events have left in the window.
    QImage OnScreen() const {
        // Updates asked for so far are still waiting in the event queue; they must be painted
        // before the window is read.
        QApplication::processEvents();
        // Takes the pixels as they stand. QWidget::grab would render the widget anew and so hide
        // any row that a partial repaint had missed.
        return Control->screen()->grabWindow(Control->winId()).toImage().copy(Client()->geometry());
    }
};

TEST_F(Painting, ShowsColoursAndMarks) {
    Show(Sample);
    Control->resize(760, 480);
    AddElisionBlock(View(), {26, 9}, {-1, 14}, {}, true);
    AddElisionBlock(View(), {45, 18}, {-1, 24}, {}, false);
    GotoLineCol(View(), 3, 10);
    BookmarkRecord(View(), 3, false);
    QTest::keyClicks(Control.get(), " ");
    SetLineFlag(View(), 19, lfEnabledBreak | lfVerifiedBreak);
    SetLineFlag(View(), 22, lfExecutionPoint);
    SetLineFlag(View(), 24, lfDisabledBreak);
    View().Editor->EdModes |= {TEdMode::PersistentBlocks, TEdMode::ShowTabCharacter};
    SetBlockDescription(View(), {TBlockType::NonInclusive, {false, {5, 5}, {13, 5}}});
    Control->ShowLineCol(23, 27);
    Control->RefreshAll();

    const QImage picture = OnScreen();
    const auto behind = [&](int line, int cell) {
        // Samples close to the cell's top left corner, to hit the background rather than the
        // strokes of a letter.
        return FromQColor(picture.pixelColor(At(line, cell).x() + 1, Control->Geometry().LineRect(line).top() + 1));
    };
    const TSyntaxAttributes& colors = Control->ViewOptions().SyntaxAttributes();
    EXPECT_EQ(behind(5, 7), colors[aiMarkedBlock].BackgroundColor);
    EXPECT_EQ(behind(19, 70), colors[aiEnabledBreak].BackgroundColor);
    EXPECT_EQ(behind(23, 70), colors[aiLineHighlight].BackgroundColor);
    EXPECT_EQ(behind(23, 60), colors[aiBraceHighlight].BackgroundColor);
    // A picture is written only when the variable names a folder; otherwise the test leaves no
    // file behind.
    if (const QString folder = qEnvironmentVariable("LINTERA_SHOTS"); !folder.isEmpty())
        picture.save(folder + "/EditorControl.png");
}

TEST_F(Painting, WhatIsLeftOnScreenEqualsAFullRepaint) {
    Show(std::string(Sample) + NumberedLines(68) + std::string(Sample));
    AddElisionBlock(View(), {26, 9}, {-1, 14}, {}, false);
    // The fixed seed repeats the same steps on each run, so a round that fails can be reached
    // again.
    std::mt19937 random(1);
    // Gives 0 to count - 1: any(9) - 4 scrolls by -4 to 4 lines, and any(3) taken as a condition
    // holds about two times in three.
    const auto any = [&](int count) { return static_cast<int>(random() % count); };
    const auto anywhere = [&] { return QPoint(60 + any(300), any(380)); };
    const std::function<void()> steps[] = {
        [&] { Control->ScrollBars().ScrollLines(any(9) - 4); },
        [&] { Control->ScrollBars().ScrollPages(any(3) - 1); },
        [&] { Control->ScrollBars().ScrollCells(any(7) - 4); },
        [&] { Click(anywhere()); },
        [&] { Drag(anywhere(), anywhere(), any(3) ? Qt::NoModifier : Qt::ControlModifier); },
        [&] { QTest::keyClick(Control.get(), "x{}()'"[any(6)]); },
        [&] { QTest::keyClick(Control.get(), Qt::Key_Return); },
        [&] { Control->TextCommands().Undo(); },
        [&] { Control->Block().Clear(); },
        [&] { any(2) ? Control->Folds().Elide({0, 11}, false) : Control->Folds().UnElide({0, 11}, false); },
        [&] { Replace(*Buffer, 0, any(20), "a\n"); },
        // What a parse gives: the blocks in place of all there were, folded or not, often the same again.
        [&] {
            TElisionArray blocks;
            for (int first : {11, 14, 30})
                if (any(3))
                    blocks.push_back({{{1, first}, {-1, first + 1 + any(3)}}, {}, any(4) == 0});
            ReplaceAllElisions(View(), blocks);
            Control->EdRefresh();
        },
    };
    for (int round = 0; round < 250; ++round) {
        std::string taken;
        for (int count = 1 + any(2); count > 0; --count) {
            const int step = any(std::size(steps));
            taken += " " + std::to_string(step);
            steps[step]();
        }
        // Must be grabbed before Invalidate, which has everything painted again: a pixel that
        // differs afterwards is one that the partial repaints left stale.
        const QImage left = OnScreen();
        Control->Invalidate();
        ASSERT_TRUE(left == OnScreen()) << "round " << round << ", steps" << taken;
    }
}

// The end of a long unit just opened is painted at once, from a guess of what is open at its lines; the lines above
// are classed after it, a slice at a time from the event loop, and the lines shown are painted again in their right
// colours once that is known: here those of a comment that opens at the second line.
TEST_F(Painting, TheEndOfALongUnitShowsAtOnceAndGetsItsColoursInSlices) {
    constexpr int Lines = 200'000;
    std::string text = "unit Long;\n{ all that follows\n";
    for (int line = 3; line < Lines; ++line)
        text += "  X := 1;\n";
    Show(text + "}\nend.\n");
    qvreditu::TLineClasses& classes = View().Editor->Classes();
    // The result is dropped on purpose: taking the count here keeps the work of opening the text
    // out of the next reading.
    classes.TakeLinesScanned();
    // Go to Line, to the last.
    GotoLineCol(View(), Lines + 2, 1);
    Control->Refresh();
    // Paints at once, without the event loop. OnScreen would process events, which could let the
    // slices run and replace the guess before it is looked at.
    Client()->repaint();
    const QImage guessed = Control->screen()->grabWindow(Control->winId()).toImage().copy(Client()->geometry());
    EXPECT_LT(classes.TakeLinesScanned(), 2'000) << "the jump classed the lines above";
    ASSERT_TRUE(classes.Guessing());
    EXPECT_EQ(classes.Tokenize(Lines - 1, 4)[2], qvreditu::scIdentifier);

    int steps = 0, mostLines = 0;
    // Each turn serves the event loop once and notes how many lines were classed in it. More than
    // one turn, none reaching 100,000 lines, shows that the work is really divided.
    for (; classes.Guessing(); ++steps) {
        QApplication::processEvents();
        mostLines = std::max(mostLines, classes.TakeLinesScanned());
    }
    EXPECT_GT(steps, 1);
    EXPECT_LT(mostLines, Lines / 2) << "a step classed most of the unit";
    EXPECT_EQ(classes.Tokenize(Lines - 1, 4)[2], qvreditu::scComment);
    const QImage settled = OnScreen();
    EXPECT_FALSE(settled == guessed) << "the lines shown kept their guessed colours";
    // The settled picture has to differ from the guessed one and yet equal a full repaint, so the
    // new colours reached all the rows shown.
    Control->Invalidate();
    EXPECT_TRUE(settled == OnScreen());
}

TEST_F(Painting, PaintsOnlyTheRowsThatChanged) {
    Show(NumberedLines(500));
    Click(At(5, 1));
    auto* mark = static_cast<TNotingMark*>(Buffer->LineMarks().AddLineMark(0, std::make_unique<TNotingMark>()));
    // Events are served before the list is cleared, so that paints still due from earlier steps
    // are not put down to this one, and again after the step, so that its own paints have
    // happened.
    const auto paintedBy = [&](const std::function<void()>& step) {
        QApplication::processEvents();
        mark->Painted.clear();
        step();
        QApplication::processEvents();
        return mark->Painted;
    };
    EXPECT_THAT(paintedBy([&] { QTest::keyClick(Control.get(), 'x'); }), ElementsAre(5));
    EXPECT_THAT(paintedBy([&] { Click(At(9, 1)); }), ElementsAre(5, 9));
    // The rows that stay in view are moved rather than drawn again, so a scroll by one line may
    // paint two rows at most.
    EXPECT_LE(paintedBy([&] { Control->ScrollBars().ScrollLines(1); }).size(), 2u);
    EXPECT_THAT(paintedBy([&] { Control->Refresh(); }), ElementsAre());

    // A parse's folds repaint the rows whose marks they change, and a parse that gives them again repaints none.
    const TElisionArray blocks{{{{1, 6}, {-1, 8}}, {}, false}};
    const auto parsed = [&] {
        ReplaceAllElisions(View(), blocks);
        Control->EdRefresh();
    };
    EXPECT_THAT(paintedBy(parsed), ElementsAre(6, 7, 8));
    EXPECT_THAT(paintedBy(parsed), ElementsAre());
    EXPECT_THAT(paintedBy([&] { QTest::keyClick(Control.get(), 'x'); }), ElementsAre(9));
    EXPECT_THAT(paintedBy(parsed), ElementsAre());
}

TEST_F(Painting, TakesJunkAndHugeLines) {
    std::string junk(20'000, 0);
    // Arbitrary bytes, among them zeros, control characters and broken UTF-8; the seed keeps them
    // the same on each run.
    std::ranges::generate(junk, [random = std::mt19937(2)]() mutable { return static_cast<char>(random()); });
    Show("");
    for (const std::string& text : {junk, std::string(10'000'000, 'x')}) {
        Control->Lines().SetText(text);
        View().Editor->EdModes |= {TEdMode::ShowSpaceCharacter, TEdMode::ShowLineBreaks};
        EndCursor(View());
        FixEd(View());
        Control->Refresh();
        OnScreen();
        EXPECT_TRUE(Client()->rect().intersects(Control->Geometry().CaretRect()));
        // Turning the caret's place into pixels and back must give the same position, even some
        // ten million columns into a line.
        EXPECT_EQ(Control->Geometry().PosFromPoint(Control->Geometry().CaretRect().topLeft()), View().Cursor);
    }
}

TEST_F(Painting, MarksOfALongLineGetTheColumnsThatTheWindowShows) {
    // Keeps what the latest draw was given, with the text copied so that it can be read after
    // painting is over.
    struct TTextMark : TCustomEditorLineMark {
        void DrawMark(const TMarkedLine& line, QPainter&) override { Shown = {std::string(line.Text), line.FirstCol}; }
        TShownText Shown;
    };
    std::string line = "\t";
    while (line.size() < 300'000)
        line += "0123456789 ";
    Show(line + "\n");
    // Columns count cells with the leading tab expanded, so the mark's text is compared with this
    // and not with the raw line.
    const std::string expanded = Control->PageState().TextAtLine(1);
    auto* mark = static_cast<TTextMark*>(Buffer->LineMarks().AddLineMark(0, std::make_unique<TTextMark>()));
    // The signs for tabs and spaces are not the text that a mark reads.
    for (const bool signs : {false, true}) {
        if (signs)
            View().Editor->EdModes |= {TEdMode::ShowTabCharacter, TEdMode::ShowSpaceCharacter};
        // Near the start, in the middle and just past the last cell, where the slice could be cut
        // wrongly at either end.
        for (const int col : {2, 150'000, static_cast<int>(expanded.size()) + 1}) {
            GotoLineCol(View(), 1, col);
            FixEd(View());
            Control->Refresh();
            OnScreen();
            const auto& [text, firstCol] = mark->Shown;
            EXPECT_LE(firstCol, View().WinLeftCol) << col;
            EXPECT_LT(text.size(), 10'000u) << col;
            // Columns start at 1 and string indexes at 0: a slice with first column 1 begins at
            // index 0.
            EXPECT_EQ(text, expanded.substr(firstCol - 1, text.size())) << col;
        }
    }

    // A further match that starts left of the window is marked from its first cell on.
    Buffer->LineMarks().RemoveLineMark(0, mark);
    GotoLineCol(View(), 1, 150'000);
    FixEd(View());
    const int left = View().WinLeftCol;
    GotoLineCol(View(), 1, left + 40);  // The caret keeps out of the cells looked at.
    const TLineRuler ruler = View().Editor->Ruler(1);
    // Its text comes again only eleven cells on.
    const int start = ruler.AtCell(left - 3).Index, after = ruler.AtCell(left + 3).Index;
    HighlightMatches(View(), std::make_shared<TSearchPattern>(line.substr(start, after - start), TEdSearchFlags{}),
                     false);
    const QImage picture = OnScreen();
    const QColor paper = ToQColor(Control->ViewOptions().SyntaxAttributes()[aiAdditionalSearchMatch].Background());
    const QRect row = Control->Geometry().LineRect(1);
    const auto marked = [&](int cell) {
        return picture.pixelColor(Control->Geometry().XFromCol(cell) + 1, row.top()) == paper;
    };
    EXPECT_TRUE(marked(left) && marked(left + 2));
    EXPECT_FALSE(marked(left + 3));
    // Its letters are drawn on the mark.
    bool lettered = false;
    // Three neighbouring cells hold at least two digits, as a space comes once in eleven; a mark
    // painted over the letters would leave nothing but its own colour.
    for (int x = Control->Geometry().XFromCol(left); x < Control->Geometry().XFromCol(left + 3); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            lettered = lettered || picture.pixelColor(x, y) != paper;
    EXPECT_TRUE(lettered);
}

TEST_F(Painting, ScrollsOverFoldsToBothEnds) {
    Show(NumberedLines(100'000));
    AddElisionBlock(View(), {4, 2}, {-1, 50}, {}, true);
    Control->Refresh();
    Control->ScrollBars().ScrollLines(2);
    EXPECT_EQ(Control->PageState().TopLine(), 51);
    Control->ScrollBars().ScrollLines(-1);
    EXPECT_EQ(Control->PageState().TopLine(), 2);
    Control->verticalScrollBar()->triggerAction(QScrollBar::SliderToMaximum);
    EXPECT_EQ(Control->PageState().TopLine(), 100'001);
    Control->verticalScrollBar()->triggerAction(QScrollBar::SliderToMinimum);
    EXPECT_EQ(Control->PageState().TopLine(), 1);
    // The highest line number has six digits; the column is one character wider.
    EXPECT_EQ(Control->Geometry().Gutter().LineNumbers, 7 * Control->Geometry().CharWidth());
}

TEST_F(Painting, FindsTheMateOfABracket) {
    Show("f(a, ')', (* c *)\n  b) ");
    const struct {
        // The caret's columns start at 1, those of the pair at 0: the caret at column 2 stands
        // before the bracket that the pair puts at 1.
        TEdPos Caret;
        bool Extended;
        std::optional<TBracePair> Pair;
    } cases[] = {
        {{2, 1}, false, TBracePair{{1, 1}, {3, 2}}},  // Not the one in the string.
        {{5, 2}, false, {}},
        {{5, 2}, true, TBracePair{{3, 2}, {1, 1}}},
        {{6, 1}, false, TBracePair{{5, 1}, {7, 1}}},
        {{11, 1}, false, TBracePair{{10, 1}, {15, 1}, 2}},
    };
    for (const auto& [caret, extended, pair] : cases) {
        View().Cursor = caret;
        EXPECT_EQ(CalcPairInfo(View(), extended), pair) << caret.Col;
    }
}

// The caret stands on the edge between two cells: the ink of each letter lies between the caret before it and the
// caret after it, in the middle, whether the letter is upright or slanted.
TEST_F(Painting, EachLetterIsInkedBetweenTheCaretsOfItsCellInEveryStyle) {
    // The letters are at even indexes with a space between them, so slanted ink may reach into the
    // next cell without mixing with another letter's.
    const std::string_view letters = "M l o W i";
    for (const auto& [name, size] : {std::pair{"DejaVu Sans Mono", 10},
                                     {"DejaVu Sans Mono", 20},
                                     {"Nimbus Mono PS", 12},
                                     {"Nimbus Mono PS", 24}}) {
        const TEdFontRecord fonts = CreateFonts(Control->ViewOptions().SyntaxAttributes(), name, size);
        const int cell = fonts.AttrCharWidth;
        TCellText cells;
        cells.SetFonts(fonts);
        for (const TFontStyles styles :
             {TFontStyles{}, TFontStyles{TFontStyle::Italic}, TFontStyles{TFontStyle::Italic, TFontStyle::Bold},
              TFontStyles{TFontStyle::Bold}}) {
            QImage picture(cell * static_cast<int>(letters.size()), fonts.AttrCharHeight, QImage::Format_RGB32);
            picture.fill(Qt::white);
            {
                QPainter painter(&picture);
                cells.Draw(painter, {0, 0}, letters, styles, Qt::black);
            }
            for (size_t at = 0; at < letters.size(); at += 2) {
                // The middle of the ink, weighed by how dark it is, in the cells around the letter's own.
                double ink = 0, moment = 0;
                // Measures from one cell before the letter to one after it, cut off at the edges
                // of the picture.
                const int from = std::max(0, (static_cast<int>(at) - 1) * cell);
                for (int x = from; x < std::min(picture.width(), (static_cast<int>(at) + 2) * cell); ++x)
                    for (int y = 0; y < picture.height(); ++y) {
                        // White weighs 0 and black 1, with the grey of smoothed edges in between;
                        // each pixel counts at its centre, hence the half added to x.
                        const double dark = 1 - qGray(picture.pixel(x, y)) / 255.0;
                        ink += dark;
                        moment += dark * (x + 0.5);
                    }
                ASSERT_GT(ink, 0) << letters[at];
                const double middle = moment / ink, left = static_cast<double>(at) * cell;
                // With cells 8 pixels wide, the letter at index 2 starts at 16 and its ink must
                // centre on 20, give or take 1.
                EXPECT_NEAR(middle, left + cell / 2.0, cell / 8.0)
                    << name << " " << size << " " << letters[at] << " styles " << styles.Bits();
            }
        }
    }
}

// The cases fix which look wins: an error line over the execution point, a breakpoint over a
// marked block, a search match over a breakpoint, and a marked block over the highlight of the
// caret's line. An unsaved line's flag changes no colour here.
TEST(RunColors, MarksAndLineFlagsOverrideTheSyntax) {
    const TSyntaxAttributes table = GetColorSpeedSettingRecord(csDefault);
    const struct {
        TMarkAttr Mark;
        TLineLook Line;
        TRunAttributes Expected;
    } cases[] = {
        {TMarkAttr::None, {0, false}, {aiComment, aiComment, aiPlainText}},
        {TMarkAttr::None, {0, true, true}, {aiComment, aiLineHighlight, aiComment}},
        {TMarkAttr::None, {lfExecutionPoint | lfErrorLine, true}, {aiErrorLine, aiErrorLine, aiComment}},
        {TMarkAttr::Block, {LineFlagUnsaved, true}, {aiMarkedBlock, aiMarkedBlock, aiComment}},
        {TMarkAttr::Block, {lfEnabledBreak, true}, {aiEnabledBreak, aiEnabledBreak, aiComment, true}},
        {TMarkAttr::Match, {lfEnabledBreak, true}, {aiSearchMatch, aiSearchMatch, aiSearchMatch}},
    };
    for (const auto& [mark, line, expected] : cases)
        EXPECT_EQ(AttributesOfRun(table, {mark, aiComment}, line), expected);
}

}  // namespace
}  // namespace tavrin
