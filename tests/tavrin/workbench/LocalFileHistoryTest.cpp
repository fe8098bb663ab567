#include "tavrin/workbench/history/LocalFileHistory.h"

#include <gmock/gmock.h>

#include <QPlainTextEdit>
#include <QTreeWidget>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/FileHistory.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/workbench/history/HistoryView.h"
#include "tavrin/workbench/navigation/HistoryServices.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

constexpr TTimeStamp Second = NanosecondsPerSecond;
constexpr TTimeStamp Start = 1'700'000'000 * Second;

struct LocalFileHistory : testing::Test {
    LocalFileHistory() { ForceDirectories(Folder / "__history"); }

    /// A version with its own text, written at a time.
    std::string Version(std::string_view name, std::string_view text, TTimeStamp time) {
        const std::string fileName = name.ends_with('~') ? Folder / ("__history/" + std::string(name)) : Folder / name;
        WriteFile(fileName, text);
        FileSetAge(fileName, time);
        return fileName;
    }

    /// The History page on Unit1.pas, "third", with its versions "first" and "second" before it; answers its list.
    QTreeWidget& ShowThreeVersions(THistoryFrame& frame) {
        Version("Unit1.pas.~1~", "first", Start);
        Version("Unit1.pas.~2~", "second", Start + Second);
        Version("Unit1.pas", "third", Start + 2 * Second);
        frame.ShowFile(Unit);
        return *frame.findChild<QTreeWidget*>("VersionList");
    }

    /// Each revert asked for is read aside, handed to the writer and on the disk, and the page has heard of it.
    static void FinishReverts() {
        for (int round = 0; round < 3; ++round) {
            FinishWritesAside();
            ProcessPostedCalls();
        }
    }

    TTempDirectory Folder;
    std::string Unit = Folder / "Unit1.pas";
    TLocalFileHistoryProvider Provider;
};

TEST_F(LocalFileHistory, ListsTheFileThenItsCopiesByNumberEachWithWhatItIs) {
    EXPECT_EQ(Provider.GetFileHistory(Unit), nullptr);
    Version("Unit1.pas", "now", Start + 30 * Second);
    for (const int number : {10, 1, 2})
        Version(Format("Unit1.pas.~%d~", number), Format("v%d", number), Start + number * Second);
    const auto history = Provider.GetFileHistory(Unit);
    ASSERT_EQ(history->GetCount(), 4);
    TStrings idents, contents;
    for (int index = 0; index < history->GetCount(); ++index) {
        idents.push_back(history->GetIdent(index));
        contents.push_back(history->GetContent(index));
    }
    EXPECT_THAT(idents, ElementsAre("File", "~1~", "~2~", "~10~"));
    EXPECT_THAT(contents, ElementsAre("now", "v1", "v2", "v10"));
    EXPECT_EQ(history->GetEntryKind(0), TOTAHistoryStyle::File);
    EXPECT_EQ(history->GetEntryKind(1), TOTAHistoryStyle::LocalFile);
    EXPECT_EQ(history->GetComment(0), "Local saved file");
    EXPECT_EQ(history->GetComment(3), "Local backup file");
    EXPECT_THAT(history->GetLabels(0), ElementsAre("Local file"));
    EXPECT_THAT(history->GetLabels(2), ElementsAre("Local backup"));
    EXPECT_EQ(history->GetDate(2), Start + 2 * Second);
    EXPECT_FALSE(history->GetAuthor(0).empty());
    EXPECT_THROW(history->GetIdent(4), EListError);

    DeleteFile(Folder / "__history/Unit1.pas.~2~");
    EXPECT_EQ(history->GetContent(2), "");  // a version that went away
}

TEST_F(LocalFileHistory, ALabelFollowsItsVersionIntoTheBackupsAndTheClosestTimeWins) {
    Version("Unit1.pas", "labelled", Start);
    Provider.AddTemporaryLabel("Refactoring", {Unit, Folder / "missing.pas"});
    Provider.AddTemporaryLabel("refactoring", {Unit});  // the same label
    // A save within a second: the labelled text goes to a copy, and the file is newer but still close.
    Version("Unit1.pas.~1~", "labelled", Start);
    Version("Unit1.pas", "changed", Start + Second);
    auto history = Provider.GetFileHistory(Unit);
    EXPECT_THAT(history->GetLabels(0), ElementsAre("Local file"));
    EXPECT_THAT(history->GetLabels(1), ElementsAre("Local backup", "Refactoring"));

    // The copy back waits for the disk on the thread that writes aside, the file holding it at once.
    const uint64_t syncs = MainThreadDiskSyncs();
    Provider.RevertTemporaryLabel("REFACTORING");
    EXPECT_EQ(MainThreadDiskSyncs(), syncs);
    EXPECT_EQ(ReadFile(Unit), "labelled");
    EXPECT_EQ(FileAge(Unit), Start);
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(ReadFile(Unit), "labelled");
    Provider.RevertTemporaryLabel("never added");
}

/// A version that cannot be copied back is shown, and the file stays as it was.
TEST_F(LocalFileHistory, ARevertThatCannotReachTheDiskLosesNothing) {
    Version("Unit1.pas", "labelled", Start);
    Provider.AddTemporaryLabel("Refactoring", {Unit});
    Version("Unit1.pas.~1~", "labelled", Start);
    Version("Unit1.pas", "changed", Start + Second);
    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& error) { shown.push_back(error.what()); });
    const TFinally restored([&] { SetErrorReporter(previous); });
    for (const TSaveStep step : {TSaveStep::Rename, TSaveStep::Sync}) {
        {
            const auto failing = FailSavesOf(Unit, step, EIO);
            Provider.RevertTemporaryLabel("Refactoring");
            FinishWritesAside();
        }
        ProcessPostedCalls();
        EXPECT_EQ(ReadFile(Unit), "changed");
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown, ElementsAre(testing::HasSubstr(Unit)));
        shown.clear();
    }
}

/// A large version is read and copied back on the thread that writes aside: the main thread writes none of its bytes,
/// the file stands as it was until the copy replaces it whole, a reader meanwhile is told what it will hold, and a
/// copy that cannot reach the disk is shown and leaves the file as it was.
TEST_F(LocalFileHistory, ALargeVersionIsReadAndCopiedBackAside) {
    const std::string large(static_cast<size_t>(LargeSourceSize) + 1, 'x');
    Version("Unit1.pas", "labelled", Start);
    Provider.AddTemporaryLabel("Refactoring", {Unit});
    Version("Unit1.pas.~1~", large, Start);
    Version("Unit1.pas", "changed", Start + Second);
    {
        const THeldWritesAside held(Folder / "busy");
        Provider.RevertTemporaryLabel("Refactoring");
        EXPECT_THAT(ListDirectory(Folder.Path(), ".Unit1.pas.*"), testing::IsEmpty())
            << "the version's bytes were written on the main thread";
        EXPECT_EQ(ReadFile(Unit), "changed");
        EXPECT_TRUE(PendingWrite(Unit) == large) << "a reader meanwhile is not told what the file will hold";
        EXPECT_TRUE(FileWillHold(Unit, large));
    }
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(PendingWrite(Unit), std::nullopt);
    EXPECT_TRUE(ReadFile(Unit) == large);
    EXPECT_EQ(FileAge(Unit), Start);

    WriteFile(Unit, "changed");
    std::vector<std::string> shown;
    const TScopedErrorReporter reported([&](const std::exception& error) { shown.push_back(error.what()); });
    {
        const auto failing = FailSavesOf(Unit, TSaveStep::Sync, EIO);
        Provider.RevertTemporaryLabel("Refactoring");
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_EQ(ReadFile(Unit), "changed");
    EXPECT_THAT(shown, ElementsAre(testing::HasSubstr(Unit)));
}

/// What the History page stands on, for as long as it is there.
struct THistoryPageServices {
    THistoryPageServices() {
        NeedApplication();
        InitIDEServices();
        InitModuleEvents();
        InitHistoryServices();
        InitLocalFileHistory();
    }
    ~THistoryPageServices() {
        DoneLocalFileHistory();
        DoneModuleEvents();
        DonePersonalityServices();
    }
};

/// A revert of a file that is not open reads its version aside, behind the writes on their way, and writes nothing
/// until then; one asked for while the one before is still on its way to the disk comes after it, and each keeps what
/// the file held then as a backup of its own.
TEST_F(LocalFileHistory, EachRevertIsReadAsideAndKeepsWhatTheFileHeldUnderANumberOfItsOwn) {
    const THistoryPageServices services;
    THistoryFrame frame;
    auto& list = ShowThreeVersions(frame);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    {
        THeldWritesAside held(Folder / "busy");
        list.setCurrentItem(list.topLevelItem(1));
        AnswerNextMessage("YesButton");
        frame.RevertSelected();
        ProcessPostedCalls();
        EXPECT_THAT(GetBackupFiles(Folder / "__history/Unit1.pas"), testing::SizeIs(2)) << "written before it was read";
        EXPECT_EQ(ReadFile(Unit), "third");
        held.Release();
        FinishWritesAside();
        // The version is read: the revert is handed to the writer, held again.
        held.Hold(Folder / "busy");
        ProcessPostedCalls();
        EXPECT_THAT(GetBackupFiles(Folder / "__history/Unit1.pas"), testing::SizeIs(3));
        list.setCurrentItem(list.topLevelItem(2));
        AnswerNextMessage("YesButton");
        frame.RevertSelected();
    }
    FinishReverts();
    EXPECT_EQ(ReadFile(Unit), "second");
    EXPECT_EQ(ReadFile(Folder / "__history/Unit1.pas.~3~"), "third");
    EXPECT_EQ(ReadFile(Folder / "__history/Unit1.pas.~4~"), "first");
    EXPECT_EQ(list.topLevelItemCount(), 5);
}

/// Of reverts asked for while none has been read yet, only the last is made.
TEST_F(LocalFileHistory, OfRevertsAskedForOneAfterTheOtherOnlyTheLastIsMade) {
    const THistoryPageServices services;
    THistoryFrame frame;
    auto& list = ShowThreeVersions(frame);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    {
        const THeldWritesAside held(Folder / "busy");
        for (const int row : {1, 2}) {
            list.setCurrentItem(list.topLevelItem(row));
            AnswerNextMessage("YesButton");
            frame.RevertSelected();
        }
    }
    FinishReverts();
    EXPECT_EQ(ReadFile(Unit), "second");
    EXPECT_EQ(ReadFile(Folder / "__history/Unit1.pas.~3~"), "third");
    EXPECT_THAT(GetBackupFiles(Folder / "__history/Unit1.pas"), testing::SizeIs(3));
    EXPECT_EQ(list.topLevelItemCount(), 4);
}

/// A version is read aside and shown in turns, the page saying so meanwhile; of versions chosen one after the other
/// only the one chosen last shows.
TEST_F(LocalFileHistory, TheHistoryPageReadsTheChosenVersionAsideAndShowsOnlyTheOneChosenLast) {
    const THistoryPageServices services;
    std::string large;
    for (int line = 0; line < 50'000; ++line)
        large += Format("    Value%d := Compute(Value%d);\n", line, line - 1);
    Version("Unit1.pas.~1~", large, Start);
    Version("Unit1.pas.~2~", "second\n", Start + Second);
    Version("Unit1.pas", "third\n", Start + 2 * Second);
    THistoryFrame frame;
    frame.resize(800, 600);
    frame.show();
    frame.ShowFile(Unit);
    auto& list = *frame.findChild<QTreeWidget*>("VersionList");
    auto& contents = *frame.findChild<QPlainTextEdit*>("ContentsPane");
    auto& reading = *frame.findChild<QWidget*>("ReadingLabel");
    ASSERT_EQ(list.topLevelItemCount(), 3);
    ASSERT_TRUE(WaitUntil([&] { return !frame.Reading(); }));
    EXPECT_EQ(FromQt(contents.toPlainText()), "third\n");

    list.setCurrentItem(list.topLevelItem(1));
    EXPECT_TRUE(frame.Reading());
    EXPECT_TRUE(reading.isVisible());
    EXPECT_EQ(FromQt(contents.toPlainText()), "third\n") << "read on the main thread";
    int turns = 0;
    ASSERT_TRUE(WaitUntil([&] {
        turns += frame.Reading() && !contents.document()->isEmpty();
        return !frame.Reading();
    }));
    EXPECT_GT(turns, 1) << "filled in one turn";
    EXPECT_FALSE(reading.isVisible());
    EXPECT_EQ(FromQt(contents.toPlainText()), large);

    list.setCurrentItem(list.topLevelItem(0));
    list.setCurrentItem(list.topLevelItem(1));
    list.setCurrentItem(list.topLevelItem(2));
    ASSERT_TRUE(WaitUntil([&] { return !frame.Reading(); }));
    EXPECT_EQ(FromQt(contents.toPlainText()), "second\n");
    // What was read for the versions chosen before, ending late, changes nothing.
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(FromQt(contents.toPlainText()), "second\n");
    EXPECT_FALSE(frame.Reading());
}

/// A version that fails to be read says so while it is the one chosen, and not once the user has gone on to another.
TEST_F(LocalFileHistory, TheHistoryPageDropsTheFailureOfAVersionNoLongerChosen) {
    struct TVersions : IOTAFileHistory {
        int GetCount() override { return 3; }
        std::string GetIdent(int index) override { return Format("~%d~", index); }
        TOTAHistoryStyle GetEntryKind(int) override { return TOTAHistoryStyle::LocalFile; }
        std::string GetAuthor(int) override { return {}; }
        std::string GetComment(int) override { return {}; }
        TTimeStamp GetDate(int index) override { return Start + index * Second; }
        TStrings GetLabels(int) override { return {}; }
        // The last version fails, once the test lets it.
        std::string GetContent(int index) override {
            if (index < 2)
                return Format("version %d\n", index);
            Reading.Set();
            Failing.Wait();
            throw Exception("The version is gone");
        }
        TSignal Reading, Failing;
    };
    struct TProvider : IOTAFileHistoryProvider {
        std::string GetIdent() override { return "Failing"; }
        std::string GetName() override { return "Failing"; }
        Ref<IOTAFileHistory> GetFileHistory(std::string_view) override { return Versions; }
        Ref<TVersions> Versions = New<TVersions>();
    };
    const THistoryPageServices services;
    const auto manager = Service<IOTAFileHistoryManager>();
    const auto provider = New<TProvider>();
    const int registered = manager->RegisterHistoryProvider(provider);
    TFinally unregister([&] { manager->UnregisterHistoryProvider(registered); });
    TStrings shown;
    const TScopedErrorReporter reported([&](const std::exception& error) { shown.push_back(error.what()); });
    THistoryFrame frame;
    frame.ShowFile(Folder / "Gone.pas");
    auto& list = *frame.findChild<QTreeWidget*>("VersionList");
    auto& contents = *frame.findChild<QPlainTextEdit*>("ContentsPane");
    ASSERT_EQ(list.topLevelItemCount(), 3);
    ASSERT_TRUE(WaitUntil([&] { return !frame.Reading(); }));

    list.setCurrentItem(list.topLevelItem(2));
    ASSERT_TRUE(WaitUntil([&] { return provider->Versions->Reading.IsSet(); }));
    list.setCurrentItem(list.topLevelItem(1));
    provider->Versions->Failing.Set();
    ASSERT_TRUE(WaitUntil([&] { return !frame.Reading(); }));
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(FromQt(contents.toPlainText()), "version 1\n");
    EXPECT_THAT(shown, testing::IsEmpty());

    list.setCurrentItem(list.topLevelItem(2));
    ASSERT_TRUE(WaitUntil([&] { return !frame.Reading(); }));
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_THAT(shown, ElementsAre("The version is gone"));
}

TEST_F(LocalFileHistory, MatchesTimesWithinTwoWholeSeconds) {
    const struct {
        TTimeStamp apart;
        bool same;
    } cases[] = {{0, true}, {2 * Second + Second * 9 / 10, true}, {3 * Second, false}, {-4 * Second, false}};
    for (const auto& [apart, same] : cases)
        EXPECT_EQ(SameVersionTime(Start, Start + apart), same) << apart;
}

TEST_F(LocalFileHistory, AFullHistoryLosesItsOldestCopyThatNoLabelNames) {
    const TStrings backups = {Version("Unit1.pas.~1~", "1", Start), Version("Unit1.pas.~2~", "2", Start + 10 * Second),
                              Version("Unit1.pas.~3~", "3", Start + 20 * Second)};
    Version("Unit1.pas", "1", Start);
    Provider.AddTemporaryLabel("Keep", {Unit});
    Provider.DeleteOldBackupFile(Unit, backups);
    EXPECT_TRUE(FileExists(backups[0]));
    EXPECT_FALSE(FileExists(backups[1]));
    EXPECT_TRUE(FileExists(backups[2]));

    Provider.DeleteOldBackupFile(Unit, {backups[0]});  // every copy labelled: none goes
    EXPECT_TRUE(FileExists(backups[0]));
}

}  // namespace
