#include "tavrin/workbench/desktop/DesktopFile.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/WritesAside.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/utils/DesktopParser.h"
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
    ASSERT_EQ(symlink("victim", (folder / "P.~dsk").c_str()), 0);
    TMemIniFile desktop;
    desktop.WriteString("A", "B", "C");

    EXPECT_THROW(WriteDesktopFile(folder / "P.dsk", desktop, [](auto&) { throw Exception("full"); }), Exception);
    EXPECT_EQ(ReadFile(folder / "P.dsk"), "old");
    EXPECT_EQ(ListDirectory(folder.Path()).size(), 3u);

    WriteDesktopFile(folder / "P.dsk", desktop);
    // The file is written aside: the old one is kept once that write has ended.
    FinishWritesAside();
    EXPECT_EQ(ReadDesktopFile(folder / "P.dsk")->ReadString("A", "B"), "C");
    EXPECT_EQ(ReadFile(folder / "P.~dsk"), "old");
    EXPECT_EQ(ReadFile(folder / "victim"), "precious");
}

TEST(DesktopFile, ALinkIntoAnotherFolderStaysALinkAndTheModeStays) {
    InitAppIniFile();
    const TTempDirectory folder;
    ForceDirectories(folder / "dotfiles");
    WriteFile(folder / "dotfiles/orvo.dsk", "old");
    chmod((folder / "dotfiles/orvo.dsk").c_str(), 0600);
    ASSERT_EQ(symlink("dotfiles/orvo.dsk", (folder / "orvo.dsk").c_str()), 0);
    TMemIniFile desktop;
    desktop.WriteString("A", "B", "C");

    WriteDesktopFile(folder / "orvo.dsk", desktop);
    FinishWritesAside();
    EXPECT_TRUE(GetFileInfo(folder / "orvo.dsk")->IsLink);
    EXPECT_EQ(ReadDesktopFile(folder / "dotfiles/orvo.dsk")->ReadString("A", "B"), "C");
    struct stat status{};
    ASSERT_EQ(stat((folder / "dotfiles/orvo.dsk").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(DesktopFile, OneThatCannotBeReadIsKeptAsideBeforeTheNextSave) {
    InitAppIniFile();
    const TTempDirectory folder;
    const std::string huge = "[Main Window]\n" + std::string(5 << 20, ';');
    WriteFile(folder / "P.dsk", huge);
    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& error) { shown.push_back(error.what()); });
    const auto read = ReadDesktopFile(folder / "P.dsk");
    SetErrorReporter(previous);
    EXPECT_THAT(read->ReadSections(), testing::IsEmpty());
    EXPECT_THAT(shown, ElementsAre(testing::HasSubstr("It was kept as \"" + (folder / "P.dsk.damaged") + "\".")));

    read->WriteString("Breakpoints", "Count", "0");
    WriteDesktopFile(folder / "P.dsk", *read);
    FinishWritesAside();
    EXPECT_EQ(ReadFile(folder / "P.dsk.damaged"), huge);
    EXPECT_EQ(ReadDesktopFile(folder / "P.dsk")->ReadString("Breakpoints", "Count"), "0");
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

// The debug layout is loaded as each debugged program starts: its file is read again only once it has changed.
TEST(DesktopStates, ALayoutIsReadAgainOnlyOnceItsFileChanges) {
    InitAppIniFile();
    TDesktopState hunting("Hunting");
    EXPECT_EQ(hunting.Layout(), nullptr);
    WriteFile(hunting.FileName(), "[Main]\nTop=1\n");
    const auto first = hunting.Layout();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(hunting.Layout(), first);

    WriteFile(hunting.FileName(), "[Main]\nTop=22\n");
    EXPECT_EQ(hunting.Layout()->ReadString("Main", "Top"), "22");
    hunting.Save();
    EXPECT_NE(hunting.Layout()->ReadString("Main", "Top"), "22");
    DeleteFile(hunting.FileName());
    EXPECT_EQ(hunting.Layout(), nullptr);
}

}  // namespace
