#include "base/Files.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "PrivateTemporaries.h"
#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/WritesAside.h"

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

// Another program changes a file and puts its time back, or changes nothing: the file now is another where its size
// or the file under its name is another, and not where only the number that the file system gives it is.
TEST(Files, AFileIsAnotherWhereItsBytesOrTheFileItselfAreNotWhereOnlyItsNumberIs) {
    const TTempDirectory folder;
    const std::string file = folder / "unit.pas";
    const auto putBackTime = [&](TTimeStamp time) { FileSetAge(file, time); };
    const auto untilTheClockHasMoved = [](TTimeStamp from) {
        // A change made within the file system's tick would keep the change time; another program's comes later.
        for (timespec now{}; clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
                             now.tv_sec * NanosecondsPerSecond + now.tv_nsec <= from;)
            sched_yield();
    };
    struct TCase {
        const char* What;
        std::function<void(TTimeStamp)> Change;
        bool Another;
        /// As a file system that makes up its inode numbers does now and then, for a file that it looks at again.
        bool Renumbered = false;
        /// Whether it is told only by the file's birth, as where the file system gave the new file the old one's
        /// number.
        bool ByBirth = false;
    };
    const std::vector<TCase> cases{
        {"looked at again", [](TTimeStamp) {}, false},
        {"given another number", [](TTimeStamp) {}, false, true},
        {"its mode changed", [&](TTimeStamp) { FileSetReadOnly(file, true); }, false},
        {"given another name by a hard link",
         [&](TTimeStamp) { ASSERT_EQ(link(file.c_str(), (folder / "other.pas").c_str()), 0); }, false},
        {"rewritten in place with its size and time put back",
         [&](TTimeStamp time) {
             std::fstream(file, std::ios::in | std::ios::out) << "unit B;";
             putBackTime(time);
         },
         true},
        {"rewritten longer in place",
         [&](TTimeStamp time) {
             std::ofstream(file, std::ios::app) << "end.\n";
             putBackTime(time);
         },
         true},
        {"replaced by a rename",
         [&](TTimeStamp time) {
             WriteFile(folder / "new.tmp", "unit B;");
             FileSetAge(folder / "new.tmp", time);
             ASSERT_EQ(rename((folder / "new.tmp").c_str(), file.c_str()), 0);
         },
         true},
        {"deleted and written again",
         [&](TTimeStamp time) {
             DeleteFile(file);
             WriteFile(file, "unit B;");
             putBackTime(time);
         },
         true, false, true},
    };
    // And again as on a file system that tells no birth times, where the number and the change time have to do.
    for (const bool withoutBirth : {false, true})
        for (const TCase& change : cases) {
            if (withoutBirth && change.ByBirth)
                continue;
            SCOPED_TRACE(Concat({change.What, withoutBirth ? ", without birth times" : ""}));
            if (FileExists(file))
                FileSetReadOnly(file, false);
            DeleteFile(folder / "other.pas");
            WriteFile(file, "unit A;");
            // As the writer notes what it wrote.
            NoteContent(file, SignatureOf(GetTargetInfo(file)), ContentHash("unit A;"));
            const auto noted = WithContent(SignatureOf(GetTargetInfo(file)), file);
            ASSERT_TRUE(noted);
            ASSERT_TRUE(noted->Content);
            untilTheClockHasMoved(noted->Changed);
            change.Change(noted->Modified);
            auto now = SignatureOf(GetTargetInfo(file));
            ASSERT_TRUE(now);
            if (change.Renumbered)
                ++now->Inode;
            auto before = noted;
            if (withoutBirth)
                before->Born = now->Born = NoTime;
            EXPECT_EQ(now->Modified, noted->Modified);
            EXPECT_EQ(AnotherFile(before, now, SameBytesOnDisk(file, before)), change.Another);
            EXPECT_FALSE(AnotherFile(std::nullopt, now));
            // Unchanged, it is noted again with the bytes that it still holds.
            if (!change.Another)
                EXPECT_EQ(Renoted(before, now)->Content, noted->Content);
        }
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

/// A large temporary folder dropped in the background is out of the way at once and gone soon after; one that its
/// process ended before the worker could finish is deleted by a later start.
TEST(Files, ATemporaryFolderDeletedInTheBackgroundLeavesNothingBehind) {
    const TPrivateTemporaries privateTemporaries;
    const std::string& temporaries = privateTemporaries.Path;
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
