#include "tavrin/services/files/BackupFiles.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Utf8.h"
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

}  // namespace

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
