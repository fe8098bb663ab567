#include "tavrin/services/utils/ShellUtils.h"

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Streams.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

/// What the program's end tells, once the event loop has delivered it.
std::optional<bool> Outcome(const std::function<void(std::function<void(bool)>)>& run) {
    std::optional<bool> outcome;
    run([&](bool succeeded) { outcome = succeeded; });
    EXPECT_FALSE(outcome) << "told before the program ran";
    WaitUntil([&] { return outcome.has_value(); });
    return outcome;
}

TEST(ShellUtils, RunsProgramsWithoutAShellAndTellsTheirEndLater) {
    NeedApplication();
    const TTempDirectory dir;
    EXPECT_EQ(Outcome([&](auto ended) { ExecThen("touch \"a b\" ;", dir.Path(), ended); }), true);
    EXPECT_TRUE(FileExists(dir / "a b") && FileExists(dir / ";"));
    for (const char* failing : {"false", "no-such-program", ""})
        EXPECT_EQ(Outcome([&](auto ended) { ExecThen(failing, {}, ended); }), false) << failing;
    // The output's file is named as the program ends, and its wait for the disk is not the main thread's.
    const uint64_t syncs = MainThreadDiskSyncs();
    EXPECT_EQ(
        Outcome([&](auto ended) { ExecToFileThen("sh -c \"echo out; echo err >&2; exit 1\"", dir / "log", ended); }),
        false);
    EXPECT_EQ(MainThreadDiskSyncs(), syncs);
    EXPECT_EQ(ReadFile(dir / "log"), "out\nerr\n");
}

TEST(IDEInfo, KnowsItsVersionFlagsAndTimes) {
    EXPECT_EQ(GetVersionInfoValue("040904e4", "ProductVersion"), rkBaseVersion);
    EXPECT_EQ(GetVersionInfoValue("040704E4", "ProductVersion"), "");

    InitAppIniFile().WriteString("Test", "Odd", "perhaps");
    EXPECT_FALSE(ReadAppIniFlag("Test", "Odd", true));
    EXPECT_TRUE(ReadAppIniFlag("Test", "Missing", true));

    using namespace std::chrono_literals;
    EXPECT_EQ(StopWatch(1h + 2min + 3500ms), "  123.50");
}

}  // namespace
}  // namespace tavrin
