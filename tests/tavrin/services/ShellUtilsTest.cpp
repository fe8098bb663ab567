#include "tavrin/services/utils/ShellUtils.h"

#include <gmock/gmock.h>

#include "base/Files.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/utils/IDEInfo.h"

namespace tavrin {
namespace {

TEST(ShellUtils, RunsProgramsWithoutAShell) {
    const TTempDirectory dir;
    EXPECT_TRUE(ExecWait("touch \"a b\" ;", dir.Path()));
    EXPECT_TRUE(FileExists(dir / "a b") && FileExists(dir / ";"));
    for (const char* failing : {"false", "no-such-program", ""})
        EXPECT_FALSE(ExecWait(failing)) << failing;
    EXPECT_FALSE(ExecWaitToFile("sh -c \"echo out; echo err >&2; exit 1\"", dir / "log"));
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
