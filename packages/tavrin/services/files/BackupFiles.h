#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "base/Text.h"

/// The names of the copies that are kept when a file is overwritten.
namespace tavrin {

/// How many copies of one file its history holds.
extern int FileBackupLevel;

/// The environment options offer it through `Service<IBackupOptions>()` while they exist; until then a copy is kept.
struct IBackupOptions : virtual IInterface {
    /// Whether the user wants a copy kept of a file that is overwritten.
    virtual bool CreateBackups() = 0;
};

/// Whether to keep a copy of a file that is overwritten.
bool BackupsWanted();

/// Trims a full history in place of the IDE, which would delete the oldest copy; the local file history offers it
/// through `Service<IBackupHistoryTrimmer>()` while it exists.
struct IBackupHistoryTrimmer : virtual IInterface {
    /// The copies of the file, oldest first, of which at least one is to go.
    virtual void DeleteOldBackupFile(const std::string& fileName, const TStrings& backupFiles) = 0;
};

/// "Unit1.~pas"; or, with `useHistory` and the option to create backups, the next "__history/Unit1.pas.~3~". For the
/// latter it creates the folder, throwing if it cannot, and deletes one copy from a full history.
std::string MakeBackupFileName(std::string_view fileName, bool useHistory);
/// Keeps what the file holds now under the backup name, before the file is replaced, and answers the name it took.
/// A numbered copy of a history takes its name in one step, and the next number where a copy holds that one (another
/// IDE's, made since the number was chosen): no copy is ever overwritten, and the copy has its name as this returns,
/// its bytes reaching the disk aside. Any other backup name replaces what was there.
std::string KeepAsBackup(std::string_view fileName, std::string backup);
/// Whether the name is of a numbered copy, "Unit1.pas.~3~".
bool IsNumberedBackup(std::string_view backupFileName);
/// The existing copies for a base such as "/a/__history/Unit1.pas", oldest first.
TStrings GetBackupFiles(std::string_view baseName);
/// "~12~" of "Unit1.pas.~12~".
std::string GetBackupIdent(std::string_view backupFileName);

}  // namespace tavrin
