#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Format.h"
#include "edit-engine/search/SearchPattern.h"
#include "tavrin/editor/control/SearchPanel.h"
#include "tavrin/editor/control/search/EditorSearch.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "tavrin/editor/search/VClient.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/editor-control/Controls.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

struct SearchMarks : TControlTest {
    /// The runs of cells marked as further matches in each line in view, in order, as "line:first-last", painted as
    /// things stand, without the event loop. The match that the caret is at has colours of its own and is no such run.
    std::string Marked() const {
        const QImage picture = Client()->grab().toImage();
        const QColor mark = ToQColor(Control->ViewOptions().SyntaxAttributes()[aiAdditionalSearchMatch].Background());
        const TEditorGeometry& geometry = Control->Geometry();
        const int last = std::min(View().WinTopLine + View().WinLength - 2, View().Editor->Text().LineCount());
        std::string runs;
        for (int line = View().WinTopLine; line <= last; ++line) {
            const auto marked = [&](int cell) {
                return picture.pixelColor(geometry.XFromCol(cell) + 1, geometry.LineRect(line).top() + 1) == mark;
            };
            for (int cell = 1; cell < 40; ++cell) {
                if (!marked(cell))
                    continue;
                const int first = cell;
                while (marked(cell + 1))
                    ++cell;
                runs += Format("%d:%d-%d ", line, first, cell);
            }
        }
        return runs;
    }

    /// The scans of the long texts below take seconds in a sanitized build on a busy machine: the wait ends with the
    /// count, so a long limit costs nothing while it is met.
    static constexpr TMilliseconds ScanLimit{120'000};

    std::optional<int> Counted() const {
        WaitUntil([this] { return GetMatchCount(View()).has_value(); }, ScanLimit);
        return GetMatchCount(View());
    }

    std::string Caret() const { return Format("%d:%d", View().Cursor.LineNum, View().Cursor.Col); }
};

constexpr TEdSearchFlags Whole{sfWholeFile, sfGoForward};

TEST_F(SearchMarks, MarksEveryMatchTheOptionsAllow) {
    const std::string unit = "unit One;\n  var Count, count2: Integer;\n// grosse count\nend.\n";
    const struct {
        std::string_view Text, Search;
        TEdSearchFlags Flags;
        int Count;
        std::string_view Caret, Marked;
    } cases[] = {
        {unit, "count", {}, 3, "2:12", "2:14-18 3:11-15 "},
        {unit, "count", {sfCase}, 2, "2:19", "3:11-15 "},
        {unit, "count", {sfWord}, 2, "2:12", "3:11-15 "},
        {unit, "c.u", {sfRegExp}, 3, "2:10", "2:14-16 3:11-13 "},
        // A plain text's matches may overlap; an expression's take what they matched whole.
        {"fooooo\n", "oo", {}, 4, "1:4", "1:4-6 "},
        {"fooooo\n", "oo", {sfRegExp}, 2, "1:4", "1:4-5 "},
    };
    Show("");
    for (const auto& [text, search, flags, count, caret, marked] : cases) {
        Control->Lines().SetText(text);
        GotoLineCol(View(), 1, 1);
        Control->Searcher().Find({.SearchFlags = Whole | flags, .SearchText = std::string(search)});
        EXPECT_EQ(Counted(), count) << search;
        EXPECT_EQ(Caret(), caret) << search;
        EXPECT_EQ(Marked(), marked) << search;
    }
}

TEST_F(SearchMarks, SearchGoingRoundTheEndKeepsTheMarks) {
    Show("unit One;\nend.\n// unit\n");
    GotoLineCol(View(), 3, 8);
    EXPECT_TRUE(Control->Searcher().Find(
        {.SearchFlags = Whole | TEdSearchFlags{sfFromCursor, sfWrapAround}, .SearchText = "unit"}));
    EXPECT_EQ(Caret(), "1:5");
    EXPECT_EQ(Counted(), 2);
    EXPECT_EQ(Marked(), "3:4-7 ");
}

TEST_F(SearchMarks, AnExpressionGivenUpOnMarksNothing) {
    Show("aa\n" + std::string(200, 'a') + "!\naa\n");
    HighlightMatches(View(), std::make_shared<TSearchPattern>("(a|aa)+$", TEdSearchFlags{sfRegExp}), true);
    EXPECT_EQ(GetMatchCount(View()), std::nullopt);
    EXPECT_EQ(Marked(), "");
}

/// So long that its matches are counted in slices, the window served between them.
TEST_F(SearchMarks, MarksTheLinesInViewAtOnceAndCountsTheRestLater) {
    Show(NumberedLines(150'000));
    GotoLineCol(View(), 75'000, 1);
    FixEd(View());
    const TEdSearchRec search{.SearchFlags = Whole | sfFromCursor, .SearchText = "Item(7"};
    ExecuteSearch(View(), search);
    EXPECT_EQ(Caret(), "75000:3");
    // Painted before the window has served anything: the lines around the caret were scanned at once.
    EXPECT_THAT(Marked(), testing::HasSubstr(" 74998:3-8 74999:3-8 "));
    EXPECT_EQ(Counted(), 11'111);

    // A later search cancels the one in flight; a change of the text stops it.
    ExecuteSearch(View(), {.SearchFlags = Whole, .SearchText = "Item(2"});
    ExecuteSearch(View(), {.SearchFlags = Whole, .SearchText = "Item(1"});
    EXPECT_EQ(Counted(), 61'112);
    ExecuteSearch(View(), {.SearchFlags = Whole, .SearchText = "Item(3"});
    GotoLineCol(View(), 150'001, 1);
    InsertLiteral(View(), 'x');
    QApplication::processEvents();
    EXPECT_EQ(GetMatchCount(View()), std::nullopt);
    EXPECT_EQ(Marked(), "");
    ExecuteSearch(View(), {.SearchFlags = Whole, .SearchText = "Item(3"});
    EXPECT_EQ(Counted(), 11'111);
}

/// Lines enough that no turn, however fast, counts their matches whole: a search leaves a scan in flight.
constexpr int LongEnough = 1'500'000;

/// The marks belong to the text, not to the page that searched: closing that page mid-scan leaves the others counted.
TEST_F(SearchMarks, TheCountGoesOnInAnotherPageOnceTheSearchingOneCloses) {
    Show(NumberedLines(LongEnough));
    const TWeak<TEditView> searching(TEditView::Of(View()));
    TEditView* other = OpenNewView(*Buffer);
    ExecuteSearch(View(), {.SearchFlags = Whole, .SearchText = "Item(7"});
    ASSERT_EQ(GetMatchCount(View()), std::nullopt);
    Control->SetEditView(other);
    searching->TryCloseView();
    ASSERT_FALSE(searching);
    EXPECT_EQ(Counted(), 111'111);

    // Neither a page nor its text closed mid-scan leaves a slice behind to run on what is gone.
    ExecuteSearch(View(), {.SearchFlags = Whole, .SearchText = "Item(2"});
    ASSERT_EQ(GetMatchCount(View()), std::nullopt);
    Control->SetEditView(nullptr);
    other->TryCloseView();
    QApplication::processEvents();
    Show(NumberedLines(LongEnough), "Unit2.pas");
    ExecuteSearch(View(), {.SearchFlags = Whole, .SearchText = "Item(2"});
    ASSERT_EQ(GetMatchCount(View()), std::nullopt);
    Control->SetEditView(nullptr);
    Close(*Buffer);
    QApplication::processEvents();
}

/// A search bar that shows the count last told.
struct TCountingPanel : ISearchPanel {
    void ActivateSearchPane(bool, TEdSearchFlags) override {}
    void SearchPanelClose() override {}
    void SetMatchCount(std::optional<int> count) override { Count = count; }
    std::optional<int> Count;
};

/// The count of a scan that goes on in slices reaches the bar of the page that searched, whichever page of the text
/// the scan goes on in; and lines that come into view before the scan reaches them are marked as they are painted.
TEST_F(SearchMarks, ASecondPageGetsItsCountAndTheLinesScrolledIntoViewTheirMarksMidScan) {
    Show(NumberedLines(LongEnough));
    TCountingPanel panel;
    Control->SearchPanel = &panel;
    // Another window shows the text in a page of its own, turned to last.
    TEditControl other;
    other.resize(720, 420);
    other.SetEditView(OpenNewView(*Buffer));
    ASSERT_NE(&View(), &Buffer->Views().front()->EkView) << "the scan goes on in the other page";
    Control->Searcher().Find({.SearchFlags = Whole, .SearchText = "Item(7"});
    ASSERT_EQ(GetMatchCount(View()), std::nullopt) << "the scan is in flight";
    ASSERT_EQ(panel.Count, std::nullopt);

    // Lines 700000 to 799999 all match, far below where the scan has got to.
    GotoLineCol(View(), 750'000, 1);
    FixEd(View());
    EXPECT_THAT(Marked(), testing::HasSubstr(" 749998:3-8 749999:3-8 ")) << "painted before the window served anything";

    WaitUntil([&] { return panel.Count.has_value(); }, ScanLimit);
    EXPECT_EQ(panel.Count, 111'111);
    EXPECT_EQ(GetMatchCount(View()), 111'111) << "the lines scanned ahead are counted once";
    Control->SearchPanel = nullptr;
    other.SetEditView(nullptr);
}

}  // namespace
}  // namespace tavrin
