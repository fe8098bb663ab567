#include "tavrin/workbench/desktop/DesktopFile.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/desktop/DesktopParser.h"
#include "tavrin/workbench/desktop/DesktopStates.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

TEST(DesktopParser, ReadsQuotedTextsAndNumbers) {
    TDesktopParser parser("'a,b.pas', 12,x,'''','open");
    EXPECT_EQ(parser.GetString(), "a,b.pas");
    EXPECT_THROW(parser.GetString(), EConvertError);
    EXPECT_EQ(parser.GetInteger(), 12);
    EXPECT_EQ(parser.GetInteger(), 0);
    EXPECT_EQ(parser.GetString(), "'");
    EXPECT_EQ(parser.GetString(), "open");
    EXPECT_EQ(parser.GetInteger(), 0);
}

TEST(DesktopFile, TheOldFileStaysUntilTheNewOneIsWhole) {
    InitAppIniFile();
    const TTempDirectory folder;
    WriteFile(folder / "P.dsk", "old");
    WriteFile(folder / "victim", "precious");
    for (const char* link : {"P.$$$", "P.~dsk"})
        ASSERT_EQ(symlink("victim", (folder / link).c_str()), 0);
    TMemIniFile desktop;
    desktop.WriteString("A", "B", "C");

    EXPECT_THROW(WriteDesktopFile(folder / "P.dsk", desktop, [](auto&) { throw Exception("full"); }), Exception);
    EXPECT_EQ(ReadFile(folder / "P.dsk"), "old");
    EXPECT_FALSE(FileExists(folder / "P.$$$"));

    WriteDesktopFile(folder / "P.dsk", desktop);
    EXPECT_EQ(ReadDesktopFile(folder / "P.dsk")->ReadString("A", "B"), "C");
    EXPECT_EQ(ReadFile(folder / "P.~dsk"), "old");
    EXPECT_EQ(ReadFile(folder / "victim"), "precious");
}

TEST(DesktopStates, TheUsersCopyOfAShippedLayoutIsKept) {
    InitAppIniFile();
    WriteFile(fnAppDataDir() + "Default Layout.dst", "mine");
    WriteFile(fnAppDataDir() + ".hidden.dst", "");
    TDesktopStates states;
    EXPECT_THAT(states.Names(), ElementsAre("Debug Layout", "Default Layout"));

    TDesktopState& mine = *states.Find("default layout");
    EXPECT_THROW(mine.SetDisplayName("../x"), Exception);
    EXPECT_THROW(mine.SetDisplayName("Debug Layout"), Exception);
    mine.SetDisplayName("Mine");
    EXPECT_EQ(ReadFile(fnAppDataDir() + "Mine.dst"), "mine");
}

}  // namespace
