#pragma once

#include "base/Text.h"

/// What lies in a directory, sorted by name. A directory that cannot be read is empty.
namespace tavrin {

/// The name behind the directory, with one separator between them if there are both.
std::string JoinDirName(std::string_view directory, std::string_view name);

/// The full names of the files that match one of the masks, hidden ones too.
TStrings ListDirectoryFiles(std::string_view directory, const TStrings& masks);

/// Their paths from the directory on, each behind `baseDirectory`. Those whose names start with a dot are left out,
/// and links are not entered. Throws when it has found `limit` of them.
TStrings FindSubdirectoriesInDirectory(std::string_view directory, std::string_view baseDirectory, int limit,
                                       bool recurse);

/// These two stop at the first that they find.
bool HasMatchingFile(std::string_view directory, const TStrings& masks);
bool HasSubdirectory(std::string_view directory);

inline constexpr char _sNewFolderName[] = "NewFolder%d";
/// The full name with the lowest number that nothing in the directory has.
std::string NewFolderName(std::string_view directory, std::string_view pattern = _sNewFolderName);

}  // namespace tavrin
