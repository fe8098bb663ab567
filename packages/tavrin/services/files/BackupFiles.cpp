#include "tavrin/services/files/BackupFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Utf8.h"
#include "base/WritesAside.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {

int FileBackupLevel = 10;

namespace {

constexpr std::string_view Digits = "0123456789";

/// The last run of digits in the name's ".~...~" ending, or 0.
int64_t BackupNumber(std::string_view name) {
    name = name.substr(name.rfind(".~"));
    name = name.substr(0, name.find_last_of(Digits) + 1);
    return StrToIntDef(name.substr(name.find_last_not_of(Digits) + 1), 0);
}

std::string MakeHistoryFileName(const std::string& fileName) {
    const std::string folder = ExtractFilePath(fileName) + BackupDirectory + '/';
    try {
        ForceDirectories(folder);
    } catch (const EOSError&) {
        throw ENonAIRException(Format("Unable to create backup folder '%s'", folder));
    }

    const std::string baseName = folder + ExtractFileName(fileName);
    const TStrings backups = GetBackupFiles(baseName);
    if (backups.empty())
        return baseName + ".~1~";
    if (std::ssize(backups) >= FileBackupLevel) {
        if (const auto trimmer = Service<IBackupHistoryTrimmer>())
            trimmer->DeleteOldBackupFile(fileName, backups);
        else
            DeleteFile(backups.front());
    }
    return Format("%s.~%d~", baseName, BackupNumber(backups.back()) + 1);
}

/// The copy after `taken`, which a file holds already: above it and above every copy beside it.
std::string NextBackupFileName(std::string_view taken) {
    const std::string baseName(taken.substr(0, taken.rfind(".~")));
    const TStrings backups = GetBackupFiles(baseName);
    const int64_t highest = std::max(BackupNumber(taken), backups.empty() ? 0 : BackupNumber(backups.back()));
    return Format("%s.~%d~", baseName, highest + 1);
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
/// to take the copy). Answers the name it took, or nothing where the file cannot be linked.
std::optional<std::string> LinkAsBackup(const std::string& fileName, std::string backup, bool numbered) {
    for (;;) {
        if (!numbered && !DeleteFile(backup))
            return std::nullopt;
        if (link(fileName.c_str(), backup.c_str()) == 0)
            return backup;
        if (errno != EEXIST || !numbered)
            return std::nullopt;
        backup = NextBackupFileName(backup);
    }
}

}  // namespace

std::string KeepAsBackup(std::string_view fileName, std::string backup) {
    const bool numbered = IsNumberedBackup(backup);
    // A write still on its way to the file is what it holds, which its name does not show yet.
    std::optional<std::string> pending = PendingWrite(fileName);
    if (!pending && HasNoOtherName(fileName))
        if (auto linked = LinkAsBackup(std::string(fileName), backup, numbered))
            return std::move(*linked);
    // A file with names elsewhere, which would share the backup, a symbolic link, or a file on a file system without
    // links, is copied, and the copy reaches the disk aside.
    std::string bytes = pending ? std::move(*pending) : ReadFile(fileName);
    auto copy = std::make_unique<TSafeFileStream>(backup, TSafeFileStream::TAccess::OwnerOnly);
    copy->Write(bytes);
    struct stat status{};
    if (stat(std::string(fileName).c_str(), &status) == 0)
        chmod(copy->TemporaryName().c_str(), (status.st_mode & ACCESSPERMS) | S_IWUSR);
    FileSetAge(copy->TemporaryName(), FileAge(fileName));
    if (!numbered) {
        CommitAside(std::move(copy), std::move(bytes));
        return backup;
    }
    int written;
    while ((written = copy->CommitWithoutWaitingAsNew(backup)) < 0)
        backup = NextBackupFileName(backup);
    RunAside([written, backup] { TSafeFileStream::FinishWithoutWaiting(written, backup); });
    return backup;
}

bool IsNumberedBackup(std::string_view backupFileName) {
    const size_t mark = backupFileName.rfind(".~");
    if (mark == std::string_view::npos)
        return false;
    const std::string_view number = backupFileName.substr(mark + 2);
    return number.size() >= 2 && number.ends_with('~') && number.find_first_not_of(Digits) == number.size() - 1;
}

bool BackupsWanted() {
    const auto options = Service<IBackupOptions>();
    return !options || options->CreateBackups();
}

std::string MakeBackupFileName(std::string_view fileName, bool useHistory) {
    if (useHistory && BackupsWanted())
        return MakeHistoryFileName(std::string(fileName));
    const std::string extension = ExtractFileExt(fileName);
    return ChangeFileExt(fileName, ".~" + (extension.empty() ? extension : extension.substr(1)));
}

TStrings GetBackupFiles(std::string_view baseName) {
    // Not a mask: that would ignore case, and read brackets in the name as a set.
    const std::string folder = ExtractFilePath(baseName), prefix = ExtractFileName(baseName) + ".~";
    TStrings backups;
    for (const TFileInfo& entry : ListDirectory(folder))
        if (!entry.IsDirectory && entry.Name.size() > prefix.size() && entry.Name.starts_with(prefix) &&
            entry.Name.ends_with('~'))
            backups.push_back(folder + entry.Name);
    std::ranges::sort(backups, {}, BackupNumber);
    return backups;
}

std::string GetBackupIdent(std::string_view backupFileName) {
    const size_t lastMark = backupFileName.rfind('~');
    if (lastMark == std::string_view::npos)
        return std::string(backupFileName.substr(LeftChars(backupFileName, 1).size()));
    return std::string(backupFileName.substr(backupFileName.find_last_not_of("~0123456789", lastMark) + 1));
}

}  // namespace tavrin
