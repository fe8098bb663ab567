#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "design-runtime/CallWatch.h"

namespace design {
namespace {

using namespace std::chrono_literals;

/// Longer than the thread may be kept from a processor between two steps of a test on a busy machine.
constexpr auto After = 250ms;

/// Time that the application's thread spends waiting for events during a call, as while the IDE's question waits for
/// the user's answer, is not the call's: it is not named as stalled while it waits, nor for the wait afterwards; what
/// runs after the wait counts again.
TEST(CallWatch, TheTimeTheThreadWaitsForEventsInACallIsNotTheCalls) {
    EnterDesignCall("The form TForm1", "being read");
    NoteEventLoopWaits();
    std::this_thread::sleep_for(After * 2);
    EXPECT_EQ(StalledCall(After), "") << "named while the question waited";
    // The click on the answer, though the loop tells that it woke only later.
    NoteEventServed();
    EXPECT_EQ(StalledCall(After), "") << "the wait for the answer counted";
    std::this_thread::sleep_for(After + 50ms);
    EXPECT_EQ(StalledCall(After), "The form TForm1 did not return from being read");

    // Waits that the loop tells the end of add up, and are left out as well.
    NoteEventLoopWaits();
    std::this_thread::sleep_for(After);
    NoteEventLoopWakes();
    EXPECT_EQ(StalledCall(After * 3), "");
    LeaveDesignCall();
    EXPECT_EQ(StalledCall(0ms), "");
}

/// A call into a component's code begun from the loop ends the wait, whether or not the loop told that it woke: a
/// component that never returns from drawing itself under the question is still named, and so stopped.
TEST(CallWatch, ACallBegunWhileTheThreadWaitedEndsTheWait) {
    EnterDesignCall("The form TForm1", "being read");
    NoteEventLoopWaits();
    EnterDesignCall("The component Gauge1 (TGauge, package Samples)", "drawing itself");
    std::this_thread::sleep_for(After + 50ms);
    EXPECT_EQ(StalledCall(After), "The component Gauge1 (TGauge, package Samples) did not return from drawing itself");
    LeaveDesignCall();
    LeaveDesignCall();
    EXPECT_EQ(StalledCall(0ms), "");
}

// A stopped call that the library found to be in a component's call of its own is told of that call, with the time
// that stopped it; an error that names no call leaves the stopped one's sentence as it is.
TEST(CallWatch, AStoppedCallIsToldOfTheComponentsCallThatTheLibraryNames) {
    const std::string stopped = "The form TForm1 did not return from being read within 10 seconds and was stopped";
    const struct {
        std::string Error, Told;
    } cases[] = {
        {"The component Loader1 (TLoader, package LoadPack) did not return from being loaded as its form was read",
         "The component Loader1 (TLoader, package LoadPack) did not return from being loaded as its form was read "
         "within 10 seconds and was stopped"},
        {"Division by zero", stopped},
        {"", stopped},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoppedWithin(stopped, c.Error), c.Told) << c.Error;
    EXPECT_EQ(StoppedWithin("The form TForm1 did not return", cases[0].Error), "The form TForm1 did not return");
}

}  // namespace
}  // namespace design
