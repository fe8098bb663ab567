#pragma once

#include <functional>
#include <string>
#include <string_view>

/// Work on files and directory trees, with the messages that the user is to see.
namespace tavrin {

inline constexpr std::string_view _PATHTEXT_TEMPDIR = "Temporary Generated Files";
inline constexpr std::string_view _PATHTEXT_GENDIR = "Generated Source";

/// Replaces the destination as a whole or not at all.
void UIFileCopy(std::string_view source, std::string_view destination, bool keepDate);
/// As UIFileCopy, keeping the date, but the copy's bytes reach the disk on the thread that writes aside: the copy has
/// its name and its bytes at once, and RunAside's work runs once they are durable. A replaced file comes back should
/// they not get there.
void UIFileCopyAside(std::string_view source, std::string_view destination);
/// Never replaces a file. Throws "Unable to rename", saying why.
void CheckedRenameFile(std::string_view oldName, std::string_view newName);
/// "Unable to rename" with the reason that the system gave: a name that is taken is said to exist.
std::string RenameRefusal(std::string_view oldName, std::string_view newName, int error);

enum class TReplaceAnswer { Replace, Skip, Cancel };
using TReplaceQuestion = std::function<TReplaceAnswer(const std::string& existingFile)>;

/// Copies the files that match the mask, and all folders whose names do not start with a dot. With `prompt` the user
/// is asked before a file is replaced. False when cancelled. The copies reach the disk aside, as UIFileCopyAside's.
bool TreeCopy(std::string_view source, std::string_view destination, std::string_view mask, bool prompt);
bool TreeCopy(std::string_view source, std::string_view destination, bool prompt);
bool TreeCopyAsking(std::string_view source, std::string_view destination, std::string_view mask,
                    const TReplaceQuestion& ask);
/// Spares the folders whose names start with a dot, and throws when anything is left. Links are not followed.
void TreeDel(std::string_view directory);

using TFileEvent = std::function<void(const std::string& path, bool isDirectory)>;
/// Reports a directory and all below it, each directory before or after its contents. A link counts as a file.
void ScanFiles(std::string_view directory, bool parentsFirst, const TFileEvent& report);

/// The owner's account name, or number if it has none. Throws EOSError.
std::string GetFileOwner(std::string_view fileName);
/// Judges by the first bytes. False for a file that cannot be read.
bool IsBinaryFile(std::string_view fileName);
bool IsExecutableFile(std::string_view fileName);

}  // namespace tavrin
