#include "tests/journeys/Journey.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DebugManager.h"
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
    static Ref<IOTADebugger> FindDebugger(std::string_view name) {
        for (const auto& debugger : DebuggerManagerServices->GetDebuggers())
            if (debugger->GetDebuggerName() == name)
                return debugger;
        return nullptr;
    }
};

TEST_F(RunMenu, ItsCommandsReachTheActiveDebuggerWhenItCanDoThem) {
    Run({"-NS"}, [&] {
        EXPECT_FALSE(Enabled("RunRunItem"));  // no debugger yet
    });
    WithSettings([](auto& settings) { settings.WriteString("Known IDE Packages", TestPackage("Stepper"), "Stepper"); });
    Run({"-NS"}, [&] {
        Settle();
        // The native debugger is there too: this journey drives the plug-in's.
        DebuggerManagerServices->ActivateDebugger(FindDebugger("Stepper"));
        EXPECT_TRUE(Enabled("RunRunItem"));
        EXPECT_FALSE(Enabled("RunStepOverItem"));
        EXPECT_TRUE(Enabled("RunAttachToProcessItem"));  // it cannot attach, but the native debugger can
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
