#include "controls/TabSet.h"
#include "controls/VirtualTree.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

/// A user who keeps watches and breakpoints with the project they belong to.
class DebugWindows : public PascalProjects {
protected:
    static TStrings Tabs() {
        TStrings captions;
        auto& tabs = Get<TTabSet>("WatchTabs");
        for (int index = 0; index < tabs.Count(); ++index)
            captions.push_back(tabs.Caption(index));
        return captions;
    }
    static std::vector<std::string> Breakpoints() {
        TStrings lines;
        for (const auto& breakpoint : DebugMgr->Breakpoints.Items())
            lines.push_back(ExtractFileName(breakpoint->GetFileName()) + ":" +
                            std::to_string(breakpoint->GetLineNumber()));
        return lines;
    }
};

TEST_F(DebugWindows, BreakpointsAndWatchGroupsReturnWithTheirProject) {
    const std::string counter = WriteProgram("counter/Counter.spr", "Writeln(1);");
    const std::string other = WriteProgram("other/Other.spr", "");
    Run({"-NS", counter}, [&] {
        EnvironmentOptions().AutoSaveDesktop.Set(true);
        Menu("DebugWatchesCommand");
        ExpectDialog("Watch Properties", [](QWidget&) {
            Fill("edExpression", "Total");
            Fill("edTabName", "Loop");
            Screenshot("watch-properties");
            Click("OKButton");
        });
        Get<TWatchWindow>("WatchWindow").LocalMenu()->Update();
        ASSERT_TRUE(Get<TAction>("AddWatchItem").Execute());
        Settle();
        EXPECT_THAT(Tabs(), ElementsAre("Watches", "Loop"));
        DebugMgr->ToggleBreakpoint(Path("counter/Counter.spr"), 4);
        Menu("DebugBreakPointsCommand");
        WaitFor([] { return Get<TVirtualTree>("BreakpointList").RootNodeCount() == 1; });
        Screenshot("breakpoint-list");
    });
    Run({"-NS", other}, [&] {
        EXPECT_THAT(Breakpoints(), ElementsAre());
        EXPECT_EQ(WatchGroups().WatchCount(), 0);
    });
    Run({"-NS", counter}, [&] {
        EXPECT_THAT(Breakpoints(), ElementsAre("Counter.spr:4"));
        ASSERT_EQ(WatchGroups().Count(), 2);
        EXPECT_EQ(WatchGroups()[1].Name, "Loop");
        ASSERT_EQ(WatchGroups()[1].Watches.size(), 1u);
        EXPECT_EQ(WatchGroups()[1].Watches[0]->Expr, "Total");
    });
}

}  // namespace
