#include "base/EnvironmentVariables.h"

#include <gmock/gmock.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "base/Process.h"
#include "base/Text.h"
#include "tests/support/Undo.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

TEST(EnvironmentTable, FindsSetsAndDeletesByExactNameKeepingTheOrder) {
    // The first of a name holds, as for getenv; an entry without a name or "=" names nothing.
    TEnvironmentTable table({"A=1", "B=two=2", "A=ignored", "NOTHING", "=x", "C="});
    EXPECT_THAT(table.Block(), ElementsAre("A=1", "B=two=2", "C="));
    EXPECT_EQ(table.Find("A"), "1");
    EXPECT_EQ(table.Find("B"), "two=2");
    EXPECT_EQ(table.Find("C"), "") << "set, if empty";
    EXPECT_EQ(table.Find("a"), std::nullopt) << "names keep their case";
    EXPECT_EQ(table.Find("NOTHING"), std::nullopt);
    EXPECT_EQ(table.Find(""), std::nullopt);

    table.Set("A", "changed");
    table.Set("D", "new");
    table.Delete("B");
    table.Delete("missing");
    EXPECT_THAT(table.Block(), ElementsAre("A=changed", "C=", "D=new"));

    for (const char* name : {"", "X=Y"})
        EXPECT_THROW(table.Set(name, "v"), EOSError) << name;
    EXPECT_THAT(table.Block(), ElementsAre("A=changed", "C=", "D=new"));
}

/// What the IDE sets and deletes is its own: the process's environment keeps what it started with, and the programs
/// the IDE starts get the IDE's.
TEST(EnvironmentVariables, LieOverTheProcessesOwnAndAreWhatAChildGets) {
    const char* path = std::getenv("PATH");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(FindEnvironmentVariable("PATH"), path) << "the process's variables show through";

    const TScopedEnvironmentVariable own("LINTERA_TABLE_ONLY", "set by the IDE");
    const TScopedEnvironmentVariable gone("HOME", std::nullopt);
    EXPECT_EQ(FindEnvironmentVariable("LINTERA_TABLE_ONLY"), "set by the IDE");
    EXPECT_EQ(FindEnvironmentVariable("HOME"), std::nullopt);
    EXPECT_EQ(std::getenv("LINTERA_TABLE_ONLY"), nullptr);
    EXPECT_NE(std::getenv("HOME"), nullptr);

    const TStrings seen = SplitLines(RunProcess({{"env"}}).Output);
    EXPECT_THAT(seen, Contains("LINTERA_TABLE_ONLY=set by the IDE"));
    EXPECT_THAT(seen, Contains(std::string("PATH=") + path));
    EXPECT_THAT(seen, Not(Contains(testing::StartsWith("HOME="))));
}

/// A child forked to run on its own, as a journey's IDE, gives its own Qt the variables of the table.
TEST(EnvironmentVariables, AreGivenToTheProcessOfAForkedChild) {
    const TScopedEnvironmentVariable own("LINTERA_FOR_THE_CHILD", "given");
    const TScopedEnvironmentVariable gone("HOME", std::nullopt);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ApplyEnvironmentVariablesToProcess();
        const char* given = std::getenv("LINTERA_FOR_THE_CHILD");
        _exit(given && std::string(given) == "given" && !std::getenv("HOME") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(std::getenv("LINTERA_FOR_THE_CHILD"), nullptr) << "the parent's own is left alone";
}

/// Readers on other threads see a variable whole or not at all while it is set again and again, and while names
/// come and go around it so that the table grows and moves.
TEST(EnvironmentVariables, AreReadWholeWhileAnotherThreadSetsThem) {
    constexpr int Rounds = 10000;
    const TScopedEnvironmentVariable raced("LINTERA_RACED", std::nullopt);
    // Round n gives the variable n % 50 + 1 times the letter of n.
    auto valueOf = [](int round) { return std::string(round % 50 + 1, static_cast<char>('a' + round % 26)); };
    auto whole = [](const std::string& value) {
        return !value.empty() && value.size() <= 50 && value.find_first_not_of(value.front()) == std::string::npos;
    };
    std::atomic<bool> done = false;
    std::atomic<int> broken = 0;
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader)
        readers.emplace_back([&, reader] {
            while (!done) {
                if (reader == 0) {
                    for (const std::string& entry : EnvironmentBlock())
                        if (entry.starts_with("LINTERA_RACED=") && !whole(entry.substr(14)))
                            ++broken;
                } else if (const auto value = FindEnvironmentVariable("LINTERA_RACED"); value && !whole(*value)) {
                    ++broken;
                }
            }
        });
    for (int round = 0; round < Rounds; ++round) {
        if (round % 7 == 3)
            DeleteEnvironmentVariable("LINTERA_RACED");
        SetEnvironmentVariable("LINTERA_RACED", valueOf(round));
        const std::string other = "LINTERA_RACED_" + std::to_string(round % 64);
        if (round % 128 < 64)
            SetEnvironmentVariable(other, valueOf(round));
        else
            DeleteEnvironmentVariable(other);
    }
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    for (int other = 0; other < 64; ++other)
        DeleteEnvironmentVariable("LINTERA_RACED_" + std::to_string(other));
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(FindEnvironmentVariable("LINTERA_RACED"), valueOf(Rounds - 1));
}

}  // namespace
