/*
 * Checks dock layouts mostly through the string that Text gives, in which the shares of a split
 * add up to about 1000 and a star marks a group's current tab.
 */
#include "ui/docking/DockLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(DockLayout, InsertingSplitsOrTabsAndRemovingTidiesUp) {
    TDockLayout layout;
    layout.Insert({"A"}, TDockSide::Left);
    layout.Insert({"B"}, TDockSide::Bottom, "A");
    layout.Insert({"C"}, TDockSide::Top, "B");
    EXPECT_EQ(layout.Text(), "Column(500 Tabs(*'A'),250 Tabs(*'C'),250 Tabs(*'B'))");
    // Names match in any case, so inserting c moves C away from its place: the shares left, 500
    // and 250, scale up to 666 and 333.
    layout.Insert({"c"}, TDockSide::Right, "A");
    layout.Insert({"It's"}, TDockSide::Tab, "B");
    EXPECT_EQ(layout.Text(), "Column(666 Row(500 Tabs(*'A'),500 Tabs(*'c')),333 Tabs('B',*'It''s'))");
    EXPECT_EQ(TDockLayout::Parse(layout.Text())->Names(), layout.Names());
    layout.Remove("A");
    layout.Remove("C");
    EXPECT_EQ(layout.Text(), "Tabs('B',*'It''s')");
}

TEST(DockLayout, ClosedWindowsLeaveTheirRoomAndSplittersKeepAMinimum) {
    auto layout = *TDockLayout::Parse("Row(1 Tabs('A'),2 Tabs('Closed'),1 Tabs(*'Gone','B'))");
    // Only one-letter names count as open here, so Closed and Gone take no room: 404 less a gap of
    // 4 leaves 200 for each group.
    auto arrange = [&] { return layout.Arrange({0, 0, 404, 50}, [](auto& name) { return name.size() == 1; }); };
    const auto even = arrange();
    ASSERT_EQ(even.Groups.size(), 2u);
    EXPECT_EQ(even.Groups[1].Bounds, QRect(204, 0, 200, 50));
    EXPECT_EQ(even.Groups[1].Current, "B");
    even.Gaps.at(0).MoveTo(-100);
    EXPECT_EQ(arrange().Groups[0].Bounds.width(), MinDockExtent);
}

TEST(DockLayout, HostileTextIsRefusedOrMadeHarmless) {
    std::string deep;
    for (int level = 0; level < 2000; ++level)
        deep += "Row(1 ";
    for (const std::string& text : TStrings{"", "Tabs(", "Tabs('A", "Tabs('A'))", "Row(-1 Tabs('A'))", "Grid()", deep})
        EXPECT_FALSE(TDockLayout::Parse(text)) << text;
    // The a repeats A and goes, as does the second A; the empty Tabs and the Column left with one
    // child fold away.
    EXPECT_EQ(TDockLayout::Parse("Row(0 Tabs('A','a'),99999999999 Column(5 Tabs(),1 Tabs('A','B')))")->Text(),
              "Row(1 Tabs('A'),999 Tabs('B'))");
}

}  // namespace
