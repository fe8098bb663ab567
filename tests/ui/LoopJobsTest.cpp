#include "ui/LoopJobs.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/Gui.h"
#include "ui/Application.h"

namespace {

[[noreturn]] void Fail(const char* why) {
    std::fputs(why, stderr);
    std::_Exit(EXIT_FAILURE);
}

/// In a process of its own: a job that runs as the window's loop ends is asked to stop then, and the application's
/// end waits for it, however long it takes to stop; once the loop has ended nothing more is handed over.
void EndTheLoopWhileAJobRuns() {
    NeedApplication();
    TKeptWorkers workers("loop jobs");
    std::atomic<bool> started = false, stopped = false, endedWithTheApplication = false;
    TLoopJob running;
    if (!running.Run(workers, "running", [&](const TKeptJob& job) {
            started = true;
            job.Sleep(Forever);
            stopped = true;
            // What a job does once it is asked to stop (an image being decoded) still has the application.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            endedWithTheApplication = HasApplication();
        }))
        Fail("A job was not handed over while the loop had not ended");
    if (!WaitUntil([&] { return started.load(); }))
        Fail("The job did not start");
    QTimer::singleShot(0, &Application(), &QCoreApplication::quit);
    Application().exec();
    if (!WaitUntil([&] { return stopped.load(); }))
        Fail("The loop's end did not ask the job to stop");
    std::atomic<bool> ranLate = false;
    TLoopJob late;
    if (late.Run(workers, "late", [&](const TKeptJob&) { ranLate = true; }) || late || ranLate)
        Fail("A job was handed over after the loop had ended");
    delete &Application();
    if (!endedWithTheApplication)
        Fail("The application went before the job that ran had ended");
    std::exit(EXIT_SUCCESS);
}

TEST(LoopJobs, TheEndOfTheLoopStopsItsJobsAndTheApplicationWaitsForThemAsItGoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndTheLoopWhileAJobRuns(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
