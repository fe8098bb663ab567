#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <thread>

#include "base/Environment.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "host/Host.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/Journey.h"
#include "ui/WidgetApplication.h"

namespace {

using StartUp = Journey;

class StallMeter : public Journey {
protected:
    TStrings StackOfAReadThatHolds(int held, bool blocked);
};

TEST_F(StartUp, ExitEndsTheIDE) {
    Run({}, [&] {
        Screenshot("foundation-main-window");
        Menu("File|Exit");
        EXPECT_FALSE(MainWindow().isVisible());
    });
}

// The stall meter measures the IDE: a tool that the test runs beside it, as the user acts from outside, holds the
// main thread without counting, while the same wait in the IDE's own turn counts whole; two steps that follow each
// other count apart, as two inputs that the event loop hands over one after the other. Beside a stall's wall time it
// tells the thread's work: a wait costs next to no CPU time, a turn that computes costs all it lasts. A busy machine
// may keep the thread from a processor for as long as a hold lasts; the meter says for how long, and what the test
// bounds from above is the stall less that time, as a wait in a sleep is never queued.
TEST_F(StartUp, TheStallMeterLeavesOutWhatTheTestDoesBesideTheIDEAndCountsEachStepApart) {
    KeepStallsOutOfTheReport();
    // A journey's own runs of programs are aside; the platform's, which the IDE's code calls, hold the thread. Each
    // holds it for longer than the IDE stalls by its own work, so that what is counted, or not, stands out.
    constexpr double Held = 2000;
    const auto holdTheThread = [] { tessel::RunProcess({.Arguments = {"sleep", "2"}}); };
    const auto unqueued = [this] { return LongestStall() - std::max(LongestStallQueued(), 0.0); };
    Run({"-NS"}, [&] {
        Aside(holdTheThread);
        RunProcess({.Arguments = {"sleep", "2"}});
    });
    EXPECT_GE(LongestStall(), 0);
    EXPECT_LT(unqueued(), Held);
    Run({"-NS"}, [&] {
        holdTheThread();
        WaitFor([] { return true; });
        holdTheThread();
    });
    EXPECT_GE(LongestStall(), Held);
    EXPECT_LT(unqueued(), 2 * Held);
    EXPECT_LT(LongestStallCpu(), Held / 2);
    Run({"-NS"}, [&] {
        const auto cpu = [] {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
        };
        // For longer than the runs before stalled, whose stall would otherwise stay the longest.
        for (const double until = cpu() + 2 * Held; cpu() < until;) {
        }
    });
    EXPECT_GE(LongestStall(), 2 * Held);
    EXPECT_GE(LongestStallCpu(), 2 * Held - 100);
    EXPECT_LE(LongestStallCpu(), LongestStall() + 1);
    EXPECT_LE(LongestStallCpu() + LongestStallQueued(), LongestStall() + 1);
}

// A stall on a busy machine is told from the IDE's own work by the time that the main thread was ready to run but
// waited for a processor: here a thread of the test's own takes turns with it on the one processor that both may use.
TEST_F(StartUp, TheStallMeterTellsTheTimeThatTheMainThreadWaitedForAProcessor) {
    KeepStallsOutOfTheReport();
    constexpr double Held = 1000;
    if (!FileExists("/proc/thread-self/schedstat"))
        GTEST_SKIP() << "This kernel does not count the time that a thread waits for a processor";
    Run({"-NS"}, [&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        cpu_set_t before;
        ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        std::atomic<bool> done = false;
        std::jthread rival([&] {
            sched_setaffinity(0, sizeof one, &one);
            while (!done) {
            }
        });
        // Named at once: the thread starts pinned to the main thread's processor, and on a busy machine it may wait
        // there for a long while before it runs at all.
        pthread_setname_np(rival.native_handle(), "rival");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(Held));
        while (std::chrono::steady_clock::now() < until) {
        }
        done = true;
        rival.join();
        sched_setaffinity(0, sizeof before, &before);
    });
    EXPECT_GE(LongestStall(), Held);
    // The two threads share the processor about equally; the machine's other work takes a part of it too.
    EXPECT_GE(LongestStallQueued(), Held / 4);
    EXPECT_LE(LongestStallCpu() + LongestStallQueued(), LongestStall() + 1);
    // The samples tell the time that the other threads waited meanwhile, and which waited most.
    const TStrings parts = Split(LongestStallStack(), " | ");
    ASSERT_GE(parts.size(), 2u) << LongestStallStack();
    double others = 0, rival = 0;
    ASSERT_EQ(std::sscanf(parts[1].c_str(),
                          "the other threads were queued for a processor %lf ms meanwhile, \"rival\" %lf ms of it",
                          &others, &rival),
              2)
        << parts[1];
    EXPECT_GE(rival, Held / 4);
    EXPECT_GE(others, rival);
    EXPECT_THAT(parts[1], testing::HasSubstr("; at work beside it: \"rival\" running "));
}

// A call that a journey makes into the IDE with no step of its own is a step, named for the stall that it causes:
// without one, its work would be charged to the wait before it, which had long ended.
TEST_F(StartUp, TheStallMeterChargesACallIntoTheIDEToTheCallAndNotToTheWaitBeforeIt) {
    KeepStallsOutOfTheReport();
    constexpr double Held = 2000;
    Run({"-NS"}, [&] {
        WaitFor([] { return true; });
        Call("the held call", [] { tessel::RunProcess({.Arguments = {"sleep", "2"}}); });
    });
    EXPECT_GE(LongestStall(), Held);
    EXPECT_THAT(LongestStallStep(), testing::StartsWith("Call(the held call) at StartUpTest.cpp:"));
    const testing::TestResult& report = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < report.test_property_count(); ++i)
        EXPECT_STRNE(report.GetTestProperty(i).key(), "longest_stall_ms") << "the test's own stall is in its report";
}

/// A wait of the main thread's own, out of line, for the stall meter to find it in by name.
[[gnu::noinline]] void WaitForTheWorkersByte(int pipe) {
    char byte = 0;
    while (read(pipe, &byte, 1) < 0 && errno == EINTR) {
    }
}

/// Holds the main thread in a read of a pipe that a worker writes to after `held` ms, with its signals blocked if so
/// asked, and answers the parts of what the meter said of the longest stall, which is that one.
TStrings StallMeter::StackOfAReadThatHolds(int held, bool blocked) {
    Run({"-NS"}, [&] {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        // The worker's time counts from the call's start, where the main thread stops serving its events.
        std::promise<void> called;
        std::jthread worker([&, calledNow = called.get_future()] {
            calledNow.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(held));
            EXPECT_EQ(write(ends[1], "x", 1), 1);
        });
        WaitFor([] { return true; });
        Call("the wait for a worker", [&] {
            sigset_t all, before;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, blocked ? &all : nullptr, &before);
            called.set_value();
            WaitForTheWorkersByte(ends[0]);
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
        });
        worker.join();
        close(ends[0]);
        close(ends[1]);
    });
    EXPECT_GE(LongestStall(), held);
    return Split(LongestStallStack(), " | ");
}

// Over a stall the meter samples the main thread and says where it was: the function that waits, and on the kernel's
// side the system call that it waits in, which tells a pipe read from a lock, a sleep or a process waited for.
TEST_F(StallMeter, SaysWhereTheMainThreadWaitedWhileItStalled) {
    KeepStallsOutOfTheReport();
    const TStrings parts = StackOfAReadThatHolds(400, false);
    ASSERT_GE(parts.size(), 3u) << Join(parts, " | ");
    // A sample every few milliseconds from 30 ms on, each of them in the read. On a busy machine the sampler itself
    // waits for a processor after each of its naps, and a load of five threads a processor left it nine samples of the
    // some ninety a quiet one takes: several are all that can be counted on.
    int samples = 0, inRead = 0;
    ASSERT_EQ(std::sscanf(parts[0].c_str(), "%d samples from 30 ms on: %d in read", &samples, &inRead), 2) << parts[0];
    EXPECT_GE(samples, 3);
    EXPECT_GE(inRead, samples * 9 / 10) << parts[0];
    EXPECT_THAT(parts[2], testing::MatchesRegex("[0-9]+ of [0-9]+ in [^<]*WaitForTheWorkersByte\\(\\) < .*"));
}

// A thread that cannot take the sampler's signal (it holds it blocked, or sleeps where no signal reaches it: a disk's
// wait, a child's start by vfork) has no call stack to tell, but the kernel still tells where it sleeps.
TEST_F(StallMeter, SaysWhereAMainThreadThatTakesNoSignalWaited) {
    KeepStallsOutOfTheReport();
    const TStrings parts = StackOfAReadThatHolds(400, true);
    ASSERT_GE(parts.size(), 3u) << Join(parts, " | ");
    // One sample each time the sampler has waited for the signal's handler in vain: on a busy machine the sampler
    // itself may wait for a processor most of the stall, so one is all that can be counted on.
    int samples = 0, inRead = 0;
    ASSERT_EQ(std::sscanf(parts[0].c_str(), "%d samples from 30 ms on: %d in read", &samples, &inRead), 2) << parts[0];
    EXPECT_GE(samples, 1);
    EXPECT_EQ(inRead, samples) << parts[0];
    EXPECT_THAT(parts[2], testing::MatchesRegex("[0-9]+ of [0-9]+ without a call stack: .*"));
}

// A key goes to the window that the step is in. Another window that shows as that one is activated takes the
// activation, as a window that shows does; the step asks for it again rather than type into the other.
TEST_F(StartUp, AKeyGoesToTheWindowOfTheStepWhenAnotherTookTheActivationAsItWasGiven) {
    Run({"-NS"}, [&] {
        QWidget other;
        auto* edit = new QLineEdit(&other);
        edit->setFocus();
        struct TShowsOnActivation : QObject {
            QWidget* Other;
            explicit TShowsOnActivation(QWidget* other) : Other(other) {}
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::WindowActivate) {
                    watched->removeEventFilter(this);
                    Other->show();
                }
                return false;
            }
        } showsOnActivation(&other);
        // A window that shows and goes leaves none active: nobody hands the activation back.
        QWidget gone;
        gone.show();
        WaitFor([&] { return gone.isActiveWindow(); });
        gone.hide();
        Settle();
        ASSERT_FALSE(MainWindow().isActiveWindow());
        MainWindow().installEventFilter(&showsOnActivation);
        Type("x");
        EXPECT_TRUE(other.isVisible());
        EXPECT_TRUE(MainWindow().isActiveWindow());
        EXPECT_EQ(edit->text(), QString());
    });
}

// A process may run one IDE after another; one closed as soon as its window shows, before any idle moment, is to
// leave no idle work that would run in the next one, where its settings and services are not the ones it had.
// What fails in a run reaches the test, however the run ends: closed as a user would, or killed before it could
// say how it went. The run's failure comes from a thread of its own, so that the test can hold the failures that
// reach it on its main thread apart from its own result.
TEST_F(StartUp, AFailureInARunFailsTheTestHoweverTheRunEnds) {
    const struct {
        const char* how;
        int signal;
        bool closed;
        int failures;
    } cases[] = {
        {"closed", 0, true, 1},
        {"killed, as it is to be", SIGKILL, false, 1},
        {"killed while it was to be closed", 0, false, 2},
    };
    for (const auto& [how, signal, closed, failures] : cases) {
        SCOPED_TRACE(how);
        constexpr int failingLine = __LINE__ + 2;
        const auto steps = [closed] {
            std::thread([] { ADD_FAILURE() << "told by the run"; }).join();
            if (!closed)
                kill(getpid(), SIGKILL);
        };
        testing::TestPartResultArray reached;
        {
            const testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reached);
            RunUntilEnded({"-NS"}, steps, signal, EXIT_SUCCESS);
        }
        ASSERT_EQ(reached.size(), failures);
        const testing::TestPartResult& told = reached.GetTestPartResult(0);
        EXPECT_THAT(told.message(), testing::HasSubstr("told by the run"));
        EXPECT_EQ(ExtractFileName(told.file_name() ? told.file_name() : ""), "StartUpTest.cpp");
        EXPECT_EQ(told.line_number(), failingLine);
    }
}

TEST_F(StartUp, AnIDEClosedBeforeItsFirstIdleMomentLeavesNoIdleWorkBehind) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ApplyEnvironmentVariablesToProcess();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        alarm(120);
        SetCommandLine({});
        TWidgetApplication application;
        // Timers are held from the moment the window shows, so the window closes before any idle moment comes.
        class TTimersHeld : public QObject {
            bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
        } timersHeld;
        const auto closeAtOnce = tavrin::MainFormShown().Add([&] {
            application.installEventFilter(&timersHeld);
            QMetaObject::invokeMethod(qApp, [] { tavrin::QuorvelIDE->GetMainForm()->close(); }, Qt::QueuedConnection);
        });
        const bool ended = host::RunIDE() == EXIT_SUCCESS;
        tavrin::MainFormShown().Remove(closeAtOnce);
        application.removeEventFilter(&timersHeld);
        _exit(!ended ? 1 : application.Idle.HasHandlers() ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(TEMP_FAILURE_RETRY(waitpid(child, &status, 0)), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the IDE failed; 2: idle work of the closed IDE is left";
}

// The default packages load in turns of their own after the first idle moment, which reads the default options
// alone: a component class asked for before their turns came has them all loaded at once, with the options, those
// that a first start holds back as they need the form designer (Tamsel here) among them.
TEST_F(StartUp, AComponentClassAskedForBeforeTheDefaultPackagesLoadedHasThemLoadedAtOnce) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ApplyEnvironmentVariablesToProcess();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        alarm(120);
        SetCommandLine({"-NS"});
        TWidgetApplication application;
        // Once the first idle moment after the first paint has run, timers are held: no turn of the loads comes.
        class TTimersHeld : public QObject {
            bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }
        } timersHeld;
        int outcome = 0;
        TEventBase::THandlerId idle = 0;
        const auto check = [&] {
            tavrin::TDesignPackages& packages = tavrin::Packages();
            const bool loadedBefore = packages.FindPackage("Nimbrel.qpl") != nullptr;
            packages.GetComponentClass("TNoSuchClass");
            if (loadedBefore)
                outcome = 2;
            else if (packages.LoadsPending() || !packages.FindPackage("Nimbrel.qpl") ||
                     !packages.FindPackage("Tamsel.qpl"))
                outcome = 3;
            else if (!tavrin::DefaultProject->GetPersonalityDefaultOptions(sSarvikPersonality))
                outcome = 4;
            tavrin::QuorvelIDE->GetMainForm()->close();
        };
        class TFirstPaint : public QObject {
        public:
            std::function<void()> Painted;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Paint && Painted) {
                    watched->removeEventFilter(this);
                    std::exchange(Painted, {})();
                }
                return false;
            }
        } firstPaint;
        // After the IDE's own handler of the same idle moment, which is added as the first paint is handled.
        firstPaint.Painted = [&] {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    idle = application.Idle.Add([&] {
                        application.Idle.Remove(idle);
                        application.installEventFilter(&timersHeld);
                        QMetaObject::invokeMethod(qApp, check, Qt::QueuedConnection);
                    });
                },
                Qt::QueuedConnection);
        };
        const auto watch =
            tavrin::MainFormShown().Add([&] { tavrin::QuorvelIDE->GetMainForm()->installEventFilter(&firstPaint); });
        const bool ended = host::RunIDE() == EXIT_SUCCESS;
        tavrin::MainFormShown().Remove(watch);
        application.removeEventFilter(&timersHeld);
        _exit(!ended ? 1 : outcome);
    }
    int status = 0;
    ASSERT_EQ(TEMP_FAILURE_RETRY(waitpid(child, &status, 0)), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the IDE failed; 2: a package loaded in the first idle moment; 3: the "
                                         "class did not load them; 4: no default options";
}

TEST_F(StartUp, TheFirstStartOfAFreshHomeShowsTheMainWindowAndNothingElse) {
    Run({}, [&] {
        Settle();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                EXPECT_EQ(window, &MainWindow())
                    << window->objectName().toStdString() << " " << window->windowTitle().toStdString();
    });
}

TEST_F(StartUp, TheExecutableRunsOnARealDisplay) {
    const auto result =
        RunProcess({{LINTERA_SOURCE_DIR "/tests/journeys/startup/smoke.sh", JoinPath(InstallDirectory(), "bin/orvo")}});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
}

}  // namespace
