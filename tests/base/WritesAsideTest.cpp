#include "base/Files.h"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "SavingFixtures.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tests/support/Undo.h"

namespace {

/// Files written aside replace theirs one after another, the last write standing, and are read back from what is on
/// its way until then; a write that fails leaves the old file and nothing beside it.
TEST(Files, WritesAsideStandInTheirOrderAndAreReadBackMeanwhile) {
    const TTempDirectory folder;
    const std::string file = folder / "Project.dsk", other = folder / "Other.dsk";
    WriteFile(file, "old");
    TSignal held;
    for (int generation = 1; generation <= 5; ++generation) {
        auto stream = std::make_unique<TSafeFileStream>(file);
        const std::string text = Format("generation %d", generation);
        stream->Write(text);
        CommitAside(std::move(stream), text, generation == 1 ? std::function<void()>([&] { held.Wait(); }) : nullptr);
    }
    EXPECT_EQ(PendingWrite(file), "generation 5");
    EXPECT_EQ(PendingWrite(other), std::nullopt);
    EXPECT_EQ(ReadFile(file), "old");
    held.Set();
    FinishWritesAside();
    EXPECT_EQ(PendingWrite(file), std::nullopt);
    EXPECT_EQ(ReadFile(file), "generation 5");

    auto stream = std::make_unique<TSafeFileStream>(file);
    stream->Write("lost");
    CommitAside(std::move(stream), "lost", [] { throw EOSError("Cannot write", EIO); });
    FinishWritesAside();
    EXPECT_EQ(ReadFile(file), "generation 5");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
    ProcessPostedCalls();

    // A child made by a fork, as the journeys make the IDE's process, writes aside on a thread of its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        auto own = std::make_unique<TSafeFileStream>(other);
        own->Write("child");
        CommitAside(std::move(own), "child");
        FinishWritesAside();
        _exit(ReadFile(other) == "child" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

/// The threads of this process that have the name.
size_t ThreadsNamed(std::string_view name) {
    size_t count = 0;
    for (const auto& task : ListDirectory("/proc/self/task"))
        if (TrimRight(ReadFile(JoinPath(JoinPath("/proc/self/task", task.Name), "comm"))) == name)
            ++count;
    return count;
}

/// Started ahead, the thread that writes aside is the one that the writes then go to: no write starts another.
TEST(Files, TheThreadThatWritesAsideStartsAheadOnceForAllWrites) {
    const TTempDirectory folder;
    // In a child of its own, which begins with no such thread, whatever the tests before did in this process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        const bool noneAtFirst = ThreadsNamed("writes aside") == 0;
        StartWritingAside();
        StartWritingAside();
        auto file = std::make_unique<TSafeFileStream>(folder / "Unit1.pas");
        file->Write("unit Unit1;");
        CommitAside(std::move(file), "unit Unit1;");
        WriteFileAside(folder / "Unit2.pas", "unit Unit2;");
        FinishWritesAside();
        StartWritingAside();
        const bool written =
            ReadFile(folder / "Unit1.pas") == "unit Unit1;" && ReadFile(folder / "Unit2.pas") == "unit Unit2;";
        _exit(noneAtFirst && written && ThreadsNamed("writes aside") == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

/// Threads that write aside first at once, as the start and a first save may, all go to one writer: none of their
/// writes is left to a second that nobody waits for.
TEST(Files, ThreadsThatWriteAsideFirstAtOnceShareOneWriter) {
    const TTempDirectory folder;
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(20);
            std::atomic<bool> go = false;
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back([&, i] {
                    while (!go)
                        ;
                    WriteFileAside(folder / Format("Unit%d.pas", i), "unit;");
                });
            go = true;
            for (auto& thread : threads)
                thread.join();
            FinishWritesAside();
            bool written = true;
            for (int i = 0; i < 8; ++i)
                written = written && std::filesystem::exists(folder / Format("Unit%d.pas", i));
            _exit(written && ThreadsNamed("writes aside") <= 1 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": " << status;
    }
}

/// A file written aside alone can be read at once, keeps the old one beside it until its bytes are on the disk, and
/// leaves nothing behind; within a group of the thread it is saved with the group.
TEST(Files, AFileWrittenAsideIsReadAtOnceAndTheOldOneKeptUntilTheDiskHasIt) {
    const TTempDirectory folder;
    const std::string settings = folder / "EnvOptions.proj", layout = folder / "Default.dst";
    WriteFile(settings, "old");
    THeldWritesAside held(layout, "busy");
    WriteFileAside(settings, "new", TSafeFileStream::TAccess::OwnerOnly);
    WriteFileAside(folder / "New.proj", "first");
    EXPECT_EQ(ReadFile(settings), "new");
    EXPECT_EQ(ReadFile(folder / "New.proj"), "first");
    EXPECT_TRUE(FileHolds(settings, "new", TFileAccess::OwnerOnly));
    EXPECT_THAT(ListDirectory(folder.Path(), ".*.orvo-old"), testing::SizeIs(1)) << "the old file is kept";
    held.Release();
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);

    {
        TSaveTogether group(folder.Path());
        group.Expect(std::vector{settings});
        WriteFileAside(settings, "with the group");
        EXPECT_TRUE(group.WaitsForTheDisk());
        const uint64_t syncs = MainThreadDiskSyncs();
        group.Done();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs + 1) << "the wait for the disk is not counted";
    }
    EXPECT_EQ(ReadFile(settings), "with the group");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

/// Saved again while its save before is still on its way, a file is taken over by the later save, which follows the
/// earlier on the thread that writes aside: the main thread waits for no disk, the file ends with the later bytes,
/// and a failure of the earlier save puts back none of the files that the later one took over.
TEST(Files, ASaveOfAFileOnItsWayIsFollowedAsideByTheNext) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    const TFinally restore([&] { SetErrorReporter(previous); });
    THeldWritesAside held(desktop, "busy");
    const uint64_t syncs = MainThreadDiskSyncs();
    WriteFileAside(unit, "first");
    WriteFileAside(unit, "second");
    EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the second save waited for the first";
    EXPECT_EQ(ReadFile(unit), "second");
    held.Release();
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(ReadFile(unit), "second");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
    EXPECT_THAT(shown, testing::IsEmpty());

    // The pair saved first cannot get its form to the disk: the form is put back, the unit saved since is not.
    held.Hold(desktop, "busy");
    bool pairFailed = false;
    {
        const auto failing = FailSavesOf(form, TSaveStep::Sync, EIO);
        {
            TSaveTogether pair(folder.Path());
            pair.Expect(std::vector{unit, form});
            WriteFile(unit, "pair unit");
            WriteFile(form, "pair form");
            DoneAside(pair, [&](std::exception_ptr error) { pairFailed = error != nullptr; });
        }
        WriteFileAside(unit, "unit alone");
        EXPECT_EQ(MainThreadDiskSyncs(), syncs);
        held.Release();
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_TRUE(pairFailed);
    EXPECT_EQ(ReadFile(unit), "unit alone");
    EXPECT_EQ(ReadFile(form), "old form");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
    EXPECT_THAT(shown, testing::IsEmpty()) << "the pair's owner tells its failure";
}

/// A save that follows one still on its way and then cannot reach the disk puts back the bytes of the one before,
/// which stood and was told so, not the file from before both; so does the next start after a kill once the one
/// before has stood. Two groups on their way that begin with the same file each keep a journal of their own, so
/// that a kill while both are on their way puts every file of both back.
TEST(Files, ASaveThatFollowsOneOnItsWayAndFailsPutsBackTheBytesOfThatOne) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    const std::string other = folder / "Unit2.pas";
    const auto old = [&] {
        files.WriteOld();
        WriteFile(other, "old other");
    };
    old();
    {
        int undone = 0;
        THeldWritesAside first(desktop);
        const uint64_t syncs = MainThreadDiskSyncs();
        WriteFileAside(unit, "first", TSafeFileStream::TAccess::Usual, [&] { ++undone; });
        TSignal firstEnded;
        RunAside([&] { firstEnded.Set(); });
        THeldWritesAside second(desktop);
        WriteFileAside(unit, "second", TSafeFileStream::TAccess::Usual, [&] { ++undone; });
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the second save waited for the first";
        first.Release();
        firstEnded.Wait();
        const auto failing = FailSavesOf(unit, TSaveStep::Sync, EIO);
        second.Release();
        FinishWritesAside();
        const TScopedErrorReporter quiet([](const std::exception&) {});
        ProcessPostedCalls();
        EXPECT_EQ(undone, 1);
    }
    EXPECT_EQ(ReadFile(unit), "first");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);

    // Pairs: the second takes the unit over from the first, and saves another file with it. The thread that writes
    // aside is held in the child until it ends: its holds are never let go there.
    const auto savePairs = [&](const std::function<void()>& between) {
        {
            TSaveTogether pair(folder.Path());
            pair.Expect(std::vector{unit, form});
            WriteFile(unit, "new unit");
            WriteFile(form, "new form");
            DoneAside(pair, [](std::exception_ptr) {});
        }
        between();
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, other});
        WriteFile(unit, "newer unit");
        WriteFile(other, "new other");
        DoneAside(pair, [](std::exception_ptr) {});
        return ListDirectory(folder.Path(), ".*.orvo-save").size() == 2;
    };
    old();
    EXPECT_TRUE(KilledAfter([&] {
        new THeldWritesAside(desktop);
        return savePairs([] {});
    }));
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 2);
    EXPECT_EQ(ReadFile(unit) + ReadFile(form) + ReadFile(other), "old unitold formold other");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);

    // Killed once the first pair has stood, the second is put back to it.
    old();
    EXPECT_TRUE(KilledAfter([&] {
        auto* first = new THeldWritesAside(desktop);
        TSignal firstEnded;
        const bool saved = savePairs([&] {
            RunAside([&] { firstEnded.Set(); });
            new THeldWritesAside(desktop);
        });
        first->Release();
        return saved && firstEnded.Wait();
    }));
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 1);
    EXPECT_EQ(ReadFile(unit) + ReadFile(form) + ReadFile(other), "new unitnew formold other");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

/// Killed at the very point where the first of two pairs on their way has stood, its journal gone, and its bytes of
/// the unit that the second took over have not yet passed to the second as what that one puts back, the second pair
/// is put back to the first's bytes, not to the unit from before both: whether the unit's bytes were written at once
/// or made where each pair is finished. A journal of the form before groups were named still puts its files back.
TEST(Files, AKillAsAnEarlierPairStandsPutsTheLaterBackToItsBytes) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    const std::string other = folder / "Unit2.pas";
    const auto writeUnit = [&](TSaveTogether& pair, bool made, std::string_view text) {
        if (!made)
            return WriteFile(unit, text);
        pair.WriteWhenDone(std::make_unique<TSafeFileStream>(unit),
                           [text = std::string(text)](TSafeFileStream& file) { file.Write(text); });
    };
    for (const bool made : {false, true}) {
        files.WriteOld();
        WriteFile(other, "old other");
        EXPECT_TRUE(KilledAfter([&] {
            static std::shared_ptr<void> killed;
            killed = OnSaveStep(unit, TSaveStep::PassOn, [] { _exit(0); });
            auto* held = new THeldWritesAside(desktop);
            {
                TSaveTogether pair(folder.Path());
                pair.Expect(std::vector{unit, form});
                writeUnit(pair, made, "new unit");
                WriteFile(form, "new form");
                DoneAside(pair, [](std::exception_ptr) {});
            }
            TSaveTogether pair(folder.Path());
            pair.Expect(std::vector{unit, other});
            writeUnit(pair, made, "newer unit");
            WriteFile(other, "new other");
            DoneAside(pair, [](std::exception_ptr) {});
            held->Release();
            FinishWritesAside();
            return false;
        })) << made;
        EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 1) << made;
        EXPECT_EQ(ReadFile(unit) + ReadFile(form) + ReadFile(other), "new unitnew formold other") << made;
        EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u) << made;
    }

    files.WriteOld();
    WriteFile(folder / ".Unit1.pas.orvo-old", "kept unit");
    WriteFile(other, "half-saved");
    WriteFile(folder / ".Unit1.pas.orvo-save", "orvo save together\nkept Unit1.pas\nnew Unit2.pas\n");
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 1);
    EXPECT_EQ(ReadFile(unit), "kept unit");
    EXPECT_FALSE(FileExists(other));
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

/// A save that takes a file over from one still on its way and then cannot write its journal fails, and loses
/// nothing that the earlier one kept: the file ends as that one leaves it, its new bytes once they stand, and the file
/// from before both should they not reach the disk.
TEST(Files, ASaveThatTakesAFileOverAndCannotWriteItsJournalKeepsWhatTheEarlierKept) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    const std::string journal = folder / ".Unit1.pas.orvo-save";
    for (const bool earlierFails : {false, true}) {
        files.WriteOld();
        int undone = 0;
        {
            THeldWritesAside held(desktop);
            WriteFileAside(unit, "first", TSafeFileStream::TAccess::Usual, [&] { ++undone; });
            const auto failing = earlierFails ? FailSavesOf(unit, TSaveStep::Sync, EIO) : nullptr;
            {
                const auto refused = FailSavesOf(journal, TSaveStep::Rename, EACCES);
                TSaveTogether later(folder.Path());
                EXPECT_THROW(WriteFile(unit, "second"), EOSError);
                EXPECT_EQ(ReadFile(unit), "first");
            }
            held.Release();
            FinishWritesAside();
        }
        const TScopedErrorReporter quiet([](const std::exception&) {});
        ProcessPostedCalls();
        EXPECT_EQ(undone, earlierFails ? 1 : 0);
        EXPECT_EQ(ReadFile(unit), earlierFails ? "old unit" : "first") << earlierFails;
        EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u) << earlierFails;
    }
}

/// A file saved aside whose bytes cannot reach the disk is put back as it was, or removed if it was new, and its
/// caller hears of it once on the main thread, with the failure shown once; one whose new file cannot take its name
/// fails at once, the old file standing. A new file that nothing must be put back for stays.
TEST(Files, AFileSavedAsideThatCannotReachTheDiskIsPutBack) {
    const TTempDirectory folder;
    const std::string old = folder / "Old.xml", added = folder / "New.xml";
    WriteFile(old, "old");
    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    const TFinally restore([&] { SetErrorReporter(previous); });
    int undone = 0;
    {
        THeldWritesAside held(folder / "Busy.dsk", "busy");
        const auto failing = FailSavesOf(old, TSaveStep::Sync, EIO);
        const auto failingNew = FailSavesOf(added, TSaveStep::Sync, ENOSPC);
        WriteFileAside(old, "new", TSafeFileStream::TAccess::Usual, [&] { ++undone; });
        WriteFileAside(added, "new", TSafeFileStream::TAccess::Usual, [&] { ++undone; });
        EXPECT_EQ(ReadFile(old), "new") << "the file holds its new bytes at once";
        held.Release();
        FinishWritesAside();
        DeleteFile(folder / "Busy.dsk");
    }
    ProcessPostedCalls();
    EXPECT_EQ(undone, 2);
    EXPECT_EQ(ReadFile(old), "old");
    EXPECT_FALSE(FileExists(added));
    ASSERT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
    EXPECT_THAT(shown[0], testing::AllOf(testing::HasSubstr("Old.xml"), testing::HasSubstr(std::strerror(EIO))));
    EXPECT_THAT(shown[1], testing::HasSubstr(std::strerror(ENOSPC)));
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);

    // A new file that nothing is put back for stays as it was written, its failure shown.
    {
        const auto failing = FailSavesOf(folder / "Put.pas", TSaveStep::Sync, EIO);
        WriteNewFileAside(folder / "Put.pas", "put back");
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_EQ(ReadFile(folder / "Put.pas"), "put back");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_THAT(shown[2], testing::HasSubstr("Put.pas"));

    const auto failing = FailSavesOf(old, TSaveStep::Rename, EACCES);
    EXPECT_THROW(WriteFileAside(old, "refused", TSafeFileStream::TAccess::Usual, [&] { ++undone; }), EOSError);
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(undone, 2);
    EXPECT_EQ(ReadFile(old), "old");
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

}  // namespace
