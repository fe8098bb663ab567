#include "tavrin/services/parser/ParserThread.h"

#include <gmock/gmock.h>

#include "base/Errors.h"

using namespace tavrin;

namespace {

constexpr TMilliseconds Patience{20'000};

struct TParser : IParseThreadParser {
    explicit TParser(std::function<void()> parse) : Parse(std::move(parse)) {}
    void ThreadParse() override { Parse(); }
    std::function<void()> Parse;
};

void RunUntilCancelled(TSignal& started) {
    started.Set();
    while (!TParseThread::GetCancelState())
        std::this_thread::yield();
}

class ParserThread : public testing::Test {
protected:
    void Start(std::function<void()> parse) {
        FThread.Add(New<TParser>(std::move(parse)));
        FThread.SetDelay(TMilliseconds(1));
        FThread.Resume();
    }

    std::atomic<int> FSource = 0, FParsed = 0;
    TSignal FStarted;
    TParseThread FThread;
};

TEST_F(ParserThread, WaitsForAPassThatSawTheChangeEvenIfItFails) {
    Start([&] {
        Synchronize([&] { FParsed = FSource.load(); });
        throw Exception("unexpected token");
    });
    for (int change = 1; change <= 20; ++change) {
        FSource = change;
        ASSERT_TRUE(FThread.WaitForParse(true, Patience));
        ASSERT_EQ(FParsed, change);
    }
}

TEST_F(ParserThread, ATaskInterruptsAParseWhichThenStartsAgain) {
    Start([&] { FStarted.IsSet() ? void(FParsed = FSource.load()) : RunUntilCancelled(FStarted); });
    ASSERT_TRUE(FStarted.Wait(Patience));
    auto task = FThread.StartTask(true, [&](IParserTask& self) {
        FSource = 7;
        self.SetValue("OnThread", TParseThread::IsCurrent());
    });
    ASSERT_TRUE(task->WaitFor(Patience));
    EXPECT_TRUE(std::any_cast<bool>(task->GetValue("OnThread")));
    ASSERT_TRUE(FThread.WaitForParse(false, Patience));
    EXPECT_EQ(FParsed, 7);
}

TEST_F(ParserThread, CancellingDropsAWaitingTaskAndWaitsForARunningOne) {
    auto dropped = FThread.StartTask(false, [](IParserTask&) { FAIL(); });
    auto running = FThread.StartTask(false, [&](IParserTask&) { RunUntilCancelled(FStarted); });
    dropped->Cancel();
    FThread.Resume();
    ASSERT_TRUE(FStarted.Wait(Patience));
    running->Cancel();
    EXPECT_TRUE(running->IsFinished());
    EXPECT_FALSE(dropped->IsFinished());
    EXPECT_FALSE(TParseThread::GetCancelState());
}

// What shows that the parser is at work hears its passes begin and end on the main thread, each start before its end,
// the end once the pass has let its lock go, and nothing from a thread that has gone.
TEST_F(ParserThread, APassBeginningAndEndingIsPostedToTheMainThreadInItsOrder) {
    std::vector<bool> heard;
    bool busyAtEnd = true;
    FThread.ParsingChanged.Add([&](bool parsing) {
        EXPECT_TRUE(IsMainThread());
        heard.push_back(parsing);
        if (!parsing)
            busyAtEnd = FThread.Parsing() || FThread.Locked();
    });
    Start([&] { FParsed = FSource.load(); });
    FSource = 1;
    ASSERT_TRUE(FThread.WaitForParse(false, Patience));
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while ((heard.empty() || heard.back()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(TMilliseconds(1));
        ProcessPostedCalls();
    }
    ASSERT_FALSE(heard.empty());
    for (size_t index = 0; index < heard.size(); ++index)
        EXPECT_EQ(heard[index], index % 2 == 0) << index;
    EXPECT_FALSE(heard.back());
    EXPECT_FALSE(busyAtEnd);

    const size_t before = heard.size();
    {
        TParseThread gone;
        gone.ParsingChanged.Add([&](bool parsing) { heard.push_back(parsing); });
        const auto task = gone.StartTask(false, [](IParserTask&) {});
        gone.Resume();
        ASSERT_TRUE(task->WaitFor(Patience));
    }
    ProcessPostedCalls();
    EXPECT_EQ(heard.size(), before);
}

// Whoever waits for a parse has it at once, also while the thread sleeps out the delay of an earlier change.
TEST_F(ParserThread, AWaitedForParseSkipsTheDelay) {
    Start([&] { FParsed = FSource.load(); });
    FThread.SetDelay(std::chrono::hours(1));
    FThread.Modified();
    FSource = 3;
    ASSERT_TRUE(FThread.WaitForParse(false, Patience));
    EXPECT_EQ(FParsed, 3);
}

TEST_F(ParserThread, NothingRunsUnderTheLockAndTheThreadCanStillEnd) {
    FThread.CancelAndLock();
    Start([] { FAIL(); });
    EXPECT_FALSE(FThread.WaitForParse(false, TMilliseconds(30)));
}

}  // namespace
