/*
 * Drives the IDE's menus from outside and checks three things: which debugger commands are
 * enabled, what they are called and which keys they carry, and what a wrong debugger switch does.
 * Each Run call takes its own command line and a body of checks, so anything the IDE must find at
 * its start is set up before that call. Commands go through Menu, and their effect is read back
 * from the trace or from the window they open.
 */
#include <QMenu>
#include <map>

#include "tests/journeys/Journey.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DebugManager.h"
#include "ui/Actions.h"
#include "ui/QtText.h"
#include "tests/plugins/Trace.h"

namespace {

using testing::ElementsAre;

struct RunMenu : Journey {
    /// As the menu shows it when it opens.
    static bool Enabled(std::string_view item) {
        // A name that finds no item, or an item that is not a TAction, counts as disabled, so a
        // misspelt name would satisfy an EXPECT_FALSE.
        auto* action = dynamic_cast<TAction*>(FindItem(item));
        if (!action)
            return false;
        // Update comes before the flags are read, as they may still reflect an earlier debugger
        // state.
        action->Update();
        return action->isVisible() && action->isEnabled();
    }
    static Ref<IOTADebugger> FindDebugger(std::string_view name) {
        // The name must match exactly and the first match wins; null means no such debugger is
        // registered.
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
    // Written between the two runs: the first has no debugger to offer, the second starts with the
    // package listed.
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
        // One word for each of the four commands, in the order they were chosen.
        EXPECT_EQ(TakeTrace(), "run step reset run-bare");

        Menu("View|Debug Windows|Event Log");
        auto& log = Get<TVirtualTree>("EventLogList");
        WaitFor([&] { return log.RootNodeCount() == 2; });
        Screenshot("event-log");
    });
}

TEST_F(RunMenu, ItsItemsAndTheDebugWindowsHaveOneKeyEachFromTheKeyMapping) {
    Run({"-NS"}, [&] {
        const auto names = [](const QMenu& menu) {
            std::vector<std::string> items;
            for (const QAction* action : menu.actions())
                if (!action->isSeparator() && action->isVisible())
                    items.push_back(FromQt(action->text()));
            return items;
        };
        const QMenu& run = *FindItem("RunMenu")->menu();
        const auto items = names(run);
        const auto inspect = std::ranges::find(items, "E&valuate/Modify...");
        ASSERT_NE(inspect, items.end());
        // Compares everything visible from Evaluate/Modify to the end of the menu, so an item
        // added after it fails here, while one added before it does not.
        EXPECT_THAT(std::vector(inspect, items.end()), ElementsAre("E&valuate/Modify...", "Add &Watch...",
                                                                   "Add &Breakpoint"));
        EXPECT_THAT(names(*FindItem("ViewDebugItem")->menu()),
                    ElementsAre("&Breakpoints", "Call &Stack", "&Watches", "C&PU Windows", "&Console",
                                "&Event Log"));
        // The hidden second item for the call stack, which only a key reaches.
        const QList<QAction*> windows = FindItem("ViewDebugItem")->menu()->actions();
        ASSERT_GE(windows.size(), 2);
        // Index 1 counts hidden actions too, which names() leaves out.
        EXPECT_EQ(FromQt(windows[1]->objectName()), "AltViewCallStackItem");

        const struct {
            const char* Item;
            const char* Key;
        } keys[] = {{"RunRunItem", "F9"}, {"RunStepOverItem", "F8"}, {"RunTraceIntoItem", "F7"},
                    {"RunEvalModItem", "Ctrl+F7"}, {"RunAddWatchItem", "Ctrl+F5"},
                    {"ViewBreakpointsItem", "Ctrl+Alt+B"}, {"ViewCallStackItem", "Ctrl+Alt+S"},
                    {"ViewWatchesItem", "Ctrl+Alt+W"}};
        for (const auto& [item, key] : keys)
            EXPECT_EQ(FromQt(FindItem(item)->shortcut().toString()), key) << item;

        // Shared by both menus, so a clash between them shows as well. emplace keeps the first
        // holder of a key and returns false for the second, which lets the message name both.
        std::map<std::string, std::string> owners;
        for (const QMenu* menu : {&run, static_cast<const QMenu*>(FindItem("ViewDebugItem")->menu())})
            for (const QAction* action : menu->actions())
                if (const std::string key = FromQt(action->shortcut().toString()); !key.empty())
                    EXPECT_TRUE(owners.emplace(key, FromQt(action->text())).second)
                        << key << " is taken by " << owners[key] << " and " << FromQt(action->text());
    });
}

TEST_F(RunMenu, ADebuggerNamedOnTheCommandLineMustBeThere) {
    // The message names the debuggers that take the command line, each with its switch.
    ExpectMessage("The specified debugger 'gdbx' is not registered.  Use one of the following registered "
                  "debuggers:\n\nNative debugger (-debugger=debug)");
    // The message is expected before the start that raises it, and the run still reaches its body,
    // with Run disabled.
    Run({"-NS", "-debugger=gdbx"}, [&] { EXPECT_FALSE(Enabled("RunRunItem")); });
}

}  // namespace
