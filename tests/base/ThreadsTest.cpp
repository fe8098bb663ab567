#include "base/Threads.h"

#include <gmock/gmock.h>

#include <csignal>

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

}  // namespace
