#include "tavrin/services/files/EditorStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/files/EncodingFilters.h"
#include "tavrin/services/files/VirtFile.h"

namespace tavrin {
namespace {

using TWriter = std::function<void(TStream&)>;

void CheckWritable(TVirtualFileSystem& fileSystem, std::string_view fileName) {
    if (fileSystem.IsReadonly(fileName))
        throw EEditorStreamError(Format("File %s is read-only", fileName));
}

std::string PrepareBackup(TVirtualFileSystem& fileSystem, std::string_view fileName) {
    std::string backup = fileSystem.GetBackupFileName(fileName);
    CheckWritable(fileSystem, backup);
    return backup;
}

Ref<TVirtualStream> Fill(TVirtualFileSystem& fileSystem, std::string_view fileName, TTimeStamp age,
                         const TWriter& write) {
    auto stream = fileSystem.GetFileStream(fileName, TOpenMode::Create);
    write(*stream);
    if (age != NoTime)
        stream->SetModifyTime(age);
    return stream;
}

/// Whether the file has no name but its own, apart from the copy that the files saved with it keep until they stand.
bool HasNoOtherName(std::string_view fileName) {
    struct stat status{};
    if (lstat(std::string(fileName).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    TSaveTogether* group = TSaveTogether::Current();
    return status.st_nlink == 1 || (group && group->KeepsTheOldFile(fileName));
}

/// The old file takes the backup's name as well: once the new file has replaced it, the backup is the old file
/// itself, neither read nor written again (a large unit's save copied it on the main thread, and waited for the disk
/// to take the copy). A file with names elsewhere, which would share the backup, a symbolic link, or a file on a file
/// system without links, is copied, and the copy reaches the disk aside.
void KeepAsBackup(std::string_view fileName, const std::string& backup) {
    if (HasNoOtherName(fileName) && DeleteFile(backup) && link(std::string(fileName).c_str(), backup.c_str()) == 0)
        return;
    std::string bytes = ReadFile(fileName);
    auto copy = std::make_unique<TSafeFileStream>(backup, TSafeFileStream::TAccess::OwnerOnly);
    copy->Write(bytes);
    struct stat status{};
    if (stat(std::string(fileName).c_str(), &status) == 0)
        chmod(copy->TemporaryName().c_str(), (status.st_mode & ACCESSPERMS) | S_IWUSR);
    FileSetAge(copy->TemporaryName(), FileAge(fileName));
    CommitAside(std::move(copy), std::move(bytes));
}

/// The disk's streams replace their file in one step, so the file is never missing.
void WriteToDisk(TVirtualFileSystem& disk, std::string_view fileName, TTimeStamp age, bool keepBackup,
                 const TWriter& write) {
    auto stream = Fill(disk, fileName, age, write);
    std::string backup = keepBackup ? PrepareBackup(disk, fileName) : "";
    if (keepBackup)
        KeepAsBackup(fileName, backup);
    TFinally undo([&] {
        if (keepBackup)
            DeleteFile(backup);
    });
    stream->Commit();
    undo.Dismiss();
}

void Move(TVirtualFileSystem& fileSystem, std::string_view from, std::string_view to) {
    if (fileSystem.FileExists(from) && !fileSystem.RenameFile(from, to))
        throw EEditorStreamError(Format("Unable to rename '%s' to '%s'", from, to));
}

void WriteByRenaming(TVirtualFileSystem& fileSystem, std::string_view fileName, TTimeStamp age, bool keepBackup,
                     const TWriter& write) {
    std::string backup = keepBackup ? PrepareBackup(fileSystem, fileName) : "";
    std::string temporary = fileSystem.GetTempFileName(fileName);
    TFinally discard([&] { fileSystem.DeleteFile(temporary); });
    Fill(fileSystem, temporary, age, write)->Commit();

    // Such a file system replaces nothing, so the old file steps aside until the new one has its name.
    std::string aside = backup.empty() ? temporary + ".old" : backup;
    fileSystem.DeleteFile(aside);
    Move(fileSystem, fileName, aside);
    TFinally putBack([&] { Move(fileSystem, aside, fileName); });
    Move(fileSystem, temporary, fileName);
    putBack.Dismiss();
    discard.Dismiss();
    if (backup.empty())
        fileSystem.DeleteFile(aside);
}

}  // namespace

bool WriteEditorTextAside(std::string_view fileName, TVirtualFileSystem& fileSystem, TTimeStamp& age,
                          TTimeStamp& diskAge, qvreditu::TTextSnapshot text, std::function<void()> ended) {
    TSaveTogether* group = TSaveTogether::Current();
    const std::optional<TStoredForm> form = StoredFormOf(fileSystem.GetFilter());
    if (!group || !fileSystem.GetIDString().empty() || !form || age == NoTime)
        return false;
    // Whether a character would be lost is asked here, where the user can be asked in turn; it costs a look at the
    // text, not its conversion. A character cut by the end of a piece sends the text the usual way.
    const auto whole = [&](const qvreditu::TTextSnapshot::TPiece& piece) {
        return EncodesWithoutLoss(piece.Bytes, form->Encoding);
    };
    if (!form->LossAllowed && !std::ranges::all_of(text.Pieces, whole))
        return false;
    CheckWritable(fileSystem, fileName);
    const bool keepBackup = age != diskAge && fileSystem.FileExists(fileName) && BackupsWanted();
    auto file = std::make_unique<TSafeFileStream>(fileName);
    std::string backup;
    bool madeHistory = false;
    if (keepBackup) {
        const std::string history = ExtractFilePath(fileName) + BackupDirectory;
        const bool hadHistory = DirectoryExists(history);
        backup = PrepareBackup(fileSystem, fileName);
        KeepAsBackup(fileName, backup);
        madeHistory = !hadHistory && DirectoryExists(history);
    }
    group->WriteWhenDone(
        std::move(file),
        [text = std::move(text), form = *form, age, backup, madeHistory](TSafeFileStream& made) {
            try {
                std::string joined;
                joined.reserve(static_cast<size_t>(text.Size));
                text.Write([&](std::string_view bytes) { joined += bytes; });
                made.Write(form.Store(joined));
                // Dated before it takes its name, so that the file never shows another date.
                FileSetAge(made.TemporaryName(), age);
            } catch (...) {
                // The old file stands: its backup goes, as it does where a save fails as it writes.
                if (!backup.empty() && DeleteFile(backup) && madeHistory)
                    rmdir(ExtractFileDir(backup).c_str());
                throw;
            }
        },
        std::move(ended));
    diskAge = age;
    return true;
}

void WriteEditorStream(std::string_view fileName, TVirtualFileSystem& fileSystem, TTimeStamp& age, TTimeStamp& diskAge,
                       const TWriter& write) {
    CheckWritable(fileSystem, fileName);
    bool keepBackup =
        age != NoTime && age != diskAge && fileSystem.FileExists(fileName) && BackupsWanted();
    if (fileSystem.GetIDString().empty())
        WriteToDisk(fileSystem, fileName, age, keepBackup, write);
    else
        WriteByRenaming(fileSystem, fileName, age, keepBackup, write);
    age = diskAge = fileSystem.FileAge(fileName);
}

}  // namespace tavrin
