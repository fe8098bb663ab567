#include "base/Threads.h"

#include <gmock/gmock.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/Process.h"

namespace {

TEST(Threads, WaitsOnTheMainThreadServeSynchronize) {
    TServingMutex mutex;
    TSignal locked;
    bool onMainThread = false;
    TWorkerThread worker("Worker", [&](TWorkerThread&) {
        const std::lock_guard lock(mutex);
        locked.Set();
        Synchronize([&] { onMainThread = IsMainThread(); });
        EXPECT_THROW(Synchronize([] { throw EAbort(); }), EAbort);
    });
    locked.Wait();
    const std::lock_guard lock(mutex);
    EXPECT_TRUE(onMainThread);
}

// Signals spread over a few locks, which neighbours share: a signal set wakes its own waiters, on any thread, and no
// other signal's; one set before its wait began, or set as the wait begins, is never missed; a wait whose time runs
// out says so; and a waiter may destroy its signal as soon as it sees it set.
TEST(Threads, ASignalIsHeardByItsOwnWaitersAloneOnAnyThreadAndNeverMissed) {
    using namespace std::chrono_literals;
    std::array<TSignal, 24> signals;
    std::array<std::atomic<bool>, signals.size()> heard{};
    std::vector<std::jthread> waiters;
    for (size_t i = 0; i < signals.size(); ++i)
        waiters.emplace_back([&, i] { heard[i] = signals[i].Wait(10s); });
    for (size_t i = 0; i < signals.size(); ++i) {
        signals[i].Set();
        while (!heard[i])
            std::this_thread::yield();
        for (size_t other = i + 1; other < signals.size(); ++other)
            EXPECT_FALSE(heard[other]) << other << " woke with " << i;
    }
    waiters.clear();

    TSignal unset, set;
    set.Set();
    EXPECT_TRUE(set.Wait(0ms));
    EXPECT_FALSE(unset.Wait(20ms));
    std::jthread([&] {
        EXPECT_TRUE(set.Wait(0ms));
        EXPECT_FALSE(unset.Wait(20ms));
    }).join();

    for (int round = 0; round < 500; ++round) {
        TSignal byWorker;
        std::jthread setter([&] { byWorker.Set(); });
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(byWorker.Wait(10s)) << "round " << round;
        // Heard as it was set, not when the time ran out.
        ASSERT_LT(std::chrono::steady_clock::now() - began, 5s) << "round " << round;
        auto* destroyed = new TSignal;
        std::jthread waiter([destroyed] {
            EXPECT_TRUE(destroyed->Wait(10s));
            delete destroyed;
        });
        destroyed->Set();
    }
}

/// A thread that takes the lock back at once when it lets go of it must not keep a waiter out: the waiter is next.
TEST(Threads, AServingMutexIsHandedToItsWaitersInTurn) {
    using TClock = std::chrono::steady_clock;
    TServingMutex mutex;
    TSignal looping;
    std::atomic<int> rounds = 0;
    TWorkerThread worker("Worker", [&](TWorkerThread& self) {
        while (!self.Terminated()) {
            const std::lock_guard lock(mutex);
            for (const auto start = TClock::now(); TClock::now() - start < std::chrono::microseconds(200);)
                ;  // The work done under the lock.
            if (++rounds == 1)
                looping.Set();
        }
    });
    // How often this thread was taken off its processor, and how often it gave it up. A waiter that is off its
    // processor before it has queued lets the worker go round as long as it is off, which says nothing of the
    // mutex: taken off by the system, or blocked on the queue's own lock, which the worker takes twice a round, and
    // then left waiting for a processor. A waiter that queues at once gives its processor up once, to wait its turn.
    const auto switches = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return std::pair{usage.ru_nivcsw, usage.ru_nvcsw};
    };
    looping.Wait();
    int judged = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto [preemptedBefore, yieldedBefore] = switches();
        const int before = rounds;
        // Counted in the worker's rounds, not in time, which a busy machine stretches: the round under way when the
        // wait began, and at most one more begun before the waiter was queued, end before it has the lock.
        ASSERT_TRUE(mutex.try_lock_for(TMilliseconds(20000))) << "attempt " << attempt;
        const int passed = rounds - before;
        mutex.unlock();
        const auto [preemptedAfter, yieldedAfter] = switches();
        if (preemptedAfter == preemptedBefore && yieldedAfter - yieldedBefore <= 1) {
            ++judged;
            ASSERT_LE(passed, 2) << "attempt " << attempt;
        }
        // Let the worker take it again, so that each attempt waits for a release.
        while (rounds == before)
            std::this_thread::yield();
    }
    EXPECT_GE(judged, 20) << "too few attempts ran without being preempted to judge the mutex";
}

TEST(Threads, AServingMutexForgetsAWaiterWhoseTimeRanOutAndLetsItsOwnerNest) {
    TServingMutex mutex;
    TSignal locked, release;
    TWorkerThread worker("Worker", [&](TWorkerThread&) {
        const std::lock_guard lock(mutex);
        locked.Set();
        release.Wait();
    });
    locked.Wait();
    EXPECT_FALSE(mutex.try_lock());
    EXPECT_FALSE(mutex.try_lock_for(TMilliseconds(20)));
    release.Set();
    ASSERT_TRUE(mutex.try_lock_for(TMilliseconds(5000)));
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
    EXPECT_TRUE(mutex.HeldByThisThread());
    mutex.unlock();
    EXPECT_FALSE(mutex.HeldByThisThread());
}

/// A call that the waiting main thread runs for a worker may take the lock the main thread waits for.
TEST(Threads, AServingMutexLetsACallServedWhileWaitingTakeItFirst) {
    TServingMutex mutex;
    TSignal locked, release;
    bool ranLocked = false;
    TWorkerThread holder("Holder", [&](TWorkerThread&) {
        const std::lock_guard lock(mutex);
        locked.Set();
        release.Wait();
    });
    locked.Wait();
    TWorkerThread caller("Caller", [&](TWorkerThread& self) {
        self.Sleep(TMilliseconds(20));  // Till the main thread waits for the lock.
        Synchronize([&] {
            release.Set();
            const std::lock_guard again(mutex);
            ranLocked = mutex.HeldByThisThread();
        });
    });
    ASSERT_TRUE(mutex.try_lock_for(TMilliseconds(5000)));
    mutex.unlock();
    caller.WaitFor();
    EXPECT_TRUE(ranLocked);
}

/// The main thread takes and leaves the code's and the parser's serving mutexes many times a turn, with nobody
/// waiting for them: that wakes no worker that waits for something else, as its signal or a call of its own, which
/// would otherwise take the processor from the main thread at each release on a busy machine.
TEST(Threads, LettingGoOfAServingMutexThatNobodyWaitsForWakesNoOtherWaiter) {
    constexpr int Releases = 2000;
    TServingMutex mutex;
    TSignal waiting, done;
    long wakes = -1;
    const auto switches = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    };
    TWorkerThread sleeper("Sleeper", [&](TWorkerThread&) {
        const long before = switches();
        waiting.Set();
        done.Wait();
        wakes = switches() - before;
    });
    waiting.Wait();
    for (int release = 0; release < Releases; ++release) {
        mutex.lock();
        mutex.unlock();
        // Time for the sleeper to be woken, were it told, and to wait again.
        if (release % 20 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done.Set();
    sleeper.WaitFor();
    // Its own signal wakes it once; a few more may come from the system, never one for each release.
    EXPECT_LT(wakes, 20);
}

TEST(Threads, PostedCallsRunInOrderUnlessTheirReceiverDied) {
    std::string calls;
    SetErrorReporter([&](const std::exception& error) { calls += error.what(); });
    auto receiver = std::make_unique<TObject>();
    Post(receiver.get(), [&] { throw Exception("a"); });
    Post(nullptr, [&] {
        receiver.reset();
        Post(nullptr, [&] { calls += "c"; });
        calls += "b";
    });
    Post(receiver.get(), [&] { calls += "dead"; });
    ProcessPostedCalls();
    EXPECT_EQ(calls, "ab");
    ProcessPostedCalls();
    EXPECT_EQ(calls, "abc");
    SetErrorReporter(nullptr);
}

TEST(Threads, PostedCallsRunForAGivenTimeLeaveTheRestInOrderAndWakeTheLoopForThem) {
    using namespace std::chrono_literals;
    int wakes = 0;
    SetMainThreadWaker([&] { ++wakes; });
    std::string calls;
    const auto call = [&](char name, std::chrono::milliseconds takes = 0ms) {
        return [&calls, name, takes] {
            const auto until = std::chrono::steady_clock::now() + takes;
            while (std::chrono::steady_clock::now() < until) {
            }
            calls += name;
        };
    };
    // A call that takes longer than the time given is the last of its turn, however late the thread comes back.
    Post(nullptr, call('a', 40ms));
    Post(nullptr, call('b'));
    Post(nullptr, call('c'));
    wakes = 0;
    EXPECT_TRUE(ProcessPostedCallsFor(30ms));
    EXPECT_EQ(calls, "a");
    EXPECT_EQ(wakes, 1) << "the loop is to come back for the rest";
    // The rest come in their order, then what was posted since.
    Post(nullptr, call('d'));
    EXPECT_FALSE(ProcessPostedCallsFor(10s));
    EXPECT_EQ(calls, "abcd");
    // However short the time, one call runs each time.
    Post(nullptr, call('e'));
    Post(nullptr, call('f'));
    EXPECT_TRUE(ProcessPostedCallsFor(0ms));
    EXPECT_EQ(calls, "abcde");
    EXPECT_FALSE(ProcessPostedCallsFor(0ms));
    EXPECT_EQ(calls, "abcdef");
    SetMainThreadWaker(nullptr);
}

// Waking the event loop goes through Qt, where the machine may hold a thread: a worker held there as it wakes the loop
// holds no other thread that posts, nor the main thread as it runs the calls posted so far and sets a signal; and
// what the main thread then leaves to the loop's next turn still wakes it, once the worker lets go.
TEST(Threads, AThreadHeldAsItWakesTheLoopHoldsNoOtherThreadNorTheMainThread) {
    using namespace std::chrono_literals;
    std::atomic<bool> held = false, letGo = false, heldTooLong = false;
    std::atomic<int> wakes = 0;
    SetMainThreadWaker([&] {
        ++wakes;
        if (IsMainThread() || held.exchange(true))
            return;
        while (!letGo)
            std::this_thread::sleep_for(1ms);
    });
    // The loop has served what woke it.
    ProcessPostedCalls();
    std::jthread poster([] { Post(nullptr, [] {}); });
    while (!held)
        std::this_thread::sleep_for(1ms);
    std::jthread watch([&] {
        for (int waited = 0; waited < 5000 && !letGo; ++waited)
            std::this_thread::sleep_for(1ms);
        heldTooLong = !letGo;
        letGo = true;
    });
    std::jthread([] { Post(nullptr, [] {}); }).join();
    std::string ran;
    Post(nullptr, [&] { ran += 'a'; });
    Post(nullptr, [&] {
        ran += 'b';
        std::this_thread::sleep_for(20ms);
    });
    Post(nullptr, [&] { ran += 'c'; });
    const int before = wakes;
    EXPECT_TRUE(ProcessPostedCallsFor(10ms));
    TSignal signal;
    signal.Set();
    EXPECT_FALSE(heldTooLong) << "the main thread waited for the held thread";
    EXPECT_EQ(ran, "ab");
    letGo = true;
    poster.join();
    EXPECT_GT(wakes, before) << "the loop is to come back for the call left";
    EXPECT_FALSE(ProcessPostedCallsFor(10s));
    EXPECT_EQ(ran, "abc");
    SetMainThreadWaker(nullptr);
}

// The application sets its waker as it starts and takes it away as it ends, while workers may be waking the loop: the
// main thread goes on at once, and the waker it replaced runs to its end on the worker.
TEST(Threads, ReplacingTheWakerNeverWaitsForAThreadThatIsWaking) {
    using namespace std::chrono_literals;
    std::atomic<bool> held = false, letGo = false, ended = false;
    SetMainThreadWaker([&] {
        if (IsMainThread() || held.exchange(true))
            return;
        while (!letGo)
            std::this_thread::sleep_for(1ms);
        ended = true;
    });
    ProcessPostedCalls();
    std::jthread poster([] { Post(nullptr, [] {}); });
    while (!held)
        std::this_thread::sleep_for(1ms);
    std::atomic<bool> replaced = false, heldTooLong = false;
    std::jthread watch([&] {
        for (int waited = 0; waited < 5000 && !replaced; ++waited)
            std::this_thread::sleep_for(1ms);
        heldTooLong = !replaced;
        letGo = true;
    });
    int newWakes = 0;
    SetMainThreadWaker([&] { ++newWakes; });
    EXPECT_EQ(newWakes, 1) << "the calls posted before are to be run";
    SetMainThreadWaker(nullptr);
    replaced = true;
    EXPECT_FALSE(heldTooLong) << "the main thread waited for the waking thread";
    EXPECT_FALSE(ended);
    letGo = true;
    poster.join();
    EXPECT_TRUE(ended);
    ProcessPostedCalls();
}

TEST(Threads, KeptWorkersRunEachPieceOnAWaitingThreadAndMakeOneOnlyWhileAllAreBusy) {
    TKeptWorkers workers("kept");
    std::thread::id first, again, beside;
    workers.Run("first", [&](const TKeptJob&) { first = std::this_thread::get_id(); })->WaitFor();
    workers.Run("again", [&](const TKeptJob&) { again = std::this_thread::get_id(); })->WaitFor();
    EXPECT_EQ(again, first);
    EXPECT_EQ(workers.ThreadCount(), 1u);

    // A piece handed over while another runs does not wait for it.
    TSignal release;
    const auto held = workers.Run("held", [&](const TKeptJob&) { release.Wait(); });
    workers.Run("beside", [&](const TKeptJob&) { beside = std::this_thread::get_id(); })->WaitFor();
    EXPECT_FALSE(held->Finished());
    EXPECT_NE(beside, first);
    release.Set();
    held->WaitFor();
    EXPECT_EQ(workers.ThreadCount(), 2u);
    for (int piece = 0; piece < 3; ++piece)
        workers.Run("later", [](const TKeptJob&) {})->WaitFor();
    EXPECT_EQ(workers.ThreadCount(), 2u);
}

TEST(Threads, AKeptJobLetGoOfOrOutlivingItsWorkersIsAskedToStopAndWaitedFor) {
    bool stopped = false;
    {
        TKeptWorkers workers("kept");
        workers.Run("sleeper", [&](const TKeptJob& piece) { stopped = !piece.Sleep(Forever); }).reset();
        EXPECT_TRUE(stopped);

        stopped = false;
        std::unique_ptr<TKeptJob> job;
        {
            TKeptWorkers ending("ending");
            job = ending.Run("sleeper", [&](const TKeptJob& piece) { stopped = !piece.Sleep(Forever); });
        }
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(job->Finished());
    }
    // What a body throws is reported, and its thread serves the next piece.
    std::string reported;
    SetErrorReporter([&](const std::exception& error) { reported = error.what(); });
    TKeptWorkers workers("kept");
    workers.Run("thrower", [](const TKeptJob&) { throw Exception("refused"); })->WaitFor();
    bool ran = false;
    workers.Run("next", [&](const TKeptJob&) { ran = true; })->WaitFor();
    ProcessPostedCalls();  // where a worker's errors are shown
    EXPECT_EQ(reported, "refused");
    EXPECT_TRUE(ran);
    EXPECT_EQ(workers.ThreadCount(), 1u);
    SetErrorReporter(nullptr);
}

// A child forked without a new program has no thread but the one that forked it: the threads that it starts are made
// all the same, where they waited for good for a maker that the parent had.
TEST(Threads, AForkedChildMakesTheThreadsThatItStarts) {
    TWorkerThread("before", [](TWorkerThread&) {}).WaitFor();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A thread never made is waited for as its worker goes.
        alarm(20);
        const bool worker = TWorkerThread("worker", [](TWorkerThread&) {}).WaitFor(std::chrono::seconds(10));
        TKeptWorkers kept("kept");
        const bool piece = kept.Run("piece", [](const TKeptJob&) {})->WaitFor(std::chrono::seconds(10));
        _exit(worker && piece ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Process, PassesArgumentsUnreadAndReportsLinesAndExitCode) {
    TStrings lines;
    const auto result = RunProcess({.Arguments = {"sh", "-c", "pwd; echo \"$1\" >&2; printf $V; exit 3", "-", "$(x) *"},
                                    .Directory = "/",
                                    .Environment = TStrings{"V=last"}},
                                   [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_EQ(lines, (TStrings{"/", "$(x) *", "last"}));
    EXPECT_THROW(RunProcess({{"no-such-program"}}), EOSError);
}

TEST(Process, SplitsACommandLineAsAShellWouldWithoutExpandingIt) {
    const struct {
        std::string_view Line;
        TStrings Words;
    } cases[] = {
        {"one 'two words'  three", {"one", "two words", "three"}},
        {"\"two words\" a\"b c\"d", {"two words", "ab cd"}},
        {"'it'\\''s' \"say \\\"hi\\\" \\n\"", {"it's", "say \"hi\" \\n"}},
        {"$HOME * ~ `x`", {"$HOME", "*", "~", "`x`"}},
        {"'' a\\ b \"\"", {"", "a b", ""}},
        {"  ", {}},
    };
    for (const auto& [line, words] : cases)
        EXPECT_EQ(SplitCommandLine(line), words) << line;
}

TEST(Process, NeitherCancellingNorAStrayGrandchildHangs) {
    const auto cancelled = RunProcess({{"sh", "-c", "sleep 1000; true"}}, {}, [] { return true; });
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_EQ(cancelled.ExitCode, 128 + SIGKILL);
    EXPECT_EQ(RunProcess({{"sh", "-c", "sleep 1000 & echo done"}}).Output, "done\n");
}

TEST(Process, TalksThroughPipes) {
    TChildProcess child({.Arguments = {"head", "-n1"}, .PipeInput = true});
    child.Write("hello\n");
    EXPECT_EQ(child.Read(), "hello\n");
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_THROW(child.Write("more\n"), EOSError);
}

TEST(Process, TwoThreadsWaitingForOneChildBothHearItsExitCode) {
    // The debugger's link waits for its gdb from its reader and from its end at once: neither may take the other's
    // answer, nor leave the id free for another process while the child's owner may still signal it.
    TChildProcess child({.Arguments = {"sh", "-c", "read line; exit 7"}, .PipeInput = true});
    std::optional<int> forever, timed;
    std::thread first([&] { forever = child.Wait(); });
    std::thread second([&] { timed = child.Wait(TMilliseconds(60000)); });
    child.Write("go\n");
    first.join();
    second.join();
    EXPECT_EQ(forever, 7);
    EXPECT_EQ(timed, 7);
    EXPECT_EQ(child.Wait(TMilliseconds(0)), 7);
    siginfo_t info{};
    EXPECT_EQ(waitid(P_PID, child.Id(), &info, WEXITED | WNOWAIT | WNOHANG), 0);
    EXPECT_EQ(info.si_pid, child.Id());
}

/// Makes this process's `pidfd_open` fail as old kernels and some containers have it; false if that cannot be done.
bool RefusePidfdOpen() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{.len = static_cast<unsigned short>(std::size(filter)), .filter = filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0 &&
           syscall(SYS_pidfd_open, getpid(), 0) < 0;
}

// Runs in a process of its own, which cannot watch its children through a file: a timed wait still ends with the
// child, where it slept its whole time, and still runs out when the child goes on.
TEST(Process, ATimedWaitEndsWithTheChildWhereNoProcessCanBeWatchedThroughAFile) {
    enum { Heard, Unheard, Slept, CannotRefuse };
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        int end = Unheard;
        try {
            if (!RefusePidfdOpen())
                _exit(CannotRefuse);
            TChildProcess child({.Arguments = {"sh", "-c", "read line; exit 7"}, .PipeInput = true});
            if (child.Wait(TMilliseconds(30)) == std::nullopt) {
                std::optional<int> other;
                std::thread second([&] { other = child.Wait(TMilliseconds(30000)); });
                const auto start = std::chrono::steady_clock::now();
                child.Write("go\n");
                const std::optional<int> code = child.Wait(TMilliseconds(30000));
                const auto waited = std::chrono::steady_clock::now() - start;
                second.join();
                end = code != 7 || other != 7 ? Unheard : waited > std::chrono::seconds(15) ? Slept : Heard;
            }
        } catch (...) {
        }
        _exit(end);
    }
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    if (WEXITSTATUS(status) == CannotRefuse)
        GTEST_SKIP() << "This system lets no process refuse itself pidfd_open.";
    EXPECT_EQ(WEXITSTATUS(status), Heard) << "0 heard, 1 not heard, 2 slept the whole wait";
}

// The IDE may itself have been started with a standard stream closed, so that the pipes of its children take those
// numbers. Each case runs in a process of its own that closes them; its exit code tells what its child saw.
TEST(Process, AChildHasAllThreeStandardStreamsWhereItsParentHasSomeClosed) {
    const std::vector<int> cases[] = {
        {STDIN_FILENO}, {STDOUT_FILENO}, {STDIN_FILENO, STDOUT_FILENO}, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}};
    enum { Heard, Unheard, Failed };
    for (const auto& closed : cases) {
        const pid_t parent = fork();
        ASSERT_GE(parent, 0);
        if (parent == 0) {
            for (const int stream : closed)
                close(stream);
            int end = Failed;
            try {
                TChildProcess child(
                    {.Arguments = {"sh", "-c", "read line; echo \"in:$line\"; echo err >&2"}, .PipeInput = true});
                child.Write("x\n");
                child.CloseInput();
                std::string output;
                while (const auto more = child.Read())
                    output += *more;
                end = output == "in:x\nerr\n" && child.Wait() == 0 ? Heard : Unheard;
            } catch (...) {
            }
            _exit(end);
        }
        int status = 0;
        ASSERT_EQ(waitpid(parent, &status, 0), parent);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Heard)
            << "with " << testing::PrintToString(closed) << " closed: status " << status;
    }
}

}  // namespace
