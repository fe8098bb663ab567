#include "debug-kernel/GdbLink.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/Environment.h"
#include "base/EnvironmentVariables.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"

namespace vorn {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// Runs what goes on from gdb's answers, as the kernel's delivery does, until the condition holds or ten seconds have
/// passed.
bool ServeUntil(TGdbLink& gdb, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        gdb.RunAnswers();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

TEST(GdbLink, PostedCommandsGoOnFromTheirAnswersInTheOrderSentEachWithWhatGdbPrintedForIt) {
    if (GdbProgram().empty())
        GTEST_SKIP() << "gdb is not installed";
    TGdbLink gdb(nullptr);
    std::vector<std::string> answers;
    std::string printed;
    gdb.Post("-gdb-version", [&](std::optional<TReply> reply) {
        answers.push_back(reply ? reply->Result.Class : "nothing");
        printed = reply ? reply->Console : "";
    });
    gdb.Post("-no-such-command", [&](std::optional<TReply> reply) {
        answers.push_back(reply ? reply->Result.Class : "nothing");
    });
    // The caller went on at once; a command that waits is answered in its turn meanwhile.
    EXPECT_TRUE(answers.empty());
    const auto waited = gdb.Command("-gdb-set width 0");
    ASSERT_TRUE(waited);
    EXPECT_TRUE(waited->Done());
    EXPECT_TRUE(answers.empty()) << "a continuation ran inside the wait";
    gdb.RunAnswers();
    // gdb answered the posted ones before the one that waited.
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_THAT(answers, ElementsAre("done", "error"));
    EXPECT_THAT(printed, HasSubstr("GNU gdb"));
    EXPECT_EQ(gdb.PostedCount(), 0u);
}

// gdb makes the index of a library's debug information before it looks up a name or tells where a program stopped:
// each session reads what an earlier one made, from the IDE's own cache folder.
TEST(GdbLink, TheIndexOfTheLibrariesDebugInformationIsKeptInTheCacheFolderBetweenSessions) {
    if (GdbProgram().empty())
        GTEST_SKIP() << "gdb is not installed";
    TGdbLink gdb(nullptr);
    const auto folder = gdb.Command("-interpreter-exec console \"show index-cache directory\"");
    const auto enabled = gdb.Command("-interpreter-exec console \"show index-cache enabled\"");
    ASSERT_TRUE(folder && enabled);
    EXPECT_THAT(folder->Console, HasSubstr('"' + JoinPath(CacheDirectory(), "Olvanta/gdb-index") + '"'));
    EXPECT_THAT(enabled->Console, HasSubstr("The index cache is on"));
}

TEST(GdbLink, AGdbThatHasGoneAnswersEveryPostedCommandWithNothing) {
    if (GdbProgram().empty())
        GTEST_SKIP() << "gdb is not installed";
    TGdbLink gdb(nullptr);
    int nothing = 0;
    const auto count = [&nothing](std::optional<TReply> reply) { nothing += !reply; };
    // Sleeps inside gdb, so that its answer is still to come when gdb is ended.
    gdb.Post("-interpreter-exec console \"shell sleep 5\"", count);
    gdb.Abort();
    ASSERT_TRUE(ServeUntil(gdb, [&] { return !gdb.Alive(); }));
    gdb.Post("-gdb-version", count);
    ASSERT_TRUE(ServeUntil(gdb, [&] { return nothing == 2; }));
    EXPECT_EQ(gdb.PostedCount(), 0u);
}

// gdb is started by the link's reader, so that whoever makes a link goes on at once: what the system refuses reaches
// the commands, each answered with nothing, and the link tells why.
TEST(GdbLink, AGdbThatCannotBeStartedAnswersWhatWasSentWithNothingAndTellsWhy) {
    const TTempDirectory folder;
    const std::string program = folder / "gdb";
    WriteFile(program, "not a program\n");
    chmod(program.c_str(), 0755);
    SetEnvironmentVariable("LINTERA_GDB", program);
    std::optional<TGdbLink> gdb;
    gdb.emplace(nullptr);
    DeleteEnvironmentVariable("LINTERA_GDB");
    int nothing = 0;
    gdb->Post("-gdb-version", [&](std::optional<TReply> reply) { nothing += !reply; });
    EXPECT_FALSE(gdb->Command("-gdb-version"));
    ASSERT_TRUE(ServeUntil(*gdb, [&] { return nothing == 1; }));
    EXPECT_FALSE(gdb->Alive());
    EXPECT_THAT(gdb->GoneReason(), HasSubstr("could not be started"));
    gdb.reset();
}

// The kernel runs the answers first and then takes the records: an answer that comes in between is told, or it
// would wait, with all that comes after it, until something else woke the kernel.
TEST(GdbLink, AnAnswerThatComesWhileRecordsWaitIsToldOnceTheAnswersBeforeItHaveRun) {
    if (GdbProgram().empty())
        GTEST_SKIP() << "gdb is not installed";
    // The reader tells once for all that one read from gdb brought, after it has handed each answer over, so a
    // command's own answer may reach its caller a moment before the telling does.
    std::mutex lock;
    std::condition_variable telling;
    int told = 0;
    TGdbLink gdb([&] {
        {
            const std::lock_guard held(lock);
            ++told;
        }
        telling.notify_all();
    });
    const auto toldSoFar = [&] {
        const std::lock_guard held(lock);
        return told;
    };
    // What gdb reports as it starts is taken, so that both queues are empty.
    ASSERT_TRUE(gdb.Command("-gdb-set width 0"));
    gdb.TakeEvents();
    gdb.RunAnswers();
    // A setting changed through the console comes as a record of its own, and then the command's answer; gdb
    // answers in order, so both are there once the command after them has its answer.
    gdb.Post("-interpreter-exec console \"set width 77\"", [](std::optional<TReply>) {});
    ASSERT_TRUE(gdb.Command("-gdb-set width 0"));
    gdb.RunAnswers();
    const int served = toldSoFar();
    bool answered = false;
    gdb.Post("-gdb-version", [&answered](std::optional<TReply> reply) { answered = reply.has_value(); });
    ASSERT_TRUE(gdb.Command("-gdb-set width 0"));
    EXPECT_THAT(gdb.TakeEvents(), testing::SizeIs(1));
    {
        std::unique_lock held(lock);
        EXPECT_TRUE(telling.wait_for(held, std::chrono::seconds(10), [&] { return told > served; }))
            << "the answer waits, and nobody was told";
    }
    gdb.RunAnswers();
    EXPECT_TRUE(answered);
}

// A program that prints a lot, or a long listing that nobody asked for, comes from gdb a line at a time; whoever serves
// the link takes each run of such lines as one record, whatever its length, and in the order written.
TEST(GdbLink, LinesThatGdbPrintsUnaskedAreTakenAsOneRecordForEachRunOfThem) {
    if (GdbProgram().empty())
        GTEST_SKIP() << "gdb is not installed";
    std::mutex lock;
    std::condition_variable told;
    bool pending = false;
    TGdbLink gdb([&] {
        const std::lock_guard guard(lock);
        pending = true;
        told.notify_all();
    });
    ASSERT_TRUE(gdb.Command("-gdb-set width 0"));
    gdb.TakeEvents();
    constexpr int Lines = 100000;
    // gdb prints them once the command has its answer, outside any command: posted, the command has its answer
    // in the order that gdb wrote it, before the first line.
    gdb.Post(Format("-interpreter-exec console \"python gdb.post_event(lambda: [print('line %%d' %% i) for i in "
                    "range(%d)] and None or print('end'))\"",
                    Lines),
             [](std::optional<TReply>) {});
    std::string printed;
    size_t records = 0, takes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!printed.ends_with("end\n")) {
        {
            std::unique_lock guard(lock);
            ASSERT_TRUE(told.wait_until(guard, deadline, [&] { return pending; })) << printed.size();
            pending = false;
        }
        ++takes;
        for (const auto& record : gdb.TakeEvents())
            if (record.Kind == mi::TRecordKind::Console) {
                ++records;
                printed += record.Class;
            }
    }
    EXPECT_LE(records, takes);
    std::string expected;
    for (int line = 0; line < Lines; ++line)
        expected += Format("line %d\n", line);
    // Compared whole, not line by line: a difference of 100,000 lines is more than the test's report can take.
    EXPECT_TRUE(printed == expected + "end\n") << printed.substr(0, 100);
}

}  // namespace
}  // namespace vorn
