#include "tavrin/services/files/EditorStream.h"

#include <unistd.h>

#include <cerrno>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/files/EncodingFilters.h"
#include "tavrin/services/files/FileUtils.h"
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

/// The disk's streams replace their file in one step, so the file is never missing.
void WriteToDisk(TVirtualFileSystem& disk, std::string_view fileName, TTimeStamp age, bool keepBackup,
                 const TWriter& write) {
    auto stream = Fill(disk, fileName, age, write);
    std::string backup = keepBackup ? PrepareBackup(disk, fileName) : "";
    if (keepBackup)
        backup = KeepAsBackup(fileName, backup);
    TFinally undo([&] {
        if (keepBackup)
            DeleteFile(backup);
    });
    stream->Commit();
    undo.Dismiss();
}

void Move(TVirtualFileSystem& fileSystem, std::string_view from, std::string_view to) {
    if (!fileSystem.FileExists(from))
        return;
    errno = 0;
    if (fileSystem.RenameFile(from, to))
        return;
    if (const int error = errno)
        throw EEditorStreamError(RenameRefusal(from, to, error));
    throw EEditorStreamError(
        Format("Unable to rename '%s' to '%s': the file system '%s' refused it.", from, to, fileSystem.GetIDString()));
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
        backup = KeepAsBackup(fileName, PrepareBackup(fileSystem, fileName));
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
    bool keepBackup = age != NoTime && age != diskAge && fileSystem.FileExists(fileName) && BackupsWanted();
    if (fileSystem.GetIDString().empty())
        WriteToDisk(fileSystem, fileName, age, keepBackup, write);
    else
        WriteByRenaming(fileSystem, fileName, age, keepBackup, write);
    age = diskAge = fileSystem.FileAge(fileName);
}

}  // namespace tavrin
