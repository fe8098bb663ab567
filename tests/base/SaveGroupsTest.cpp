#include "base/Files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "PrivateTemporaries.h"
#include "SavingFixtures.h"
#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tests/support/Undo.h"

namespace {

/// A group whose journal cannot be deleted once its files stand empties it, so that the next open does not put the
/// old files back over the ones it saved.
TEST(Files, AJournalThatCannotGoNeverPutsTheOldFilesBackOverTheSavedOnes) {
    const TTempDirectory folder;
    const std::string unit = folder / "Unit1.pas", form = folder / "Unit1.sfm";
    WriteFile(unit, "old unit");
    WriteFile(form, "old form");
    // A folder that only takes new names: nothing in it can be deleted.
    const auto appendOnly = [&](bool on) {
        const int handle = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        const bool set =
            handle >= 0 && ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0 &&
            (flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL, ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0);
        if (handle >= 0)
            close(handle);
        return set;
    };
    bool refused = false;
    try {
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        WriteFile(unit, "new unit");
        WriteFile(form, "new form");
        if (!appendOnly(true))
            GTEST_SKIP() << "no folder here can be made to refuse deletions";
        pair.Done();
    } catch (const EOSError& error) {
        refused = std::string(error.what()).find("Cannot finish saving") != std::string::npos;
    }
    ASSERT_TRUE(appendOnly(false));
    EXPECT_TRUE(refused);
    FinishInterruptedSaves(folder.Path());
    EXPECT_EQ(ReadFile(unit), "new unit");
    EXPECT_EQ(ReadFile(form), "new form");
}

/// Saves go on in a child until it is killed at a random moment: the file is always whole, old or new, and what the
/// killed saves left goes with the next save and the next start.
TEST(Files, KilledSavesLoseNothingAndLeaveNothingBehind) {
    constexpr int Kills = 1000;
    constexpr size_t Size = 256 << 10;
    const TPrivateTemporaries privateTemporaries;
    const TTempDirectory& folder = privateTemporaries.Outer;
    const std::string& temporaries = privateTemporaries.Path;
    const std::string target = folder / "Unit1.pas";
    auto generation = [&](int number) { return std::string(Size, static_cast<char>('a' + number % 26)); };
    WriteFile(target, generation(0));

    std::minstd_rand random(2150);
    for (int round = 0; round < Kills; ++round) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            try {
                const TTempDirectory own;
                for (int number = 1;; ++number)
                    WriteFile(target, generation(number));
            } catch (...) {
            }
            _exit(1);
        }
        usleep(random() % 1500);
        kill(saver, SIGKILL);
        int status = 0;
        waitpid(saver, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        const std::string bytes = ReadFile(target);
        ASSERT_EQ(bytes.size(), Size) << "round " << round;
        ASSERT_EQ(bytes.find_first_not_of(bytes.front()), std::string::npos) << "round " << round;
    }
    WriteFile(target, "last");
    EXPECT_EQ(ListDirectory(folder.Path()).size(), 2u);  // the target and the folder of temporary folders
    {
        const TTempDirectory alive;
        RemoveStaleTempDirectories();
        EXPECT_TRUE(DirectoryExists(alive.Path())) << "a running IDE keeps its own";
    }
    EXPECT_TRUE(ListDirectory(temporaries).empty());
}

/// A unit and its form are saved together in a child until it is killed at a random moment: at the next open both
/// are old or both are new, and neither a kept copy, a journal nor a temporary file is left. The moment is drawn
/// from the time that a pair takes here and now, which a loaded machine or a sanitizer stretches many times over;
/// every other round lets one pair end first. Every other round names the pair before it writes, as the IDE does.
TEST(Files, KilledSavesOfAPairLeaveBothOldOrBothNew) {
    constexpr int Kills = 400;
    const TTempDirectory folder;
    const std::string unit = folder / "Unit1.pas", form = folder / "Unit1.sfm";
    auto generation = [](int number, char kind) { return std::string(8 << 10, kind) + std::to_string(number); };
    auto numberOf = [](const std::string& bytes) { return std::stoi(bytes.substr(8 << 10)); };
    WriteFile(unit, generation(0, 'u'));

    std::minstd_rand random(2151);
    int undone = 0, whole = 0;
    std::chrono::microseconds pairTime{0};
    for (int round = 0; round < Kills; ++round) {
        const int before = numberOf(ReadFile(unit));
        // The moment of the kill counts from the child's start, however slowly a process starts here; the child
        // also tells of each pair that it finished.
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            std::ignore = write(started[1], "s", 1);
            try {
                for (int number = before + 1;; ++number) {
                    TSaveTogether pair(folder.Path());
                    if (round % 4 < 2)
                        pair.Expect(std::vector{unit, form});
                    WriteFile(unit, generation(number, 'u'));
                    WriteFile(form, generation(number, 'f'));
                    pair.Done();
                    std::ignore = write(started[1], "p", 1);
                }
            } catch (...) {
            }
            _exit(1);
        }
        char note = 0;
        ASSERT_EQ(TEMP_FAILURE_RETRY(read(started[0], &note, 1)), 1);
        if (round % 2 == 0 || pairTime.count() == 0) {
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(TEMP_FAILURE_RETRY(read(started[0], &note, 1)), 1);
            ASSERT_EQ(note, 'p') << "round " << round;
            pairTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        }
        usleep(static_cast<useconds_t>(random() % (pairTime.count() + 1)));
        close(started[0]);
        close(started[1]);
        kill(saver, SIGKILL);
        int status = 0;
        waitpid(saver, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        undone += FinishInterruptedSaves(folder.Path());
        whole += numberOf(ReadFile(unit)) > before;
        const int unitNumber = numberOf(ReadFile(unit));
        if (!FileExists(form)) {
            ASSERT_EQ(unitNumber, 0) << "round " << round << ": a new unit without its first form";
            continue;
        }
        ASSERT_EQ(unitNumber, numberOf(ReadFile(form))) << "round " << round;
        ASSERT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u)
            << "round " << round << " left " << ListDirectory(folder.Path(), ".*")[0].Name;
    }
    EXPECT_GT(undone, 0) << "no kill fell between the two files";
    EXPECT_GT(whole, 0) << "no pair was saved whole";

    const std::string saved = ReadFile(unit);
    for (const bool expected : {false, true}) {  // A failure between the two files undoes the first.
        {
            TSaveTogether pair(folder.Path());
            if (expected)
                pair.Expect(std::vector{unit, form});
            WriteFile(unit, "half");
        }
        EXPECT_EQ(ReadFile(unit), saved);
        EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
        EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
    }
    {  // A pair that is being saved is not another's to undo.
        TSaveTogether pair(folder.Path());
        WriteFile(unit, "both");
        EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
        WriteFile(form, "both");
        pair.Done();
    }
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "bothboth");
    EXPECT_EQ(ListDirectory(folder.Path()).size(), 2u);
}

/// A group told of one file needs no journal, which would make the save wait for the disk twice; a file that it was
/// not told of joins it with a journal, and a group that is not done puts back what it replaced either way.
TEST(Files, AGroupOfOneFileWritesNoJournalYetIsUndoneWhole) {
    const TTempDirectory folder;
    const std::string project = folder / "P.sproj", source = folder / "P.spr";
    const auto journals = [&] { return ListDirectory(folder.Path(), ".*.orvo-save").size(); };
    WriteFile(project, "old");
    WriteFile(source, "old source");
    for (const bool done : {false, true}) {
        TSaveTogether group(folder.Path());
        group.Expect(std::vector{project});
        WriteFile(project, done ? "new" : "half");
        EXPECT_EQ(journals(), 0u);
        EXPECT_EQ(ReadFile(project), done ? "new" : "half");
        if (done)
            group.Done();
    }
    EXPECT_EQ(ReadFile(project), "new");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);

    {
        TSaveTogether group(folder.Path());
        group.Expect(std::vector{project});
        WriteFile(project, "newer");
        WriteFile(source, "half source");
        EXPECT_EQ(journals(), 1u);
    }
    EXPECT_EQ(ReadFile(project) + ReadFile(source), "newold source");
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);

    {  // Nothing written: nothing is left of the plan, and nothing waits for the disk.
        const uint64_t syncs = MainThreadDiskSyncs();
        TSaveTogether group(folder.Path());
        group.Expect(std::vector{project, source});
        group.Done();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs);
    }
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
    EXPECT_EQ(ReadFile(project), "new");
}

/// A group finished aside is told done only once its journal is gone, after the writes handed over before it; a
/// save of its files meanwhile takes them over and follows it there, so that the later save is never undone by the
/// earlier.
TEST(Files, AGroupFinishedAsideStandsOnlyOnceItsFilesAreOnTheDisk) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    const auto journals = [&] { return ListDirectory(folder.Path(), ".*.orvo-save").size(); };
    THeldWritesAside held(desktop, "desktop");

    std::vector<std::string> told;
    const auto tell = [&](std::string_view name) {
        return [&told, name = std::string(name)](std::exception_ptr error) { told.push_back(error ? "failed" : name); };
    };
    {
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        WriteFile(unit, "new unit");
        WriteFile(form, "new form");
        ASSERT_TRUE(pair.WaitsForTheDisk());
        DoneAside(pair, tell("first"));
    }
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "new unitnew form");
    EXPECT_EQ(journals(), 1u);
    // Another IDE that opens the folder now leaves the group alone.
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    ProcessPostedCalls();
    EXPECT_THAT(told, testing::IsEmpty());

    // A child made by a fork saves the file as its own: the group under way is its parent's.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        WriteFile(unit, "child");
        _exit(ListDirectory(folder.Path(), ".*.orvo-save").size() == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(journals(), 1u);

    {
        const uint64_t syncs = MainThreadDiskSyncs();
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        WriteFile(unit, "newer unit");
        WriteFile(form, "newer form");
        DoneAside(pair, tell("second"));
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the earlier group was finished here";
    }
    held.Release();
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_THAT(told, testing::ElementsAre("first", "second"));
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "newer unitnewer form");
    EXPECT_EQ(ReadFile(desktop), "desktop");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);

    // A group of one file writes no journal: its file replaces the old one at once, whole, and reaches the disk
    // aside, where the old one, kept meanwhile, goes.
    held.Hold(desktop, "busy");
    {
        TSaveTogether group(folder.Path());
        group.Expect(std::vector{unit});
        WriteFile(unit, "alone");
        EXPECT_TRUE(group.WaitsForTheDisk());
        DoneAside(group, tell("alone"));
    }
    EXPECT_EQ(ReadFile(unit), "alone");
    EXPECT_EQ(journals(), 0u);
    EXPECT_THAT(ListDirectory(folder.Path(), ".*.orvo-old"), testing::SizeIs(1));
    // Killed now, the IDE leaves the new file, and the next start the kept one no more.
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_EQ(ReadFile(unit), "alone");
    held.Release();
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(told.back(), "alone");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

/// A file of a group whose bytes are made where the group is finished replaces its old one only there: aside, on the
/// thread that writes aside, or here when the group is done here. What fails as its bytes are made puts every file
/// of the group back, and is told where the group was handed over.
TEST(Files, AFileOfAGroupMadeWhenItIsFinishedReplacesItsOldOneThereOrUndoesTheGroup) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    for (const bool fails : {false, true}) {
        files.WriteOld();
        THeldWritesAside held(desktop, "desktop");
        std::thread::id madeOn;
        bool ended = false, done = false;
        std::exception_ptr failure;
        {
            TSaveTogether pair(folder.Path());
            pair.Expect(std::vector{unit, form});
            WriteFile(form, "new form");
            pair.WriteWhenDone(
                std::make_unique<TSafeFileStream>(unit),
                [&](TSafeFileStream& made) {
                    madeOn = std::this_thread::get_id();
                    if (fails)
                        throw Exception("The text cannot be converted");
                    made.Write("new unit");
                },
                [&] { ended = true; });
            EXPECT_TRUE(pair.WaitsForTheDisk());
            DoneAside(pair, [&](std::exception_ptr error) {
                done = true;
                failure = error;
            });
        }
        EXPECT_EQ(ReadFile(unit), "old unit");
        EXPECT_TRUE(AwaitsItsBytes(unit));
        EXPECT_FALSE(AwaitsItsBytes(form));
        held.Release();
        FinishWritesAside();
        ProcessPostedCalls();
        EXPECT_FALSE(AwaitsItsBytes(unit));
        EXPECT_TRUE(ended);
        EXPECT_TRUE(done);
        EXPECT_NE(madeOn, std::this_thread::get_id());
        EXPECT_EQ(failure != nullptr, fails);
        EXPECT_EQ(ReadFile(unit) + ReadFile(form), fails ? "old unitold form" : "new unitnew form");
        EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
    }

    // A new file that fails as it is made has replaced nothing: the others go back all the same.
    {
        const std::string fresh = folder / "Fresh.pas";
        std::exception_ptr failure;
        {
            TSaveTogether pair(folder.Path());
            pair.Expect(std::vector{fresh, form});
            WriteFile(form, "new form");
            pair.WriteWhenDone(std::make_unique<TSafeFileStream>(fresh),
                               [](TSafeFileStream&) { throw Exception("The text cannot be converted"); });
            DoneAside(pair, [&](std::exception_ptr error) { failure = error; });
        }
        FinishWritesAside();
        ProcessPostedCalls();
        EXPECT_TRUE(failure);
        EXPECT_FALSE(FileExists(fresh));
        EXPECT_EQ(ReadFile(form), "old form");
        EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
    }

    for (const bool fails : {false, true}) {
        WriteFile(unit, "old unit");
        std::optional<TSaveTogether> group(std::in_place, folder.Path());
        group->Expect(std::vector{unit});
        group->WriteWhenDone(std::make_unique<TSafeFileStream>(unit), [&](TSafeFileStream& made) {
            if (fails)
                throw Exception("The text cannot be converted");
            made.Write("made here");
        });
        EXPECT_EQ(ReadFile(unit), "old unit");
        if (fails)
            EXPECT_THROW(group->Done(), Exception);
        else
            group->Done();
        group.reset();
        EXPECT_EQ(ReadFile(unit), fails ? "old unit" : "made here");
        EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
    }
}

/// A group whose files are all new, as those of a project just upgraded from its source, keeps no old file to hold:
/// its journal tells that it is under way, and opening another file of the folder meanwhile does not take the new
/// files away, nor fails the save.
TEST(Files, AGroupOfNewFilesOnItsWayIsNotUndoneByOpeningTheFolder) {
    const TTempDirectory folder;
    const std::string project = folder / "App.sproj", local = folder / "App.sproj.local";
    THeldWritesAside held(folder / "App.dsk", "desktop");
    std::exception_ptr failure;
    bool told = false;
    {
        TSaveTogether group(folder.Path());
        group.Expect(std::vector{project, local});
        WriteFile(project, "upgraded");
        WriteFile(local, "local");
        DoneAside(group, [&](std::exception_ptr error) {
            told = true;
            failure = error;
        });
    }
    ASSERT_THAT(ListDirectory(folder.Path(), ".*.orvo-save"), testing::SizeIs(1));
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_EQ(ReadFile(project) + ReadFile(local), "upgradedlocal");

    held.Release();
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_TRUE(told);
    EXPECT_FALSE(failure);
    EXPECT_EQ(ReadFile(project) + ReadFile(local), "upgradedlocal");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

/// A recovery that sweeps the folder while a group keeps its old files finds each held from the moment it has its
/// second name, and leaves it: a kill of the group after its first file was replaced still puts both back.
TEST(Files, AKeptFileIsHeldFromTheMomentItHasItsName) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    EXPECT_TRUE(KilledAfter([&] {
        static std::shared_ptr<void> meanwhile;
        meanwhile = OnSaveStep(unit, TSaveStep::Keep, [&] { FinishInterruptedSaves(folder.Path()); });
        auto* pair = new TSaveTogether(folder.Path());
        pair->Expect(std::vector{unit, form});
        WriteFile(unit, "new unit");
        return true;
    }));
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 1);
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "old unitold form");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

/// A file whose bytes are made where its group is finished, saved again so while that save is on its way, follows
/// it there: the main thread waits for neither, the file ends with the later bytes, and should those not reach the
/// disk, it is put back to the earlier ones.
TEST(Files, AFileMadeWhereItsGroupEndsSavedAgainOnItsWayFollowsItThere) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    std::vector<std::string> told;
    const auto save = [&](std::string_view text) {
        TSaveTogether group(folder.Path());
        group.Expect(std::vector{unit});
        group.WriteWhenDone(std::make_unique<TSafeFileStream>(unit),
                            [text = std::string(text)](TSafeFileStream& made) { made.Write(text); });
        DoneAside(group, [&told, text = std::string(text)](std::exception_ptr error) {
            told.push_back(error ? "failed" : text);
        });
    };
    {
        THeldWritesAside held(desktop);
        const uint64_t syncs = MainThreadDiskSyncs();
        save("first");
        save("second");
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the second save waited for the first";
        EXPECT_EQ(ReadFile(unit), "old unit");
    }
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_THAT(told, testing::ElementsAre("first", "second"));
    EXPECT_EQ(ReadFile(unit), "second");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);

    told.clear();
    {
        THeldWritesAside first(desktop);
        save("third");
        TSignal firstEnded;
        RunAside([&] { firstEnded.Set(); });
        THeldWritesAside second(desktop);
        save("lost");
        first.Release();
        firstEnded.Wait();
        const auto failing = FailSavesOf(unit, TSaveStep::Sync, EIO);
        second.Release();
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_THAT(told, testing::ElementsAre("third", "failed"));
    EXPECT_EQ(ReadFile(unit), "third");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

}  // namespace
