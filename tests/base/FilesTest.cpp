#include "base/Files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <random>
#include <thread>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tests/support/Undo.h"

namespace {

TEST(Paths, ResolveAndRelate) {
    EXPECT_EQ(ExpandFileName("..\\lib\\.\\A.pas", "/p//src"), "/p/lib/A.pas");
    EXPECT_EQ(NormalizePath("/../a/"), "/a/");
    EXPECT_EQ(NormalizePath("a/../../b"), "../b");
    EXPECT_EQ(StoredPath(ExtractRelativePath("/p/src/", "/p/src2/A.pas")), "..\\src2\\A.pas");
    EXPECT_EQ(ChangeFileExt("/a.b/c", ".d"), "/a.b/c.d");
    EXPECT_EQ(ExtractFileDir("/a"), "/");
    EXPECT_FALSE(IsInDirectory("/src2/a", "/src"));
    EXPECT_FALSE(SameFileName("/a.pas", "/A.pas"));
}

TEST(Files, SavingFollowsLinksKeepsModeAndIsAllOrNothing) {
    const TTempDirectory folder;
    WriteFile(folder / "real", "old");
    chmod((folder / "real").c_str(), 0750);
    ASSERT_EQ(symlink("real", (folder / "link").c_str()), 0);

    TSafeFileStream(folder / "link").Write("abandoned");
    EXPECT_EQ(ReadFile(folder / "real"), "old");
    EXPECT_EQ(ListDirectory(folder.Path()).size(), 2u);

    WriteFile(folder / "link", "new");
    EXPECT_EQ(ReadFile(folder / "real"), "new");
    EXPECT_EQ(access((folder / "real").c_str(), X_OK), 0);

    FileSetReadOnly(folder / "real", true);
    EXPECT_THROW(WriteFile(folder / "link", "refused"), EOSError);
}

TEST(Files, ATargetsInfoIsWhatTheLinkLeadsTo) {
    const TTempDirectory folder;
    WriteFile(folder / "real", "four");
    FileSetAge(folder / "real", 1'000'000'000'123);
    ASSERT_EQ(symlink("real", (folder / "link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (folder / "dangling").c_str()), 0);

    const auto linked = GetFileInfo(folder / "link"), target = GetTargetInfo(folder / "link");
    ASSERT_TRUE(linked && target);
    EXPECT_EQ(target->Name, "link");
    EXPECT_EQ(target->Modified, linked->Modified);
    EXPECT_EQ(target->Size, 4);
    EXPECT_TRUE(target->IsRegular);
    EXPECT_FALSE(target->IsLink);
    EXPECT_TRUE(GetTargetInfo(folder.Path())->IsDirectory);
    EXPECT_FALSE(GetTargetInfo(folder / "dangling"));
    EXPECT_FALSE(GetTargetInfo(folder / "missing"));
}

TEST(Files, HoldsOnlyTheSameBytesAndForOwnerOnlyNoOthersAccess) {
    const TTempDirectory folder;
    WriteFile(folder / "a", "bytes");
    chmod((folder / "a").c_str(), 0600);
    EXPECT_TRUE(FileHolds(folder / "a", "bytes"));
    EXPECT_TRUE(FileHolds(folder / "a", "bytes", TFileAccess::OwnerOnly));
    EXPECT_FALSE(FileHolds(folder / "a", "bytez"));
    EXPECT_FALSE(FileHolds(folder / "a", "byte"));
    EXPECT_FALSE(FileHolds(folder / "a", ""));
    EXPECT_FALSE(FileHolds(folder / "missing", ""));
    ForceDirectories(folder / "dir");
    EXPECT_FALSE(FileHolds(folder / "dir", ""));
    chmod((folder / "a").c_str(), 0640);
    EXPECT_TRUE(FileHolds(folder / "a", "bytes"));
    EXPECT_FALSE(FileHolds(folder / "a", "bytes", TFileAccess::OwnerOnly));
    WriteFile(folder / "empty", "");
    EXPECT_TRUE(FileHolds(folder / "empty", ""));
}

TEST(Files, SaveErrorsSayWhatFailedOnWhatAndWhy) {
    const TTempDirectory folder;
    ForceDirectories(folder / "locked");
    const std::string unit = folder / "locked/Unit1.pas";
    WriteFile(unit, "old");
    FileSetReadOnly(folder / "locked", true);
    ForceDirectories(folder / "dir");
    const struct {
        std::string path, reason;
    } cases[] = {
        {folder / "locked/a.pas", "the folder \"" + folder / "locked\" is read-only"},
        {folder / "missing/a.pas", "the folder \"" + folder / "missing\" does not exist"},
        {folder / "dir", "it is a folder"},
    };
    for (const auto& [path, reason] : cases)
        EXPECT_THAT([&] { WriteFile(path, "x"); },
                    testing::ThrowsMessage<EOSError>(testing::HasSubstr("Cannot save \"" + path + "\": " + reason)));
    EXPECT_THAT([&] { TFileStream(folder / "missing/b.o", TFileStream::TMode::Create); },
                testing::ThrowsMessage<EOSError>(testing::HasSubstr(cases[1].reason)));
    // A unit saved with its form names the unit, not the copy of the old file that the pair would keep beside it.
    EXPECT_THAT(
        [&] {
            TSaveTogether pair(folder / "locked");
            pair.Expect(std::vector{unit, folder / "locked/Unit1.sfm"});
            WriteFile(unit, "new");
            pair.Done();
        },
        testing::ThrowsMessage<EOSError>(testing::HasSubstr("Cannot save \"" + unit + "\": " + cases[0].reason)));
    EXPECT_EQ(ReadFile(unit), "old");
    EXPECT_EQ(ListDirectory(folder / "locked", ".*").size(), 0u);
    FileSetReadOnly(folder / "locked", false);
}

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
    const TTempDirectory folder;
    const std::string target = folder / "Unit1.pas", temporaries = folder / "tmp";
    ForceDirectories(temporaries);
    const std::string oldTemporaries = GetEnvironmentVariable("TMPDIR");
    SetEnvironmentVariable("TMPDIR", temporaries);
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
    if (oldTemporaries.empty())
        DeleteEnvironmentVariable("TMPDIR");
    else
        SetEnvironmentVariable("TMPDIR", oldTemporaries);
}

/// A large temporary folder dropped in the background is out of the way at once and gone soon after; one that its
/// process ended before the worker could finish is deleted by a later start.
TEST(Files, ATemporaryFolderDeletedInTheBackgroundLeavesNothingBehind) {
    const TTempDirectory folder;
    const std::string temporaries = folder / "tmp";
    ForceDirectories(temporaries);
    const std::string oldTemporaries = GetEnvironmentVariable("TMPDIR");
    SetEnvironmentVariable("TMPDIR", temporaries);
    auto fill = [](const TTempDirectory& staged) {
        for (int folder = 0; folder < 20; ++folder)
            ForceDirectories(staged / Format("units/%d", folder));
        for (int number = 0; number < 400; ++number)
            WriteFile(staged / Format("units/%d/Unit%d.pas", number / 20, number), "unit");
    };
    auto emptyWithin = [&](std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!ListDirectory(temporaries).empty() && std::chrono::steady_clock::now() < end)
            usleep(10'000);
        return ListDirectory(temporaries).empty();
    };
    {
        TTempDirectory staged;
        fill(staged);
        const std::string path = staged.Path();
        staged.DeleteInBackground();
        EXPECT_FALSE(DirectoryExists(path)) << "a new folder may take the name at once";
        EXPECT_TRUE(staged.Path().empty());
    }
    EXPECT_TRUE(emptyWithin(std::chrono::seconds(30)));

    std::fflush(nullptr);
    const pid_t ending = fork();
    ASSERT_GE(ending, 0);
    if (ending == 0) {
        TTempDirectory staged;
        fill(staged);
        staged.DeleteInBackground();
        _exit(0);
    }
    int status = 0;
    waitpid(ending, &status, 0);
    RemoveStaleTempDirectories();
    EXPECT_TRUE(ListDirectory(temporaries).empty());
    if (oldTemporaries.empty())
        DeleteEnvironmentVariable("TMPDIR");
    else
        SetEnvironmentVariable("TMPDIR", oldTemporaries);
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

/// Another IDE: a child process that runs the steps, telling of each stop they make and waiting there until it may go
/// on. It ends with 0, with 1 where the steps throw, with 2 where this side has gone, and by an alarm after the
/// limit; it is killed with the object, unless it ended before.
class TOtherIDE {
public:
    using TSteps = std::function<void(const std::function<void()>& stop)>;
    explicit TOtherIDE(const TSteps& steps, unsigned limitSeconds = 10) {
        int told[2], go[2];
        if (pipe(told) != 0 || pipe(go) != 0)
            throw std::runtime_error("no pipe");
        FPid = fork();
        if (FPid == 0) {
            alarm(limitSeconds);
            try {
                steps([&] {
                    char note = 0;
                    if (write(told[1], "s", 1) != 1 || TEMP_FAILURE_RETRY(read(go[0], &note, 1)) != 1)
                        _exit(2);
                });
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        close(told[1]);
        close(go[0]);
        FTold = told[0];
        FGo = go[1];
    }
    TOtherIDE(TOtherIDE&& other) noexcept
        : FPid(std::exchange(other.FPid, 0)), FTold(other.FTold), FGo(other.FGo), FStatus(other.FStatus) {}
    TOtherIDE& operator=(TOtherIDE&&) = delete;
    ~TOtherIDE() { Kill(); }

    pid_t Pid() const { return FPid; }
    /// Whether it has come to its next stop.
    bool Reached() const {
        char note = 0;
        return TEMP_FAILURE_RETRY(read(FTold, &note, 1)) == 1;
    }
    bool GoOn() const { return write(FGo, "g", 1) == 1; }
    /// Lets it go on from stop to stop until it stands at the stop of that number, the first being 0.
    bool To(int stop) {
        for (; FAt < stop; ++FAt)
            if ((FAt >= 0 && !GoOn()) || !Reached())
                return false;
        return true;
    }
    /// Waits for its end: its exit code, or -1 where a signal ended it.
    int Ended() const {
        if (FPid > 0 && !FStatus) {
            int status = 0;
            waitpid(FPid, &status, 0);
            close(FTold);
            close(FGo);
            FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return FStatus.value_or(-1);
    }
    void Kill() const {
        if (FPid > 0 && !FStatus)
            kill(FPid, SIGKILL);
        Ended();
    }

private:
    pid_t FPid = 0;
    int FTold = -1, FGo = -1, FAt = -1;
    mutable std::optional<int> FStatus;
};

/// A unit and its form with their old texts, in a folder of their own, where the desktop file is written too.
struct TUnitWithForm {
    TUnitWithForm() { WriteOld(); }
    void WriteOld() const {
        WriteFile(Unit, "old unit");
        WriteFile(Form, "old form");
    }
    const TTempDirectory Folder;
    const std::string Unit = Folder / "Unit1.pas", Form = Folder / "Unit1.sfm", Desktop = Folder / "Unit1.dsk";
};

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

/// Runs `step` in a child made by a fork, which then ends as if killed, whatever it left on its way; answers whether
/// the child got through it.
bool KilledAfter(const std::function<bool()>& step) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        _exit(step() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

/// Two IDEs that begin saving groups with the same first file at the same moment, while a third settles the folder,
/// each keep a journal of their own, whole from the moment it has its name: the recovery never finds one that names
/// nothing yet and removes it for the other to take. Killed, both are put back.
TEST(Files, TwoSavesBegunAtOnceWhileAnotherIDESettlesTheFolderEachKeepTheirJournal) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    const std::string other = folder / "Unit2.pas";
    EXPECT_TRUE(KilledAfter([&] {
        static bool reached = false;
        static std::shared_ptr<void> meanwhile;
        // Just as the first names its journal, the other IDE sweeps and the second saver names its own.
        meanwhile = OnSaveStep(folder / ".Unit1.pas.orvo-save", TSaveStep::Rename, [&] {
            if (std::exchange(reached, true))
                return;
            FinishInterruptedSaves(folder.Path());
            // Each ends as if killed, its group left on its way. The second replaces nothing while the first holds
            // the folder, but a group begun without a plan names its files as it keeps them.
            KilledAfter([&] {
                new TSaveTogether(folder.Path());
                new TSafeFileStream(unit);
                new TSafeFileStream(other);
                return true;
            });
        });
        auto* first = new TSaveTogether(folder.Path());
        first->Expect(std::vector{unit, form});
        WriteFile(unit, "first unit");
        WriteFile(form, "first form");
        return reached;
    }));
    const auto journals = ListDirectory(folder.Path(), ".*.orvo-save");
    ASSERT_EQ(journals.size(), 2u);
    std::string named;
    for (const TFileInfo& journal : journals)
        named += ReadFile(folder / journal.Name);
    EXPECT_THAT(named, testing::AllOf(testing::HasSubstr("Unit1.sfm"), testing::HasSubstr("Unit2.pas")));
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 2);
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "old unitold form");
    EXPECT_FALSE(FileExists(other));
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

/// Two IDEs that save the same files at once each keep the old ones under names of their own: a kill of the first
/// once the second has kept its copies puts the first's files back as they were before it, while the second, still on
/// its way, keeps what it found and then stands with its own bytes.
TEST(Files, TwoProcessesSavingTheSameFilesNeverTakeEachOthersKeptCopies) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    const TOtherIDE first([&](const auto& step) {
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        WriteFile(unit, "first unit");
        step();
    });
    ASSERT_TRUE(first.Reached());
    const TOtherIDE second([&](const auto& step) {
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        step();
        WriteFile(unit, "second unit");
        WriteFile(form, "second form");
        pair.Done();
    });
    ASSERT_TRUE(second.Reached());
    first.Kill();
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 1);
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "old unitold form");
    EXPECT_THAT(ListDirectory(folder.Path(), ".*.orvo-old"), testing::SizeIs(2)) << "the second's copies are there";
    ASSERT_TRUE(second.GoOn());
    EXPECT_EQ(second.Ended(), 0);
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_EQ(ReadFile(unit) + ReadFile(form), "second unitsecond form");
    EXPECT_EQ(ListDirectory(folder.Path(), ".*").size(), 0u);
}

/// Two IDEs save the same unit and form, the second beginning while the first stands at each point that a kill can
/// fall, the second stopped at each such point in turn, the first then left there, killed or let end; then both are
/// killed. Whichever order the recovery settles their journals in, the pair is one group's whole: the old pair, the
/// first's or the second's, never the unit of one beside the form of another. While one replaces its files the other
/// waits to replace its own: so the second goes on past keeping its files only once the first has ended, or was
/// killed, or has not begun to replace its own.
TEST(Files, TwoIDEsKilledWhileSavingTheSamePairLeaveOneGroupsWholePair) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    // A saver in a child of its own, stopped after each point: its files kept, its unit written, its form written,
    // its group done.
    const auto saving = [&](std::string name) {
        return [&, name](const std::function<void()>& stop) {
            TSaveTogether pair(folder.Path());
            pair.Expect(std::vector{unit, form});
            stop();
            WriteFile(unit, Concat({name, " unit"}));
            stop();
            WriteFile(form, Concat({name, " form"}));
            stop();
            pair.Done();
            stop();
        };
    };
    const char* const points[] = {"kept", "unit written", "form written", "done"};
    for (int first = 0; first < 3; ++first)
        for (int second = 0; second < 4; ++second)
            for (const bool firstEnds : {false, true})
                for (const bool reversed : {false, true}) {
                    // Then neither was killed on its way: two saves that both end are not a kill of both.
                    if (firstEnds && second == 3)
                        continue;
                    const std::string round =
                        Concat({"first ", points[first], ", second ", points[second],
                                firstEnds                 ? ", first ended"
                                : first > 0 && second > 0 ? ", first killed before the second went on"
                                                          : "",
                                reversed ? ", reversed" : ""});
                    files.WriteOld();
                    TOtherIDE one(saving("first"));
                    ASSERT_TRUE(one.To(first)) << round;
                    TOtherIDE two(saving("second"));
                    ASSERT_TRUE(two.To(0)) << round;
                    if (firstEnds)
                        ASSERT_TRUE(one.To(3)) << round;
                    else if (first > 0 && second > 0)
                        one.Kill();
                    ASSERT_TRUE(two.To(second)) << round;
                    one.Kill();
                    two.Kill();
                    // The recovery settles journals in the order it lists them: their names are swapped for the other.
                    const auto journals = ListDirectory(folder.Path(), ".*.orvo-save");
                    if (reversed && journals.size() == 2) {
                        const std::string a = folder / journals[0].Name, b = folder / journals[1].Name;
                        ASSERT_EQ(rename(a.c_str(), (a + "~").c_str()), 0);
                        ASSERT_EQ(rename(b.c_str(), a.c_str()), 0);
                        ASSERT_EQ(rename((a + "~").c_str(), b.c_str()), 0);
                    }
                    FinishInterruptedSaves(folder.Path());
                    const std::string pair = ReadFile(unit) + " / " + ReadFile(form);
                    EXPECT_THAT(pair, testing::AnyOf("old unit / old form", "first unit / first form",
                                                     "second unit / second form"))
                        << round;
                    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty()) << round;
                }
}

/// Two IDEs save the same unit and form at about the same time, with no kill at all: the first, in a child of its
/// own, is held just before it replaces its unit or its form, and the second saves both meanwhile. The second waits
/// to replace its files until the first has replaced both of its own, so that the pair is the second's whole, never
/// one IDE's unit beside the other's form. A first IDE killed while it holds the folder lets the second go on at
/// once; one that holds it for too long makes the second's save fail, saying so, and leaves every file as it was. The
/// second saves as the IDE does, finishing aside: its main thread never waits for the first, and serves its calls
/// while the first holds the folder.
TEST(Files, TwoIDEsSavingTheSamePairAtOnceLeaveOneIDEsWholePair) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    // The first IDE saves the pair, and is held just before it replaces `held` until it may go on.
    const auto first = [&](const std::string& held) {
        TOtherIDE child(
            [&](const std::function<void()>& stop) {
                const auto holding = OnSaveStep(held, TSaveStep::Rename, stop);
                TSaveTogether pair(folder.Path());
                pair.Expect(std::vector{unit, form});
                WriteFile(unit, "first unit");
                WriteFile(form, "first form");
                pair.Done();
            },
            20);
        if (!child.Reached())
            throw std::runtime_error("the first IDE did not reach its save");
        return child;
    };
    // The second IDE is this process: each look at the folder that the first holds is counted, and the first is let
    // go on at the first of them. Its save is handed to the thread that writes aside, and told on the main thread.
    std::atomic<int> waits = 0;
    std::optional<std::exception_ptr> told;
    const auto save = [&] {
        told.reset();
        TSaveTogether pair(folder.Path());
        pair.Expect(std::vector{unit, form});
        WriteFile(unit, "second unit");
        WriteFile(form, "second form");
        DoneAside(pair, [&](std::exception_ptr error) { told = error; });
    };
    const auto outcome = [&] {
        FinishWritesAside();
        ProcessPostedCalls();
        ASSERT_TRUE(told.has_value());
        if (*told)
            std::rethrow_exception(*told);
    };
    const auto second = [&](const TOtherIDE* letGo) {
        const auto counting = OnSaveStep(unit, TSaveStep::Wait, [&] {
            if (waits++ == 0 && letGo)
                EXPECT_TRUE(letGo->GoOn());
        });
        save();
        outcome();
    };
    const auto pair = [&] { return ReadFile(unit) + " / " + ReadFile(form); };

    for (const std::string& held : {unit, form}) {
        files.WriteOld();
        waits = 0;
        const TOtherIDE one = first(held);
        second(&one);
        if (waits == 0)
            EXPECT_TRUE(one.GoOn());
        EXPECT_EQ(one.Ended(), 0) << held;
        EXPECT_EQ(pair(), "second unit / second form") << "the first held before " << held;
        EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
        EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty()) << held;
    }

    // Killed between its unit and its form: the folder is free at once, and what the first left half way is settled
    // before the second keeps its files, so that the next open does not put the old pair back over the second's.
    files.WriteOld();
    waits = 0;
    const TOtherIDE killed = first(form);
    killed.Kill();
    EXPECT_EQ(killed.Ended(), -1);
    second(nullptr);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(pair(), "second unit / second form");
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_EQ(pair(), "second unit / second form");
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty());

    // Held for longer than a save may wait: the second's save fails, and neither its files nor the first's are lost.
    files.WriteOld();
    const TOtherIDE stuck = first(unit);
    try {
        second(nullptr);
        ADD_FAILURE() << "saved while another IDE held the folder";
    } catch (const EOSError& error) {
        EXPECT_THAT(error.Message(), testing::AllOf(testing::HasSubstr("Unit1.pas"),
                                                    testing::HasSubstr("another IDE is saving files of its folder")));
    }
    EXPECT_EQ(pair(), "old unit / old form");
    EXPECT_TRUE(stuck.GoOn());
    EXPECT_EQ(stuck.Ended(), 0);
    EXPECT_EQ(pair(), "first unit / first form");
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty());

    // While the first holds the folder the second's save returns at once, its main thread serves its calls, and
    // nothing is told saved; the unit's time is already its new file's, which an editor that saved it takes for its
    // own and not another program's change. Once the first lets go the save ends, with the second's pair whole.
    files.WriteOld();
    FileSetAge(unit, FileAge(unit) - 3600 * NanosecondsPerSecond);
    const TTimeStamp oldAge = FileAge(unit);
    const TOtherIDE holding = first(unit);
    const auto began = std::chrono::steady_clock::now();
    save();
    const TTimeStamp savedAge = FileAge(unit);
    EXPECT_GT(savedAge, oldAge);
    bool served = false;
    Post(nullptr, [&] { served = true; });
    ProcessPostedCalls();
    EXPECT_TRUE(served);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
    EXPECT_FALSE(told.has_value());
    EXPECT_EQ(pair(), "old unit / old form");
    EXPECT_TRUE(holding.GoOn());
    EXPECT_EQ(holding.Ended(), 0);
    outcome();
    EXPECT_EQ(pair(), "second unit / second form");
    EXPECT_EQ(FileAge(unit), savedAge);
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty());

    // A later save of the pair, once the first has let go but before the save held back has replaced anything,
    // follows that save: the pair is the later one's, never the earlier's over it.
    files.WriteOld();
    std::optional<TOtherIDE> letGo(first(unit));
    {
        const THeldWritesAside busy(desktop);
        save();
        EXPECT_TRUE(letGo->GoOn());
        EXPECT_EQ(letGo->Ended(), 0);
        letGo.reset();
        EXPECT_EQ(pair(), "first unit / first form");
        std::optional<std::exception_ptr> laterTold;
        {
            TSaveTogether later(folder.Path());
            later.Expect(std::vector{unit, form});
            WriteFile(unit, "later unit");
            WriteFile(form, "later form");
            DoneAside(later, [&](std::exception_ptr error) { laterTold = error; });
        }
        EXPECT_EQ(pair(), "first unit / first form");
        busy.Release();
        outcome();
        ASSERT_TRUE(laterTold.has_value());
        EXPECT_FALSE(*laterTold);
    }
    EXPECT_EQ(pair(), "later unit / later form");
    EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty());
}

/// A save that fails leaves another IDE's save of the same unit and form, made after it kept the old ones, as it
/// stood: one that ends before it replaced a file, as one whose text could not be written does, leaves that file as
/// it is, and one that fails at its form once it has replaced its unit puts back the other IDE's unit, which it kept
/// again as it began to replace, not the old one it kept first.
TEST(Files, AFailedSaveLeavesAnotherIDEsSaveOfTheSameFilesMadeMeanwhile) {
    const TUnitWithForm files;
    const auto& [folder, unit, form, desktop] = files;
    for (const bool afterItsUnit : {false, true}) {
        files.WriteOld();
        {
            TSaveTogether pair(folder.Path());
            pair.Expect(std::vector{unit, form});
            ASSERT_TRUE(KilledAfter([&] {
                TSaveTogether other(folder.Path());
                other.Expect(std::vector{unit, form});
                WriteFile(unit, "other unit");
                WriteFile(form, "other form");
                other.Done();
                return true;
            }));
            if (afterItsUnit) {
                const auto refused = FailSavesOf(form, TSaveStep::Rename, EACCES);
                WriteFile(unit, "failed unit");
                EXPECT_THROW(WriteFile(form, "failed form"), EOSError);
            }
        }
        EXPECT_EQ(ReadFile(unit) + " / " + ReadFile(form), "other unit / other form") << afterItsUnit;
        EXPECT_EQ(FinishInterruptedSaves(folder.Path()), 0);
        EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty()) << afterItsUnit;
    }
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

TEST(Files, MovesAndCopiesNeverReplaceUnasked) {
    const TTempDirectory folder;
    WriteFile(folder / "a", "a");
    WriteFile(folder / "b", "b");
    EXPECT_THROW(RenameFile(folder / "a", folder / "b"), EOSError);
    EXPECT_THROW(CopyFile(folder / "a", folder / "b"), EOSError);
    EXPECT_EQ(ReadFile(folder / "b"), "b");
    CopyFile(folder / "a", folder / "b", TOverwrite::Yes);
    EXPECT_EQ(FileAge(folder / "b"), FileAge(folder / "a"));
}

/// A program that a tool has just linked takes its place by a rename, with the bytes changed in that file, where it
/// can: through a symbolic link, and from another file system, it is written out.
TEST(Files, AProgramIsMovedInPlaceChangedWhereItCanAndWrittenWhereNot) {
    const TTempDirectory folder;
    const auto built = [](const std::string& fileName) {
        WriteFile(fileName, "stage/one stage/two");
        struct stat made{};
        stat(fileName.c_str(), &made);
        return made.st_ino;
    };
    const auto named = [](std::string& image) {
        for (size_t at = 0; (at = image.find("stage", at)) != image.npos;)
            image.replace(at, 5, "found");
    };
    const auto inode = [](const std::string& fileName) {
        struct stat found{};
        stat(fileName.c_str(), &found);
        return found.st_ino;
    };

    const ino_t linked = built(folder / "linked");
    WriteFile(folder / "program", "old");
    chmod((folder / "program").c_str(), 0750);
    struct stat old{};
    stat((folder / "program").c_str(), &old);
    // Where the test may give the file away, the group a user shares the program with stays.
    const gid_t group = chown((folder / "program").c_str(), -1, old.st_gid + 1) == 0 ? old.st_gid + 1 : old.st_gid;
    MoveProgramFile(folder / "linked", folder / "program", named);
    EXPECT_EQ(ReadFile(folder / "program"), "found/one found/two");
    EXPECT_EQ(inode(folder / "program"), linked);
    struct stat moved{};
    stat((folder / "program").c_str(), &moved);
    EXPECT_EQ(moved.st_mode & 07777, 0750u);
    EXPECT_EQ(moved.st_gid, group);
    EXPECT_FALSE(FileExists(folder / "linked"));

    // A program that a save may not replace keeps its bytes, and the build hears why.
    chmod((folder / "program").c_str(), 0550);
    built(folder / "linked");
    EXPECT_THROW(MoveProgramFile(folder / "linked", folder / "program", named), EOSError);
    EXPECT_EQ(ReadFile(folder / "program"), "found/one found/two");
    EXPECT_EQ(inode(folder / "program"), linked);
    chmod((folder / "program").c_str(), 0750);

    ASSERT_EQ(symlink("program", (folder / "link").c_str()), 0);
    built(folder / "linked");
    MoveProgramFile(folder / "linked", folder / "link", named);
    EXPECT_EQ(ReadFile(folder / "program"), "found/one found/two");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link"));
    EXPECT_FALSE(FileExists(folder / "linked"));

    EXPECT_THROW(MoveProgramFile(folder / "program", folder / "grown", [](std::string& image) { image += "!"; }),
                 Exception);
    EXPECT_TRUE(FileExists(folder / "program"));

    // Memory and the temporary folder are two file systems where the machine has both.
    struct stat memory{}, temporary{};
    if (stat("/dev/shm", &memory) != 0 || stat(folder.Path().c_str(), &temporary) != 0 ||
        memory.st_dev == temporary.st_dev)
        return;
    char elsewhere[] = "/dev/shm/program-XXXXXX";
    ASSERT_NE(mkdtemp(elsewhere), nullptr);
    const TFinally removing([&] { std::filesystem::remove_all(elsewhere); });
    const std::string linkedElsewhere = JoinPath(elsewhere, "linked");
    built(linkedElsewhere);
    MoveProgramFile(linkedElsewhere, folder / "program", named);
    EXPECT_EQ(ReadFile(folder / "program"), "found/one found/two");
    EXPECT_FALSE(FileExists(linkedElsewhere));
}

TEST(Files, AProgramIsChangedAChunkAtATimeAsWholeWhereAChangeCrossesAChunksEnd) {
    const TTempDirectory folder;
    // "stage" becomes "found"; a "mark" has the six bytes before it made "before", looking back across a chunk's end.
    const auto change = [](std::string& image) {
        for (size_t at = 0; (at = image.find("stage", at)) != image.npos;)
            image.replace(at, 5, "found");
        for (size_t at = image.find("mark"); at != image.npos; at = image.find("mark", at + 1))
            if (at >= 6)
                image.replace(at - 6, 6, "before");
    };
    std::string image(ProgramChunk - 2, 'x');
    image += "stage/one";
    image.resize(2 * ProgramChunk + 2, 'y');
    image += "mark";
    image.resize(5 * ProgramChunk / 2, 'z');
    image += "stage/two";
    std::string expected = image;
    change(expected);
    ASSERT_NE(expected, image);

    for (const std::string& target : {std::string("program"), std::string("link")}) {
        WriteFile(folder / "linked", image);
        if (target == "link")
            ASSERT_EQ(symlink("program", (folder / "link").c_str()), 0);
        MoveProgramFile(folder / "linked", folder / target, change);
        EXPECT_EQ(ReadFile(folder / "program"), expected) << target;
        EXPECT_FALSE(FileExists(folder / "linked"));
    }
}

TEST(Files, StoredPathsGetACaseBlindLookUpAndPipesAreRefused) {
    const TTempDirectory folder;
    ForceDirectories(folder / "Src");
    WriteFile(folder / "Src/Unit1.pas", "");
    EXPECT_EQ(FindPathIgnoringCase(folder / "src/UNIT1.pas"), folder / "Src/Unit1.pas");
    EXPECT_EQ(FindPathIgnoringCase(folder / "src/Unit2.pas"), folder / "src/Unit2.pas");
    mkfifo((folder / "pipe").c_str(), 0600);
    EXPECT_THROW(ReadFile(folder / "pipe"), EOSError);
}

TEST(Files, ADocumentOverTheLimitIsRefusedUnread) {
    const TTempDirectory folder;
    WriteFile(folder / "fits", "0123456789");
    EXPECT_EQ(ReadDocumentFile(folder / "fits", 10), "0123456789");
    WriteFile(folder / "huge", "");
    // Sparse: reading it whole would take far longer than the test may.
    ASSERT_EQ(truncate((folder / "huge").c_str(), int64_t{1} << 40), 0);
    try {
        ReadDocumentFile(folder / "huge", 10);
        ADD_FAILURE() << "read whole";
    } catch (const EOSError& error) {
        EXPECT_EQ(error.ErrorCode(), EFBIG);
        EXPECT_THAT(error.what(), testing::HasSubstr("is not opened"));
    }
}

TEST(Settings, KeepOrderTypesAndAnyName) {
    const TStrings names = {"z", "", "a/b\\c=d|\"e\"", " [x]\r\n\x01"};
    TSettingsStore store, copy;
    for (const auto& name : names)
        store.Write("\\Key\\Odd\n]", name, TSettingValue::String(name));
    store.Write("Key", "Number", TSettingValue::Integer(-3));
    store.Write("Key", "Bytes", TSettingValue::Binary({"\0\xFF", 2}));
    store.CreateKey("Key\\Empty");

    ASSERT_EQ(copy.SetText(store.Text()), 0);
    EXPECT_EQ(copy.ValueNames("KEY\\odd\n]"), names);
    EXPECT_EQ(copy.Find("key", "NUMBER"), TSettingValue::Integer(-3));
    EXPECT_EQ(copy.Text(), store.Text());
}

TEST(Settings, ReadsEscapesBetweenPlainRunsAndKeepsABackslashThatStartsNone) {
    const struct {
        const char* Value;
        std::optional<std::string> Read;  // none: the line is damaged
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("a\qb")", "a\\qb"},                  // a backslash that starts no escape stands for itself
        {R"("\x41\\x\"\r\n-")", "A\\x\"\r\n-"},  // escapes one after another
        {R"("\x4")", "\\x4"},                    // a byte's escape cut short
        {R"("ends in \")", std::nullopt},        // the closing quote escaped
        {R"("open)", std::nullopt},
    };
    for (const auto& [value, read] : cases) {
        TSettingsStore store;
        const int bad = store.SetText(Concat({"[K\\\\Sub\\]\n\"Name\"=", value, "\n"}));
        EXPECT_EQ(bad, read ? 0 : 2) << value;
        EXPECT_EQ(store.Find("K\\Sub", "Name"), read ? std::optional(TSettingValue::String(*read)) : std::nullopt)
            << value;
    }
}

TEST(Settings, AKeyIsFoundHoweverItsSeparatorsAreWritten) {
    TSettingsStore store;
    store.Write("Software\\Olvanta\\Orvo", "Name", TSettingValue::String("value"));
    store.CreateKey("Software\\Olvanta\\Orvo\\Empty");
    for (const char* key : {"Software\\Olvanta\\Orvo", "\\software\\OLVANTA\\orvo\\", "Software\\\\Olvanta\\Orvo"})
        EXPECT_EQ(store.Find(key, "name"), TSettingValue::String("value")) << key;
    for (const char* key : {"Software\\Olvanta", "Software\\Olvanta\\Orv", "Software\\Olvanta\\Orvo\\Empty", "Orvo"})
        EXPECT_EQ(store.Find(key, "Name"), std::nullopt) << key;
    EXPECT_TRUE(store.KeyExists("\\Software\\Olvanta\\Orvo\\Empty\\"));
    EXPECT_FALSE(store.KeyExists("Software\\Olvanta\\Orvo\\Empty\\More"));
    EXPECT_EQ(store.SubKeyNames("Software\\\\Olvanta"), TStrings{"Orvo"});
    EXPECT_TRUE(store.KeyExists("") && store.KeyExists("\\"));
}

/// The key looked up last is kept for the next look-up: every change to the tree, here or in the file, has the next
/// one find the key as it is now.
TEST(Settings, AKeyLookedUpAgainAfterAChangeIsFoundAsItIsNow) {
    TSettingsStore store;
    store.Write("A\\B", "x", TSettingValue::Integer(1));
    EXPECT_EQ(store.Find("A\\B", "x"), TSettingValue::Integer(1));
    store.DeleteKey("A\\B");
    EXPECT_EQ(store.Find("A\\B", "x"), std::nullopt);
    EXPECT_FALSE(store.KeyExists("A\\B"));
    store.Write("a\\b", "x", TSettingValue::Integer(2));
    EXPECT_EQ(store.Find("A\\B", "x"), TSettingValue::Integer(2));
    store.DeleteKey("A");
    EXPECT_EQ(store.ValueNames("A\\B"), TStrings{});
    store.SetText("[A\\B]\n\"x\"=3\n");
    EXPECT_EQ(store.Find("A\\B", "x"), TSettingValue::Integer(3));

    const TTempDirectory folder;
    TSettingsStore first(folder / "s"), second(folder / "s");
    first.Write("K", "v", TSettingValue::Integer(1));
    first.Flush();
    EXPECT_EQ(first.Find("K", "v"), TSettingValue::Integer(1));
    second.Load();
    second.Write("K", "v", TSettingValue::Integer(2));
    second.Flush();
    first.Write("L", "w", TSettingValue::Integer(1));
    first.Flush();  // takes in the other store's file
    EXPECT_EQ(first.Find("K", "v"), TSettingValue::Integer(2));
    WriteFile(folder / "s", "[K]\n\"v\"=4\n");
    first.Load();
    EXPECT_EQ(first.Find("K", "v"), TSettingValue::Integer(4));
}

/// A file read ahead is what the next Load takes, with the changes made before it on top, unless the file has changed
/// since or is damaged: then Load reads it as it would have.
TEST(Settings, ALoadTakesTheFileReadAheadOnlyWhileItIsTheSame) {
    const TTempDirectory folder;
    const std::string file = folder / "s";
    const auto readAhead = [&](std::string_view text) {
        WriteFile(file, text);
        auto store = std::make_unique<TSettingsStore>(file);
        store->ReadAhead();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // for the worker to be done
        return store;
    };

    auto store = readAhead("[K]\n\"v\"=1\n");
    store->Write("K", "w", TSettingValue::Integer(2));
    store->Load();
    EXPECT_EQ(store->Find("K", "v"), TSettingValue::Integer(1));
    EXPECT_EQ(store->Find("K", "w"), TSettingValue::Integer(2));

    store = readAhead("[K]\n\"v\"=1\n");
    WriteFile(file, "[K]\n\"v\"=22\n");
    store->Load();
    EXPECT_EQ(store->Find("K", "v"), TSettingValue::Integer(22)) << "the file written after it was read ahead";

    store = readAhead("[K]\n\"v\"=3\nnot a line\n");
    EXPECT_THROW(store->Load(), Exception);
    EXPECT_EQ(store->Find("K", "v"), TSettingValue::Integer(3));
    EXPECT_TRUE(FileExists(file + ".damaged"));

    TSettingsStore unread(file);
    unread.ReadAhead();
    unread.Load();  // whether the worker is done or not
    EXPECT_EQ(unread.Find("K", "v"), TSettingValue::Integer(3));
}

TEST(Settings, AKeysValuesAreFoundInOneGo) {
    TSettingsStore store;
    store.Write("Software\\Orvo", "One", TSettingValue::String("1"));
    store.Write("Software\\Orvo", "Two", TSettingValue::Integer(2));
    store.CreateKey("Software\\Orvo\\Empty");
    const std::string_view names[] = {"two", "Three", "ONE", "Two"};
    EXPECT_EQ(store.FindEach("\\software\\ORVO\\", names),
              (std::vector<std::optional<TSettingValue>>{TSettingValue::Integer(2), std::nullopt,
                                                         TSettingValue::String("1"), TSettingValue::Integer(2)}));
    EXPECT_EQ(store.FindEach("Software\\Orvo\\Empty", names),
              (std::vector<std::optional<TSettingValue>>(4, std::nullopt)));
    EXPECT_EQ(store.FindEach("Software\\Orvo\\Empty", {}), std::vector<std::optional<TSettingValue>>{});
    EXPECT_EQ(store.FindEach("Software\\Orv", names), std::nullopt);

    using TPairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(TRegistryIniFile("software", store).ReadSectionValues("orvo"), (TPairs{{"One", "1"}, {"Two", "2"}}));
    EXPECT_EQ(TRegistryIniFile("Software", store).ReadSectionValues("Orvo\\Empty"), TPairs{});
    EXPECT_EQ(TRegistryIniFile("Software", store).ReadSectionValues("Orv"), TPairs{});
}

TEST(Settings, TwoStoresKeepEachOthersChanges) {
    const TTempDirectory folder;
    WriteFile(folder / "s", "[K]\n\"shared\"=1\n\"gone\"=1\n");
    TSettingsStore first(folder / "s"), second(folder / "s");
    first.Load();
    second.Load();
    first.Write("K", "shared", TSettingValue::Integer(2));
    first.DeleteValue("K", "gone");
    second.Write("K", "shared", TSettingValue::Integer(1));  // unchanged, as far as it knows
    second.Write("K", "own", TSettingValue::Integer(3));
    first.Flush();
    second.Flush();
    EXPECT_EQ(ReadFile(folder / "s"), "[K]\n\"shared\"=2\n\"own\"=3\n\n");
}

/// A store keeps what it last read or wrote of the file and reads the file again only once another store has written
/// it, however close in time and size their writes come; a flush that leaves the file as it is writes nothing.
TEST(Settings, AStoreReadsTheFileAgainOnlyOnceAnotherHasWrittenIt) {
    const TTempDirectory folder;
    TSettingsStore first(folder / "s"), second(folder / "s");
    for (int round = 0; round < 20; ++round) {
        // The same size each time: only the file's identity tells the other store's write.
        first.Write("K", "first", TSettingValue::Integer(round % 10));
        first.Flush();
        second.Write("K", "second", TSettingValue::Integer(round % 10));
        second.Flush();
    }
    EXPECT_EQ(first.Find("K", "second"), TSettingValue::Integer(8)) << "read before the other store's last write";
    first.Write("K", "third", TSettingValue::Integer(3));
    first.Flush();
    EXPECT_EQ(ReadFile(folder / "s"), "[K]\n\"first\"=9\n\"second\"=9\n\"third\"=3\n\n");
    EXPECT_EQ(first.Find("K", "second"), TSettingValue::Integer(9)) << "what the other store wrote is read";

    struct stat before{}, after{};
    ASSERT_EQ(stat((folder / "s").c_str(), &before), 0);
    first.SetText(first.Text());
    first.Flush();
    ASSERT_EQ(stat((folder / "s").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a flush that changed nothing wrote the file";
    EXPECT_FALSE(first.HasPendingChanges());
}

/// Two IDEs that write their settings at the same time keep each other's keys.
TEST(Settings, TwoProcessesFlushingAtOnceKeepBothWritersKeys) {
    const TTempDirectory folder;
    const std::string file = folder / "s";
    constexpr int Keys = 100;
    const auto writeAll = [&](const char* writer) {
        TSettingsStore store(file);
        store.Load();
        for (int key = 0; key < Keys; ++key) {
            store.Write(writer, Format("Key%d", key), TSettingValue::Integer(key));
            store.Flush();
        }
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            writeAll("Child");
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    writeAll("Parent");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    TSettingsStore read(file);
    read.Load();
    for (const char* writer : {"Parent", "Child"})
        EXPECT_EQ(read.ValueNames(writer).size(), size_t(Keys)) << writer;
}

/// A flush that takes in a large file that another IDE wrote builds the store's new tree without holding the store:
/// reads and writes made meanwhile go on, and what they change joins the new tree and stays pending for the next flush.
TEST(Settings, AFlushTakingInAnotherIDEsFileLeavesTheStoreFreeMeanwhile) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s"), other(folder / "s");
    store.Write("K", "own", TSettingValue::Integer(1));
    store.Flush();
    constexpr int Keys = 4000;
    for (int key = 0; key < Keys; ++key)
        other.Write(Format("Other\\%d", key / 20), Format("Key%d", key), TSettingValue::Integer(key));
    other.Flush();

    bool merged = false;
    store.SetOnMerging([&] {
        merged = true;
        auto meanwhile = std::async(std::launch::async, [&] {
            store.Write("K", "meanwhile", TSettingValue::Integer(2));
            return store.Find("K", "meanwhile");
        });
        // Only a store held for the whole merge keeps this from being ready; then it is once the merge ends.
        ASSERT_EQ(meanwhile.wait_for(std::chrono::seconds(60)), std::future_status::ready)
            << "the store was held while the tree was built";
        EXPECT_EQ(meanwhile.get(), TSettingValue::Integer(2));
    });
    store.Write("K", "own", TSettingValue::Integer(3));
    store.Flush();
    ASSERT_TRUE(merged) << "the flush did not take in the other IDE's file";
    EXPECT_EQ(store.Find("Other\\199", "Key3999"), TSettingValue::Integer(3999));
    EXPECT_EQ(store.Find("K", "own"), TSettingValue::Integer(3));
    EXPECT_EQ(store.Find("K", "meanwhile"), TSettingValue::Integer(2)) << "a change made during the merge was lost";
    EXPECT_TRUE(store.HasPendingChanges());
    store.Flush();
    EXPECT_FALSE(store.HasPendingChanges());
    TSettingsStore read(folder / "s");
    read.Load();
    EXPECT_EQ(read.Find("K", "meanwhile"), TSettingValue::Integer(2));
    EXPECT_EQ(read.ValueNames("Other\\0").size(), size_t(20));
}

/// The file is written on a thread of its own; what changes meanwhile, while another IDE holds the file, stays
/// pending for the next flush rather than being lost or taken for written.
TEST(Settings, AFlushAsideKeepsWhatChangesWhileTheFileIsWritten) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s");
    store.Write("K", "before", TSettingValue::Integer(1));
    const auto receiver = std::make_unique<TObject>();
    std::optional<std::exception_ptr> result;
    {
        const TFileLock otherIDE(folder / "s.lock");
        ASSERT_TRUE(store.FlushAside(receiver.get(), [&](std::exception_ptr error) { result = error; }));
        store.Write("K", "meanwhile", TSettingValue::Integer(2));
        EXPECT_EQ(store.Find("K", "meanwhile"), TSettingValue::Integer(2));
    }
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !result && std::chrono::steady_clock::now() < until;)
        ProcessPostedCalls();
    ASSERT_TRUE(result) << "the flush did not end";
    EXPECT_EQ(*result, nullptr);
    EXPECT_THAT(ReadFile(folder / "s"), testing::HasSubstr("\"before\"=1"));
    EXPECT_EQ(store.Find("K", "meanwhile"), TSettingValue::Integer(2));
    store.Flush();
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(ReadFile(folder / "s"), "[K]\n\"before\"=1\n\"meanwhile\"=2\n\n");
}

/// A flush asked for while one still waits for the file runs after it, once for all who asked meanwhile, and writes
/// what changed before it was asked for: nothing waits for a later flush that may never come.
TEST(Settings, AFlushAsideAskedWhileOneRunsFollowsIt) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s");
    store.Write("K", "first", TSettingValue::Integer(1));
    const auto receiver = std::make_unique<TObject>();
    std::vector<std::string> told;
    const auto tell = [&](std::string who) {
        return [&told, who](std::exception_ptr error) { told.push_back(error ? who + " failed" : who); };
    };
    {
        const TFileLock otherIDE(folder / "s.lock");
        EXPECT_TRUE(store.FlushAside(receiver.get(), tell("first")));
        store.Write("K", "second", TSettingValue::Integer(2));
        EXPECT_FALSE(store.FlushAside(receiver.get(), tell("second"))) << "it follows the first";
        store.Write("K", "third", TSettingValue::Integer(3));
        EXPECT_FALSE(store.FlushAside(receiver.get(), tell("third")));
    }
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         told.size() < 3 && std::chrono::steady_clock::now() < until;)
        ProcessPostedCalls();
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(ReadFile(folder / "s"), "[K]\n\"first\"=1\n\"second\"=2\n\"third\"=3\n\n");

    // Asked after the last has been told, it is flushed too, whether the thread aside had ended by then or not.
    told.clear();
    store.Write("K", "fourth", TSettingValue::Integer(4));
    store.FlushAside(receiver.get(), tell("fourth"));
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         told.empty() && std::chrono::steady_clock::now() < until;)
        ProcessPostedCalls();
    EXPECT_EQ(told, std::vector<std::string>{"fourth"});
    EXPECT_THAT(ReadFile(folder / "s"), testing::HasSubstr("\"fourth\"=4"));
}

/// The one who asked for a flush aside may be gone by the time it ends, as the IDE's settings saver is when the IDE
/// ends during a flush: it is not told, and nothing reads it.
TEST(Settings, AFlushAsideTellsNobodyWhoHasGone) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s");
    store.Write("K", "first", TSettingValue::Integer(1));
    auto gone = std::make_unique<TObject>();
    const auto stays = std::make_unique<TObject>();
    std::vector<std::string> told;
    {
        const TFileLock otherIDE(folder / "s.lock");
        store.FlushAside(gone.get(), [&](std::exception_ptr) { told.push_back("gone"); });
        store.FlushAside(stays.get(), [&](std::exception_ptr) { told.push_back("stays"); });
        gone.reset();
    }
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         told.empty() && std::chrono::steady_clock::now() < until;)
        ProcessPostedCalls();
    EXPECT_EQ(told, std::vector<std::string>{"stays"});
}

/// Stored aside, a change is read back at once and reaches the file after the flush aside that runs: the caller
/// never waits for the file, even while another IDE holds it.
TEST(Settings, AnIniFileUpdatedAsideReachesTheFile) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s");
    TRegistryIniFile ini("Base", store);
    ini.WriteString("Tools", "First", "1");
    {
        const TFileLock otherIDE(folder / "s.lock");
        ASSERT_TRUE(store.FlushAside(nullptr, {}));
        ini.WriteString("Tools", "Second", "2");
        ini.UpdateFileAside();
        ini.WriteString("Tools", "Second", "3");
        ini.UpdateFileAside();
        EXPECT_EQ(ini.ReadString("Tools", "Second", ""), "3");
        EXPECT_TRUE(store.FlushingAside());
        EXPECT_FALSE(FileExists(folder / "s"));
    }
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         store.FlushingAside() && std::chrono::steady_clock::now() < until;)
        ProcessPostedCalls();
    ASSERT_FALSE(store.FlushingAside());
    EXPECT_FALSE(store.HasPendingChanges()) << "the change was left pending";
    EXPECT_EQ(ReadFile(folder / "s"), "[Base\\Tools]\n\"First\"=\"1\"\n\"Second\"=\"3\"\n\n");
}

/// A settings file that cannot be written is told of once: not for each caller that a flush served, nor for each
/// further try, until a flush has succeeded again.
TEST(Settings, AFailingUpdateAsideIsShownOnce) {
    const TTempDirectory folder;
    WriteFile(folder / "file", "");
    TSettingsStore store(JoinPath(folder / "file", "s"));
    TRegistryIniFile ini("Base", store);
    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    const TFinally restore([&] { SetErrorReporter(previous); });
    const auto settle = [&] {
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             store.FlushingAside() && std::chrono::steady_clock::now() < until;)
            ProcessPostedCalls();
        ProcessPostedCalls();
    };
    for (const char* value : {"1", "2", "3"}) {
        ini.WriteString("Tools", "Value", value);
        ini.UpdateFileAside();
    }
    settle();
    ini.WriteString("Tools", "Value", "4");
    ini.UpdateFileAside();
    settle();
    EXPECT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_TRUE(store.HasPendingChanges()) << "what could not be written is kept";
    EXPECT_EQ(ini.ReadString("Tools", "Value", ""), "4");

    // Once it can be written, what was kept reaches it, and the next failure is news again.
    DeleteFile(folder / "file");
    ini.UpdateFileAside();
    settle();
    EXPECT_THAT(ReadFile(JoinPath(folder / "file", "s")), testing::HasSubstr("\"Value\"=\"4\""));
    std::filesystem::remove_all(folder / "file");
    WriteFile(folder / "file", "");
    ini.WriteString("Tools", "Value", "5");
    ini.UpdateFileAside();
    settle();
    EXPECT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
}

TEST(Settings, ADamagedFileIsKeptAside) {
    const TTempDirectory folder;
    const std::string damaged = "[K]\n\"good\"=1\n\"cut\"=\"of";
    WriteFile(folder / "s", damaged);
    TSettingsStore store(folder / "s");
    EXPECT_THAT([&] { store.Load(); }, testing::ThrowsMessage<Exception>(testing::HasSubstr("line 3")));
    EXPECT_EQ(store.ValueNames("K"), TStrings{"good"});
    EXPECT_EQ(ReadFile(folder / "s.damaged"), damaged);
    EXPECT_NO_THROW(store.Load());
}

TEST(IniFile, AValueCannotStartANewLine) {
    TMemIniFile written, read;
    written.WriteString("S", "b", "x\n[Other]\nkey=1");
    written.WriteBool("s", "a", true);
    read.SetText(written.Text());
    EXPECT_EQ(read.ReadSections(), TStrings{"S"});
    EXPECT_EQ(read.ReadSection("S"), (TStrings{"b", "a"}));
    EXPECT_TRUE(read.ReadBool("S", "A"));
}

TEST(Streams, SharedBytesAreReadInPlaceButNeverWritten) {
    const auto bytes = std::make_shared<const std::string>("unit U;");
    TSharedBytesStream stream(bytes);
    EXPECT_EQ(stream.Size(), 7);
    EXPECT_EQ(stream.ReadBytes(4), "unit");
    stream.Seek(100);
    EXPECT_EQ(stream.Position(), 7) << "a seek past the end stops there";
    stream.Seek(5);
    EXPECT_EQ(stream.ReadToEnd(), "U;");
    EXPECT_THROW(stream.Write("x"), EStreamError);
    EXPECT_EQ(*bytes, "unit U;");
    EXPECT_EQ(&stream.Bytes(), bytes.get());
}

}  // namespace
