/*
 * Tests the helpers that complete, relate, shorten and check file names, and the scheme that names
 * backup copies. The name helpers are mostly checked as plain calls, apart from the compound
 * extensions, which are registered globally and must be unregistered again. The backup tests work
 * in temporary folders, where the files already in "__history" decide the next number. One of them
 * runs two processes on the same file to show that a number is never given out twice.
 */
#include "tavrin/services/files/FileNames.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Scope.h"
#include "base/WritesAside.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/files/PathDisplay.h"
#include "tests/support/OfferedService.h"

namespace tavrin {
namespace {

using namespace testing;

TEST(FileNames, CompletesAndRelatesPaths) {
    // The first argument is a file, so its last part is dropped before the relative name is
    // joined; backslashes count as separators. "/p/q/" with "../lib/b.pas" gives "/p/lib/b.pas".
    EXPECT_EQ(QualifyPath("/p/q/a.spr", "..\\lib\\b.pas"), "/p/lib/b.pas");
    EXPECT_EQ(QualifyPath("/p/a.spr", "/x/./b.pas"), "/x/b.pas");
    EXPECT_EQ(QualifyPath("/p/a.spr", ""), "/p/");
    // Line breaks and semicolons both separate entries; blanks around a name are trimmed and empty
    // entries dropped.
    EXPECT_EQ(ExpandRelativeFileNames("/p/a.spr", "\r\n  a;;\r\n  b\r\n"), "/p/a;/p/b");
    // The flags tell whether each path is a folder. The file "/p/a.spr" counts from "/p", giving
    // "./src", while the folder "/p/q" on the next line counts from itself and needs "..".
    EXPECT_EQ(PathRelativePathTo("/p/a.spr", "/p/src", false, true), "./src");
    EXPECT_EQ(PathRelativePathTo("/p/q", "/p/b.pas", true, false), "../b.pas");
    EXPECT_EQ(PathRelativePathTo("/p", "/p", true, true), ".");
}

TEST(FileNames, ReadsDialogFilters) {
    const char* filter = "Units|*.pas;*.inc|Projects|*.spr|Any|*.*";
    // Indices count pairs of caption and pattern from 1, as FindFilterIndex does: 2 gives "*.spr",
    // 4 lies past the last pair and gives nothing, and 0 falls on the first caption.
    EXPECT_EQ(ExtractExtList(filter, 0) + ExtractExtList(filter, 2) + ExtractExtList(filter, 4), "Units*.spr");
    EXPECT_EQ(ExtractExtension("*.*;*.inc", 0) + ExtractExtension("*.*;*.inc", 1), ".inc");
    EXPECT_EQ(FindFilterIndex(filter, ".INC"), 1);
    // No pattern names ".txt", so the catch-all third pair is chosen. Without a catch-all the
    // answer is 0, which means no match.
    EXPECT_EQ(FindFilterIndex(filter, ".txt"), 3);
    EXPECT_EQ(FindFilterIndex("Units|*.pas", ".txt"), 0);

    const TTempDirectory dir;
    WriteFile(dir / "a.inc", "");
    EXPECT_EQ(FileSearchExt(dir / "a", "*.pas;*.inc"), dir / "a.inc");
    // When no candidate exists, the first extension in the list is used.
    EXPECT_EQ(FileSearchExt(dir / "b", "*.pas;*.inc"), dir / "b.pas");
}

TEST(FileNames, CompoundExtensionsCountWhileRegistered) {
    RegisterCompoundExtensions({".sproj.local"});
    EXPECT_EQ(ExtractCompoundFileExt("a.SProj.local"), ".SProj.local");
    // A double ending counts as one extension just when it is registered; ".b.local" is not, so
    // ".local" alone is returned.
    EXPECT_EQ(ExtractCompoundFileExt("a.b.local"), ".local");
    EXPECT_EQ(ChangeCompoundFileExt("a.sproj.local", ".x"), "a.x");
    UnregisterCompoundExtensions({".sproj.local"});
    EXPECT_EQ(ExtractCompoundFileExt("a.sproj.local"), ".local");
}

TEST(FileNames, RefusesInvalidNames) {
    // A colon passes as part of a drive, but "ab:c" below is refused.
    for (const char* name : {"/a b/ü.pas", "c:\\a.pas"})
        EXPECT_TRUE(IsValidFileName(name)) << name;
    for (const std::string& name : TStrings{"a?.pas", "ab:c", "a\tb", std::string(261, 'a')})
        EXPECT_THROW(CheckValidFileName(name), ENonAIRException) << name;
}

TEST(FileNames, CompactsPathsAroundTheName) {
    EXPECT_EQ(CompactPath("/höme/me/src/a.pas", 18), "/höme/me/src/a.pas");
    // Lengths count characters, not bytes: "/hö", "..." and "/a.pas" make 3 + 3 + 6 = 12. When the
    // name itself is too long, as in the next case, it is cut as well.
    EXPECT_EQ(CompactPath("/höme/me/src/a.pas", 12), "/hö.../a.pas");
    EXPECT_EQ(CompactPath("/home/a long name.pas", 10), ".../a l...");
}

TEST(BackupFiles, HistoryIsNumberedAndTrimmedOneCopyAtATime) {
    InitAppIniFile();
    const TTempDirectory dir;
    // Brackets and "%d" have a meaning in search patterns and format strings; here they must be
    // taken literally.
    const std::string file = dir / "U[1]%d.pas", base = dir / "__history/U[1]%d.pas";
    EXPECT_EQ(MakeBackupFileName(file, false), dir / "U[1]%d.~pas");
    EXPECT_EQ(MakeBackupFileName(file, true), base + ".~1~");

    // The numbers must be compared as numbers: as text, "~9~" would sort after "~10~". The next
    // copy is 11, one above the highest, and the gap at 1 is not filled.
    for (const char* ending : {".~2~", ".~9~", ".~10~"})
        WriteFile(base + ending, "");
    // Differs in the case of its first letter alone, so it belongs to another file and must be
    // neither counted nor deleted.
    WriteFile(dir / "__history/u[1]%d.pas.~1~", "another file's");
    // With a limit of two, asking for a new name also trims the history: copy 2 goes, 9 and 10
    // stay.
    const TScopedValue level(FileBackupLevel, 2);
    EXPECT_EQ(MakeBackupFileName(file, true), base + ".~11~");
    EXPECT_THAT(GetBackupFiles(base), ElementsAre(base + ".~9~", base + ".~10~"));
    EXPECT_EQ(GetBackupIdent(base + ".~10~"), "~10~");
    // Only a numbered copy is never overwritten; the plain backup is replaced by the next.
    for (const auto& [name, numbered] : {std::pair{base + ".~10~", true},
                                         {dir / "U[1]%d.~pas", false},
                                         {base + ".~~", false},
                                         {base + ".~1x~", false}})
        EXPECT_EQ(IsNumberedBackup(name), numbered) << name;

    // Once offered as a service, it is given the list of copies and decides what to delete. It
    // deletes nothing, so the list it saw still matches the folder.
    struct TTrimmer : IBackupHistoryTrimmer {
        void DeleteOldBackupFile(const std::string&, const TStrings& all) override { Offered = all; }
        TStrings Offered;
    };
    InitPersonalityServices();
    const TFinally done([] { DonePersonalityServices(); });
    TOfferedService options;
    const auto trimmer = New<TTrimmer>();
    options.Add(trimmer);
    MakeBackupFileName(file, true);
    EXPECT_EQ(trimmer->Offered, GetBackupFiles(base));

    struct TNoBackups : IBackupOptions {
        bool CreateBackups() override { return false; }
    };
    // When the options turn backups off, a request for a numbered copy falls back to the plain
    // name beside the file.
    options.Add(New<TNoBackups>());
    EXPECT_EQ(MakeBackupFileName(file, true), dir / "U[1]%d.~pas");
}

/// Two IDEs that keep copies of one file at the same time each keep every one of theirs: none takes a number that the
/// other holds, whether the old file is linked or copied.
TEST(BackupFiles, TwoProcessesKeepingCopiesOfOneFileLoseNone) {
    InitAppIniFile();
    const TTempDirectory dir;
    const std::string file = dir / "Unit1.pas";
    WriteFile(file, "unit Unit1;");
    // Well above the 80 copies made in total, so that trimming cannot be mistaken for a lost copy.
    const TScopedValue level(FileBackupLevel, 1000);
    constexpr int CopiesEach = 40;
    const auto keep = [&] {
        for (int copy = 0; copy < CopiesEach; ++copy)
            KeepAsBackup(file, MakeBackupFileName(file, true));
        FinishWritesAside();
    };
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        keep();
        // Leaves without running destructors; otherwise the child would delete the temporary
        // folder that the parent is still using, and go on to run further tests.
        _exit(0);
    }
    keep();
    int status = 0;
    // The child must have finished before the copies are counted.
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const TStrings copies = GetBackupFiles(dir / "__history/Unit1.pas");
    EXPECT_EQ(copies.size(), size_t{2 * CopiesEach});
    for (const std::string& copy : copies)
        EXPECT_EQ(ReadFile(copy), "unit Unit1;") << copy;
}

TEST(BackupFiles, ReportsAFolderThatCannotBeMade) {
    InitAppIniFile();
    const TTempDirectory dir;
    // A plain file occupies the folder's name, so the folder cannot be created.
    WriteFile(dir / "__history", "");
    EXPECT_THAT([&] { MakeBackupFileName(dir / "a.pas", true); },
                ThrowsMessage<ENonAIRException>(StartsWith("Unable to create backup folder")));
}

}  // namespace
}  // namespace tavrin
