#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/IniFile.h"

/// Desktop and layout files on disk. A project's desktop comes with the project, so from anybody.
namespace tavrin {

/// What is missing or no plain file reads as empty. So does a file that cannot be read or is absurdly large, which is
/// moved aside, so that the next save does not write over it, and the user is told.
std::unique_ptr<TMemIniFile> ReadDesktopFile(std::string_view fileName);

/// The same for a file that has no save on its way, which its caller knows: only the disk is asked.
std::unique_ptr<TMemIniFile> ReadDesktopFileOnDisk(std::string_view fileName);

/// Whether the file is there, or a save of it is on its way.
bool DesktopFileExists(std::string_view fileName);

/// Writes a temporary file, shows it to `written`, and only then puts it in the old one's place, keeping a backup if
/// the options ask for one. The backup, the wait for the disk and the new file's taking its place happen on the thread
/// that writes aside, and so do the bytes themselves when there is no `written` to show them to, ReadDesktopFile and
/// PendingWrite reading the new text meanwhile, and `onDisk` is told on this thread once the file is there. A failure
/// to begin throws; one aside is shown, the old file stays, and `onDisk` is not told. Within a group of this thread the
/// file is saved with that group, whose owner answers for it.
void WriteDesktopFile(std::string_view fileName, const TMemIniFile& desktop,
                      const std::function<void(const std::string& tempName)>& written = {},
                      std::function<void()> onDisk = {});

/// The same for a named layout, which nobody is shown: all of it happens aside, the temporary file made there too,
/// and ReadDesktopFile and PendingWrite read the new text meanwhile. What the file and its folder tell of a failure
/// throws at once; a failure aside is shown. Either leaves the old file as it was.
void WriteLayoutFile(std::string_view fileName, const TMemIniFile& layout);

/// Those n below the stored count for which the section has a key prefix + n, in rising order.
std::vector<int> NumberedKeys(const TCustomIniFile& desktop, std::string_view section, std::string_view prefix,
                              std::string_view countKey);

}  // namespace tavrin
