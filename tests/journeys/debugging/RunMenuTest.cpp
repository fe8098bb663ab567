#include "tests/journeys/Journey.h"
#include "controls/VirtualTree.h"
#include "ui/Actions.h"
#include "tests/plugins/Trace.h"

namespace {

struct RunMenu : Journey {
    /// As the menu shows it when it opens.
    static bool Enabled(std::string_view item) {
        auto* action = dynamic_cast<TAction*>(FindItem(item));
        if (!action)
            return false;
        action->Update();
        return action->isVisible() && action->isEnabled();
    }
};

TEST_F(RunMenu, ItsCommandsReachTheActiveDebuggerWhenItCanDoThem) {
    Run({"-NS"}, [&] {
        EXPECT_FALSE(Enabled("RunRunItem"));  // no debugger yet
    });
    WithSettings([](auto& settings) { settings.WriteString("Known IDE Packages", TestPackage("Stepper"), "Stepper"); });
    Run({"-NS"}, [&] {
        Settle();
        EXPECT_TRUE(Enabled("RunRunItem"));
        EXPECT_FALSE(Enabled("RunStepOverItem"));
        EXPECT_FALSE(Enabled("RunAttachToProcessItem"));  // it cannot attach
        Menu("RunRunItem");
        Settle();
        EXPECT_TRUE(Enabled("RunStepOverItem"));
        EXPECT_FALSE(Enabled("RunRunItem"));
        Menu("RunStepOverItem");
        Menu("RunResetItem");
        Menu("RunRunNoDebugItem");
        EXPECT_EQ(TakeTrace(), "run step reset run-bare");

        Menu("View|Debug Windows|Event Log");
        auto& log = Get<TVirtualTree>("EventLogList");
        WaitFor([&] { return log.RootNodeCount() == 2; });
        Screenshot("event-log");
    });
}

TEST_F(RunMenu, ADebuggerNamedOnTheCommandLineMustBeThere) {
    ExpectMessage("The specified debugger 'gdbx' is not registered.  There are no registered debuggers");
    Run({"-NS", "-debugger=gdbx"}, [&] { EXPECT_FALSE(Enabled("RunRunItem")); });
}

}  // namespace
