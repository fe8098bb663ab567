#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Actions.h"

namespace {

using EditorDebugActions = PascalProjects;

TEST_F(EditorDebugActions, TheLocalMenuTogglesABreakpointAtTheCaret) {
    Run({"-NS", WriteProgram("App/App.spr", "WriteLn('x');")}, [&] {
        TypeBefore("WriteLn", "");
        TAction& toggle = *EditorActionLists().DebugActionList->Find("ecToggleBreakpoint");
        toggle.Update();
        EXPECT_FALSE(toggle.isChecked());
        toggle.trigger();
        Settle();
        const std::string file = Page().GetFileName();
        ASSERT_EQ(DebugMgr->Breakpoints.Items().size(), 1u);
        EXPECT_EQ(DebugMgr->Breakpoints.Items().front()->GetFileName(), file);
        toggle.Update();
        EXPECT_TRUE(toggle.isChecked());
        // Without a program stopped there, the native debugger cannot set the next statement.
        TAction& next = *EditorActionLists().DebugActionList->Find("ecSetNextStatement");
        next.Update();
        EXPECT_FALSE(next.isEnabled());
    });
}

}  // namespace
