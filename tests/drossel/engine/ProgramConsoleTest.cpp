#include <thread>

#include "drossel/engine/ProgramConsole.h"
#include "tests/support/Gui.h"

namespace drossel::test {
namespace {

/// A program run without the debugger is watched on a thread of its own, which tells its end to the console.
TEST(ProgramConsole, TheEndOfAProgramIsToldAfterItsOutputAndLetGoOnceTheConsoleIsGone) {
    NeedApplication();
    auto console = std::make_unique<TProgramConsole>();
    console->Begin();
    std::thread([tell = console->EndTeller("/home/user/app")] { tell({.ExitCode = 3}); }).join();
    EXPECT_TRUE(WaitUntil([&] { return console->Text() == "app exited with code 3\n"; })) << console->Text();

    // The console goes, as it does when the IDE closes, before the program ends: its end reaches nothing.
    console->Begin();
    auto tell = console->EndTeller("/home/user/app");
    console.reset();
    std::thread([&tell] { tell({.Signal = 9}); }).join();
    bool served = false;
    Post(nullptr, [&] { served = true; });
    EXPECT_TRUE(WaitUntil([&] { return served; }));

    // Nor does the end of an earlier run reach the next one.
    console = std::make_unique<TProgramConsole>();
    console->Begin();
    auto earlier = console->EndTeller("/home/user/old");
    console->Begin();
    std::thread([&earlier] { earlier({.ExitCode = 1}); }).join();
    std::thread([tell = console->EndTeller("/home/user/new")] { tell({.ExitCode = 0}); }).join();
    EXPECT_TRUE(WaitUntil([&] { return console->Text() == "new exited with code 0\n"; })) << console->Text();
}

}  // namespace
}  // namespace drossel::test
