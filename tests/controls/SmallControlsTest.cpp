/*
 * Checks wildcard matching, the delayed reports of a filter edit and the events of a tab set, the
 * last two by logging what their handlers receive.
 */
#include <gmock/gmock.h>

#include <QTest>

#include "controls/FilterEdit.h"
#include "controls/Filters.h"
#include "controls/TabSet.h"
#include "tests/support/Gui.h"

namespace {

using testing::ElementsAre;

// Case is ignored, also outside ASCII, and ? needs exactly one character: "form?" fails because
// nothing follows, while "ä?" matches although ö takes two bytes in UTF-8.
TEST(PatternMatch, FindsWhereThePatternStarts) {
    const struct {
        const char *Text, *Pattern;
        std::optional<size_t> Expected;
    } cases[] = {
        {"MainForm", "form", 4}, {"MainForm", "a*o?m", 1}, {"MainForm", "*form", 0}, {"MainForm", "form?", {}},
        {"MainForm", "f*a", {}}, {"aab", "ab", 1},         {"xÄö", "ä?", 1},         {"", "", 0},
    };
    for (const auto& [text, pattern, expected] : cases)
        EXPECT_EQ(PatternMatch(text, pattern), expected) << pattern;
}

// Two inserts within the pause give one report with the final text; emptying calls ClearFilter
// without waiting.
TEST(FilterEdit, ReportsOnceAfterAPauseAndAtOnceWhenEmptied) {
    NeedApplication();
    TFilterEdit edit("Filter");
    TStrings log;
    edit.SetInterval(1);
    edit.PerformFilter.Add([&](const std::string& text) { log.push_back(text); });
    edit.ClearFilter.Add([&] { log.push_back("cleared"); });
    edit.insert("a");
    edit.insert("b");
    ASSERT_TRUE(WaitUntil([&] { return !edit.FilterPending(); }));
    edit.clear();
    EXPECT_THAT(log, ElementsAre("ab", "cleared"));
}

// Adding the first tab selects 1, and SelectNext(false) goes back past the start to 3. After
// moveTab the order is 2, 1, 3, so the middle click closes 2; the refused left click logs nothing.
TEST(TabSet, ObjectsTravelWithTheirTabs) {
    NeedApplication();
    TTabSet tabs("Tabs");
    std::vector<int> selected, closed;
    tabs.OnChange.Add([&](int index) { selected.push_back(tabs.ObjectAs<int>(index)); });
    tabs.OnCloseTab.Add([&](int index) { closed.push_back(tabs.ObjectAs<int>(index)); });
    for (const int number : {1, 2, 3})
        tabs.AddTab("Tab", number);
    tabs.show();
    tabs.SelectNext(false);
    tabs.moveTab(0, 1);
    QTest::mouseClick(&tabs, Qt::MiddleButton, {}, tabs.tabRect(0).center());
    tabs.OnChanging = [](int) { return false; };
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
    EXPECT_THAT(selected, ElementsAre(1, 3));
    EXPECT_THAT(closed, ElementsAre(2));
}

}  // namespace
