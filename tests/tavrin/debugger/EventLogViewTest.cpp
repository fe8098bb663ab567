#include "base/Format.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskForm.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/debugger/EventLogView.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/debugger/Debuggers.h"

namespace tavrin {
namespace {

struct EventLogView : TDebuggerTest {
    EventLogView() {
        Form.resize(300, 200);
        Form.show();
    }
    ~EventLogView() override { DoneEventLogView(); }

    void Log(int from, int to) {
        for (int i = from; i < to; ++i)
            DebugMgr->AddLogStr(Format("event %d", i), TLogItemType::Default, {}, {});
    }
    std::string TopText() { return Lines.OnGetText(*Lines.TopNode(), 0); }
    bool ShowsLast() { return Lines.viewport()->rect().contains(Lines.CellRect(Lines.Last()).bottomLeft()); }

    static TDesktopForm& Made() {
        InitEventLogView();
        return *GetDesktopForm("EventLogWindow");
    }

    TDesktopForm& Form = Made();
    TVirtualTree& Lines = *Form.findChild<TVirtualTree*>("EventLogList");
};

// With "Scroll new events into view" the newest event shows; without it the rows in view stay, though the log
// drops its oldest lines to keep its length.
TEST_F(EventLogView, ScrollsToNewEventsOnlyWhenAsked) {
    Log(0, 50);
    EXPECT_TRUE(ShowsLast());

    DebugMgr->DebugOptions.Set(&TDebugSettings::LogAutoScroll, false);
    Lines.SetTopNode(Lines.Child(nullptr, 10));
    Log(50, 60);
    EXPECT_EQ(TopText(), "event 10");
    EXPECT_FALSE(ShowsLast());

    DebugMgr->DebugOptions.Set(&TDebugSettings::LogUnlimited, false);
    DebugMgr->DebugOptions.Set(&TDebugSettings::LogLength, 60);
    Log(60, 65);
    ASSERT_EQ(Lines.RootNodeCount(), 60);
    EXPECT_EQ(TopText(), "event 10") << "the rows in view are kept as older ones go";

    DebugMgr->DebugOptions.Set(&TDebugSettings::LogAutoScroll, true);
    Log(65, 66);
    EXPECT_TRUE(ShowsLast());
}

// Clearing the log while events are kept in view, before the window has laid out the rows of the last ones, empties
// the window; the rows it had are never read after their lines are gone.
TEST_F(EventLogView, ClearingTheLogKeptInViewEmptiesTheWindow) {
    DebugMgr->DebugOptions.Set(&TDebugSettings::LogAutoScroll, false);
    const std::string path(100, '/');
    for (int i = 0; i < 60; ++i)
        DebugMgr->AddLogStr(Format("Module Load: %s%d", path, i), TLogItemType::Default, {}, {});
    DebugMgr->ClearLog();
    EXPECT_EQ(Lines.RootNodeCount(), 0);
    Log(60, 61);
    EXPECT_EQ(TopText(), "event 60");
}

}  // namespace
}  // namespace tavrin
