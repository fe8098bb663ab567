#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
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

// What a program printed beyond what the console keeps goes from the front, and what is kept begins where a line
// begins, or, in a line that never ends, where a character begins: never with half of either.
TEST(ProgramConsole, WhatItKeepsOfAProgramThatPrintsMoreBeginsWithAWholeLineOrCharacter) {
    NeedApplication();
    const auto keptOf = [](const std::string& line, size_t lines, const std::string& last) {
        TProgramConsole console;
        const int slave = open(console.Begin().c_str(), O_WRONLY | O_NOCTTY);
        EXPECT_GE(slave, 0);
        std::string printed;
        for (size_t i = 0; i < lines; ++i)
            printed += line;
        printed += last;
        std::thread writer([&] {
            for (size_t done = 0; done < printed.size();) {
                const ssize_t wrote =
                    write(slave, printed.data() + done, std::min<size_t>(printed.size() - done, 7777));
                if (wrote <= 0)
                    break;
                done += static_cast<size_t>(wrote);
            }
        });
        const bool read =
            WaitUntil([&] { return console.Text(console.Size() - last.size()) == last; }, TMilliseconds(60'000));
        writer.join();
        close(slave);
        EXPECT_TRUE(read);
        EXPECT_GT(console.First(), 0u);
        EXPECT_EQ(console.Text().size(), console.Size() - console.First());
        return console.Text();
    };
    // Lines of 56 bytes, which the pieces of the text do not divide.
    const std::string line = "a line that a program prints and that ends in \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.\n";
    const std::string lines = keptOf(line, 120'000, "last\n");
    EXPECT_TRUE(lines.starts_with(line)) << lines.substr(0, 80);
    EXPECT_TRUE(lines.ends_with(line + "last\n"));
    EXPECT_EQ(lines.size() % line.size(), 5u);
    // A line without end of four-byte characters.
    const std::string endless = keptOf("\xF0\x9F\x98\x80", 1'500'000, "\nlast\n");
    EXPECT_TRUE(endless.starts_with("\xF0\x9F\x98\x80")) << int(static_cast<unsigned char>(endless[0]));
    EXPECT_EQ(endless.size() % 4, 2u);
}

// Output that gathered while the main thread was busy comes to the console in one large chunk; in any order of such
// chunks and of output that the console takes as it comes, what is kept stays within a megabyte of the bound, where
// such a chunk was kept whole, and begins with a whole line.
TEST(ProgramConsole, ALargeChunkGatheredWhileTheMainThreadWasBusyIsCutLikeTheRest) {
    NeedApplication();
    struct TPrint {
        size_t lines;
        bool busy;  // the main thread serves nothing meanwhile
    };
    const std::vector<TPrint> cases[] = {
        {{40'000, false}, {65'000, true}, {75'000, false}},
        {{65'000, true}, {120'000, false}},
        {{120'000, false}, {65'000, true}, {65'000, true}},
        {{110'000, true}, {30'000, false}},  // more than is kept, at once
        {{30'000, false}, {99'000, true}, {2'000, false}, {40'000, true}},
    };
    const std::string line = "a line of forty bytes that a program ..\n";
    for (const auto& prints : cases) {
        SCOPED_TRACE(testing::Message() << prints.size() << " prints, the first of " << prints[0].lines << " lines");
        TProgramConsole console;
        const int slave = open(console.Begin().c_str(), O_WRONLY | O_NOCTTY);
        ASSERT_GE(slave, 0);
        const auto print = [&](size_t lines) {
            std::string printed;
            for (size_t i = 0; i < lines; ++i)
                printed += line;
            for (size_t done = 0; done < printed.size();) {
                const ssize_t wrote =
                    write(slave, printed.data() + done, std::min<size_t>(printed.size() - done, 7777));
                ASSERT_GT(wrote, 0);
                done += static_cast<size_t>(wrote);
            }
        };
        size_t printed = 0;
        for (const auto& [lines, busy] : prints) {
            std::thread writer([&, lines = lines] { print(lines); });
            if (busy)
                writer.join();
            printed += lines * line.size();
            EXPECT_TRUE(WaitUntil([&] { return console.Size() == printed; }, TMilliseconds(60'000)));
            if (writer.joinable())
                writer.join();
            EXPECT_LE(console.Text().size(), TProgramConsole::KeptBytes + (size_t{1} << 20));
        }
        close(slave);
        EXPECT_EQ(console.Text().size(), console.Size() - console.First());
        EXPECT_TRUE(console.Text().starts_with(line));
        EXPECT_EQ(console.Text().size() % line.size(), 0u);
    }
}

// A program that prints without pause while the main thread is busy: what the console would not keep does not wait
// in memory for the main thread either, where all of it did, however much it was.
TEST(ProgramConsole, WhatAProgramPrintsWhileTheMainThreadIsBusyDoesNotFillTheMemory) {
    NeedApplication();
    const auto allocated = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    TProgramConsole console;
    const int slave = open(console.Begin().c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const std::string line = "a line of forty bytes that a program ..\n";
    std::string block;
    while (block.size() < (size_t{1} << 20))
        block += line;
    constexpr size_t Blocks = 100;
    const size_t before = allocated();
    // The main thread serves nothing until all is printed.
    std::thread([&] {
        for (size_t i = 0; i < Blocks; ++i)
            for (size_t done = 0; done < block.size();) {
                const ssize_t wrote = write(slave, block.data() + done, std::min<size_t>(block.size() - done, 65536));
                ASSERT_GT(wrote, 0);
                done += static_cast<size_t>(wrote);
            }
    }).join();
    EXPECT_LT(allocated() - before, 6 * TProgramConsole::KeptBytes);
    EXPECT_TRUE(WaitUntil([&] { return console.Size() == Blocks * block.size(); }, TMilliseconds(60'000)));
    close(slave);
    EXPECT_EQ(console.Text().size(), console.Size() - console.First());
    EXPECT_LE(console.Text().size(), TProgramConsole::KeptBytes + (size_t{1} << 20));
    EXPECT_GE(console.Text().size(), TProgramConsole::KeptBytes - line.size());
    EXPECT_TRUE(console.Text().starts_with(line));
    EXPECT_EQ(console.Text().size() % line.size(), 0u);
}

}  // namespace
}  // namespace drossel::test
