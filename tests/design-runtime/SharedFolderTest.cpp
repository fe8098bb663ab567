#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "compiler/DesignLibrary.h"
#include "design-runtime/DesignRuntime.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace design {
namespace {

/// Builds the library of the units in the folder; answers its path, or the error.
std::string Built(const std::string& folder, const std::vector<ormic::TDesignUnit>& units,
                  const std::function<bool()>& stopped = {}) {
    try {
        return ormic::BuildDesignLibrary(folder, units, stopped);
    } catch (const std::exception& error) {
        return std::string("failed: ") + error.what();
    }
}

std::string ReadAll(int handle) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = TEMP_FAILURE_RETRY(read(handle, buffer, sizeof buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

// Two IDEs of one user keep the library of the same packages in the same folder of the user's cache, and both may
// build it at once (as may the process that learns what the design packages register). Each gets a whole library,
// and neither build takes away the one the other is about to load.
TEST(SharedLibraryFolder, TwoProcessesThatBuildItAtOnceEachKeepAWholeLibraryOfTheirOwn) {
    const TTempDirectory temporary;
    const std::string folder = temporary / "design";
    const std::vector<ormic::TDesignUnit> units{StandardPackageUnit()};

    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    std::fflush(nullptr);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        close(toParent[0]);
        close(toChild[1]);
        const std::string path = Built(folder, units);
        std::string told = path + "\n";
        if (write(toParent[1], told.data(), told.size()) != static_cast<ssize_t>(told.size()))
            _exit(2);
        close(toParent[1]);
        // Still running, and about to load what it built, when the parent's build has ended.
        char go = 0;
        if (TEMP_FAILURE_RETRY(read(toChild[0], &go, 1)) != 1)
            _exit(3);
        _exit(FileExists(path) ? 0 : 1);
    }
    close(toParent[1]);
    close(toChild[0]);
    const std::string mine = Built(folder, units);
    const std::string theirs = TrimRight(ReadAll(toParent[0]));
    close(toParent[0]);
    const char go = 1;
    EXPECT_EQ(write(toChild[1], &go, 1), 1);
    close(toChild[1]);
    int status = 0;
    ASSERT_EQ(TEMP_FAILURE_RETRY(waitpid(other, &status, 0)), other);

    ASSERT_FALSE(mine.starts_with("failed")) << mine;
    ASSERT_FALSE(theirs.starts_with("failed")) << theirs;
    EXPECT_NE(mine, theirs);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's library went: " << theirs;
    EXPECT_TRUE(FileExists(mine)) << "this process's library went: " << mine;
    // What this process built is a whole library, whichever build ran first.
    NeedApplication();
    TDesignRuntime runtime(temporary / "cache");
    runtime.Use(mine);
    EXPECT_TRUE(runtime.Loaded());
    EXPECT_THAT(runtime.Description(), testing::HasSubstr("\"TButton\""));
}

// Once the process that built a library has ended, the next build takes its library away, as it does its own
// earlier ones.
TEST(SharedLibraryFolder, TheLibraryOfAnEndedProcessGoesWithTheNextBuild) {
    const TTempDirectory temporary;
    const std::string folder = temporary / "design";
    const std::vector<ormic::TDesignUnit> units{StandardPackageUnit()};
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    std::fflush(nullptr);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        close(toParent[0]);
        const std::string told = Built(folder, units) + "\n";
        _exit(write(toParent[1], told.data(), told.size()) == static_cast<ssize_t>(told.size()) ? 0 : 2);
    }
    close(toParent[1]);
    const std::string theirs = TrimRight(ReadAll(toParent[0]));
    close(toParent[0]);
    int status = 0;
    ASSERT_EQ(TEMP_FAILURE_RETRY(waitpid(other, &status, 0)), other);
    ASSERT_FALSE(theirs.starts_with("failed")) << theirs;
    ASSERT_TRUE(FileExists(theirs));

    const std::string first = Built(folder, units);
    ASSERT_FALSE(first.starts_with("failed")) << first;
    EXPECT_FALSE(FileExists(theirs));
    const std::string second = Built(folder, units);
    ASSERT_FALSE(second.starts_with("failed")) << second;
    EXPECT_FALSE(FileExists(first));
    EXPECT_TRUE(FileExists(second));
}

// A build that waits for the folder's lock while the folder is pruned (its lock is what the pruning of the kept
// libraries holds) builds in the folder made again, rather than in none, and holds the lock of that folder while
// fpc runs, not the one of the folder deleted: else the next pruning would take the folder from under it.
TEST(SharedLibraryFolder, ABuildThatWaitedWhileItsFolderWasPrunedBuildsInTheFolderMadeAgain) {
    const TTempDirectory temporary;
    const std::string folder = temporary / "design";
    ForceDirectories(folder);
    auto pruning = ormic::TryLockDesignLibraryFolder(folder);
    ASSERT_TRUE(pruning);
    EXPECT_FALSE(ormic::TryLockDesignLibraryFolder(folder)) << "a lock that is held is taken twice";
    // Asked whether to stop while the build waits for the lock, and while fpc runs once the source is written.
    std::atomic<bool> waited = false, lockedWhileBuilt = false, lookedWhileBuilt = false;
    std::string built;
    std::thread build([&] {
        built = Built(folder, {StandardPackageUnit()}, [&] {
            waited = true;
            if (FileExists(JoinPath(folder, "TesselDesign.pas")) && !lookedWhileBuilt.exchange(true))
                lockedWhileBuilt = ormic::TryLockDesignLibraryFolder(folder) != nullptr;
            return false;
        });
    });
    const bool waits = WaitUntil([&] { return waited.load(); });
    RenameFile(folder, temporary / "pruned-design");
    DeleteTree(temporary / "pruned-design");
    pruning.reset();
    build.join();
    ASSERT_TRUE(waits) << built;
    ASSERT_FALSE(built.starts_with("failed")) << built;
    EXPECT_EQ(ExtractFileDir(built), folder);
    EXPECT_TRUE(FileExists(built));
    ASSERT_TRUE(lookedWhileBuilt);
    EXPECT_FALSE(lockedWhileBuilt) << "the folder made again is locked while its build runs";
}

}  // namespace
}  // namespace design
