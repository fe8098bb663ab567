#include "tavrin/workbench/desktop/DesktopFile.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tavrin/services/utils/DesktopParser.h"
#include "tavrin/workbench/desktop/Desktop.h"
#include "tavrin/workbench/desktop/DesktopStates.h"
#include "tests/support/Undo.h"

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

// Only then would a kill leave what it holds: until then, what it keeps is kept for recovery elsewhere too.
TEST(DesktopFile, ItsSaveTellsThatItIsOnTheDiskOnlyOnceItIs) {
    InitAppIniFile();
    const TTempDirectory folder;
    WriteFile(folder / "P.dsk", "old");
    TMemIniFile desktop;
    desktop.WriteString("A", "B", "C");
    int told = 0;
    {
        const THeldWritesAside held(folder / "busy");
        WriteDesktopFile(
            folder / "P.dsk", desktop,
            [](const std::string& temporary) { WriteFile(temporary, ReadFile(temporary) + "[Plug-in]\nMine=1\n"); },
            [&] { ++told; });
        // Neither the backup nor the new file's taking its place waited for the disk on this thread.
        EXPECT_EQ(ReadFile(folder / "P.dsk"), "old");
        EXPECT_FALSE(FileExists(folder / "P.~dsk"));
        const auto onItsWay = ReadDesktopFile(folder / "P.dsk");
        EXPECT_EQ(onItsWay->ReadString("A", "B"), "C");
        EXPECT_EQ(onItsWay->ReadString("Plug-in", "Mine"), "1") << "what the file was shown to added is read back";
        ProcessPostedCalls();
        EXPECT_EQ(told, 0) << "told before the bytes were on the disk";
    }
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ReadDesktopFile(folder / "P.dsk")->ReadString("Plug-in", "Mine"), "1");
    EXPECT_EQ(ReadFile(folder / "P.~dsk"), "old");
}

/// A desktop that nobody is shown before it takes its place has even its bytes written aside: this thread only makes
/// the temporary file. What is on its way is read back meanwhile, and a failure there leaves the old file, untold.
TEST(DesktopFile, ItsBytesAreWrittenAsideWhenNobodyIsShownThem) {
    InitAppIniFile();
    const TTempDirectory folder;
    WriteFile(folder / "P.dsk", "old");
    TMemIniFile desktop;
    desktop.WriteString("A", "B", "C");
    const auto temporaries = [&] { return ListDirectory(folder.Path(), ".P.dsk.orvo-*.tmp"); };
    int told = 0;
    {
        const THeldWritesAside held(folder / "busy");
        WriteDesktopFile(folder / "P.dsk", desktop, {}, [&] { ++told; });
        ASSERT_THAT(temporaries(), testing::SizeIs(1));
        EXPECT_EQ(temporaries().front().Size, 0) << "the bytes were written on this thread";
        EXPECT_EQ(ReadDesktopFile(folder / "P.dsk")->ReadString("A", "B"), "C");
        EXPECT_EQ(ReadFile(folder / "P.dsk"), "old");
    }
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ReadDesktopFile(folder / "P.dsk")->ReadString("A", "B"), "C");
    EXPECT_THAT(temporaries(), testing::IsEmpty());

    std::vector<std::string> shown;
    const TScopedErrorReporter reported([&](const std::exception& error) { shown.push_back(error.what()); });
    const std::string saved = ReadFile(folder / "P.dsk");
    desktop.WriteString("A", "B", "D");
    {
        const auto failing = FailSavesOf(folder / "P.dsk", TSaveStep::Sync, EIO);
        WriteDesktopFile(folder / "P.dsk", desktop, {}, [&] { ++told; });
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_EQ(told, 1);
    EXPECT_THAT(shown, ElementsAre(testing::HasSubstr("P.dsk")));
    EXPECT_EQ(ReadFile(folder / "P.dsk"), saved);
    EXPECT_THAT(temporaries(), testing::IsEmpty());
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

/// The layouts in a home of the test's own: what one test saves, renames or leaves, the next, or the same test run
/// again, does not find; what is on its way to the disk ends while the home is still there.
struct DesktopStates : testing::Test {
    ~DesktopStates() override {
        FinishWritesAside();
        ProcessPostedCalls();
    }

    THomeOfItsOwn Home;
};

TEST_F(DesktopStates, TheUsersCopyOfAShippedLayoutIsKept) {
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
TEST_F(DesktopStates, ALayoutIsReadAgainOnlyOnceItsFileChanges) {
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
    FinishWritesAside();
    DeleteFile(hunting.FileName());
    EXPECT_EQ(hunting.Layout(), nullptr);
}

// The debug layout is loaded as each debugged program starts, maybe while its last save is still on its way: that save
// is what it loads, without asking the disk what the file will hold each time.
TEST_F(DesktopStates, ALayoutOnItsWayIsTheOneItsSaveWroteUntilItIsOnTheDisk) {
    InitAppIniFile();
    TDesktopState hunting("Hunting");
    WriteFile(hunting.FileName(), "[Main]\nTop=22\n");
    std::shared_ptr<const TMemIniFile> saved;
    {
        const THeldWritesAside held(fnAppDataDir() + "busy");
        hunting.Save();
        saved = hunting.Layout();
        ASSERT_NE(saved, nullptr);
        EXPECT_NE(saved->ReadString("Main", "Top"), "22");
        EXPECT_EQ(hunting.Layout(), saved) << "read again while its save was on its way";
        hunting.SetDisplayName("Hunted");
        EXPECT_EQ(hunting.Layout(), saved) << "the rename lost what is on its way";
    }
    FinishWritesAside();
    const auto written = hunting.Layout();
    ASSERT_NE(written, nullptr);
    EXPECT_NE(written, saved) << "the file on the disk was not read once it was there";
    EXPECT_EQ(written->Text(), saved->Text());
    EXPECT_EQ(hunting.Layout(), written);
    EXPECT_FALSE(FileExists(TDesktopState("Hunting").FileName()));
    DeleteFile(fnAppDataDir() + "busy");
}

// A layout is applied while the parser thread works: the steps that change what it reads stop it themselves.
TEST_F(DesktopStates, ALayoutIsAppliedWithoutWaitingForAParseToGiveWay) {
    InitAppIniFile();
    constexpr TMilliseconds Patience{20'000};
    TSignal parsing, release;
    std::atomic<bool> parsed = false;
    TParseThread thread;
    const TScopedValue current(ParseThread, &thread);
    const TFinally released([&release] { release.Set(); });
    // A parse that does not look at the request to stop, as one in the middle of a large unit's tokens.
    thread.StartTask(false, [&](IParserTask&) {
        parsing.Set();
        release.Wait(Patience);
        parsed = true;
    });
    thread.Resume();
    ASSERT_TRUE(parsing.Wait(Patience));
    const std::string file = TDesktopState("Moved").FileName();
    WriteFile(file, "[Main]\nTop=1\n");
    const TFinally removed([&file] { DeleteFile(file); });
    TDesktopStates states;
    ASSERT_NE(states.Find("Moved"), nullptr);
    states.LoadDesktop(states.Find("Moved"));
    EXPECT_FALSE(parsed) << "the load waited for the parse";
    EXPECT_EQ(states.Selected(), states.Find("Moved"));
    states.SetSelected(nullptr);
}

/// A layout's save returns before its file is written; what is on its way is read back, and a rename or a delete
/// meanwhile comes after it. What the folder tells of a failure is told at once, and no layout is added for it.
TEST_F(DesktopStates, ALayoutIsSavedAsideAndARenameOrADeleteFollowsTheSave) {
    InitAppIniFile();
    TDesktopStates states;
    const std::string old = "[Main]\nTop=1\n";
    WriteFile(TDesktopState("Aside").FileName(), old);
    std::string saved;
    {
        // Shared with the writer, which may still be waking from its wait when this block ends.
        const auto held = std::make_shared<TSignal>();
        CommitAside(std::make_unique<TSafeFileStream>(fnAppDataDir() + "slow.txt"), "slow", [held] { held->Wait(); });
        const TFinally release([held] { held->Set(); });
        states.SaveAs("Aside");
        TDesktopState& aside = *states.Find("Aside");
        EXPECT_EQ(ReadFile(aside.FileName()), old) << "the save waited for its file";
        ASSERT_TRUE(PendingWrite(aside.FileName()));
        saved = *PendingWrite(aside.FileName());
        EXPECT_NE(saved, old);
        aside.SetDisplayName("Moved");
        EXPECT_EQ(PendingWrite(aside.FileName()), saved) << "the new name holds what is on its way";

        states.SaveAs("Gone");
        states.Delete(*states.Find("Gone"));
    }
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_FALSE(FileExists(TDesktopState("Aside").FileName()));
    EXPECT_EQ(ReadFile(TDesktopState("Moved").FileName()), saved);
    EXPECT_FALSE(FileExists(TDesktopState("Gone").FileName()));

    ForceDirectories(fnAppDataDir() + "Blocked.dst");
    EXPECT_THAT([&] { states.SaveAs("Blocked"); },
                testing::ThrowsMessage<EOSError>(testing::HasSubstr("Blocked.dst\": it is a folder")));
    EXPECT_EQ(states.Find("Blocked"), nullptr);
    DeleteFile(fnAppDataDir() + "slow.txt");
}

}  // namespace

namespace {

/// A desktop whose unit opens with a form waits for what shows forms: what is to follow its load, such as the
/// breakpoints that recovery puts in place of those the file holds, comes after the file's own, not before them.
TEST_F(DesktopStates, WhatFollowsADesktopsLoadWaitsForItsForms) {
    InitAppIniFile();
    const std::string unit = fnAppDataDir() + "Unit1.pas", desktop = fnAppDataDir() + "P.dsk";
    WriteFile(unit, "unit Unit1;\n");
    WriteFile(ChangeFileExt(unit, ".sfm"), "object Form1: TForm1\nend\n");
    WriteFile(desktop, "[Modules]\nModule0=" + unit + "\nCount=1\n\n[Breakpoints]\nCount=0\n");
    std::function<void()> formsReady;
    SetFormsOpenedWith([](std::string_view name) { return TStrings{ChangeFileExt(name, ".sfm")}; },
                       [&](std::function<void()> then) { formsReady = std::move(then); });
    const TFinally noForms([] { SetFormsOpenedWith({}, {}); });
    TStrings order;
    const int procs =
        RegisterDesktopProcs({.Load =
                                  [&](const TCustomIniFile& file) {
                                      order.push_back("breakpoints " + file.ReadString("Breakpoints", "Count"));
                                  },
                              .Save = [](TCustomIniFile&, bool) {}});
    const TFinally unregistered([procs] { UnregisterDesktopProcs(procs); });

    LoadDeskFile(desktop, false);
    ASSERT_TRUE(formsReady) << "the desktop did not wait for its form";
    AfterDesktopLoad(desktop, [&] { order.push_back("recovered"); });
    AfterDesktopLoad(fnAppDataDir() + "Other.dsk", [&] { order.push_back("another's at once"); });
    EXPECT_THAT(order, ElementsAre("another's at once"));

    std::exchange(formsReady, {})();
    EXPECT_THAT(order, ElementsAre("another's at once", "breakpoints 0", "recovered"));
    AfterDesktopLoad(desktop, [&] { order.push_back("after the load, at once"); });
    EXPECT_EQ(order.back(), "after the load, at once");
}

}  // namespace
