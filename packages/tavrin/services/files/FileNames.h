#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/Paths.h"

/// How the IDE completes and classifies file names. Plain comparing and splitting is in base/Paths.h.
namespace tavrin {

bool SameExt(std::string_view a, std::string_view b);
/// Compares the names after making them absolute.
bool SameFile(std::string_view a, std::string_view b);
/// Compares two directories, with or without a trailing separator.
bool SamePath(std::string_view a, std::string_view b);

/// The absolute form of a path that may be relative to the directory of a file. An empty path means that directory.
std::string QualifyPath(std::string_view baseFileName, std::string_view path);
inline std::string ExpandRelativePath(std::string_view path, std::string_view baseFileName) {
    return QualifyPath(baseFileName, path);
}
/// Qualifies each item of a ";"-separated list and drops the empty ones.
std::string QualifyAllPaths(std::string_view baseFileName, std::string_view paths);
/// The same for a list with blanks and line breaks around its items.
std::string ExpandRelativeFileNames(std::string_view baseFileName, std::string_view fileNames);

struct TFileNameParts {
    std::string Path, Name, Extension;
};
/// "/a/b.pas" is "/a/", "b" and ".pas".
TFileNameParts SplitFilename(std::string_view fileName);
/// With a trailing separator.
std::string ExtractParentDirectory(std::string_view directory);
/// The name as the disk spells its last part, if the file exists in any case.
std::string CorrectFileNameCase(std::string_view fileName);
/// The way from one place to another, starting with "./" or "../". Answers `to` unless both are absolute.
std::string PathRelativePathTo(std::string_view from, std::string_view to, bool fromIsDirectory, bool toIsDirectory);

/// Of a dialog filter "description|*.a;*.b|description|*.c": the masks of a pair, counting from 1.
std::string ExtractExtList(std::string_view filter, int index);
/// Of masks "*.a;*.b": an extension with its dot, counting from 0. "*.*" has none.
std::string ExtractExtension(std::string_view masks, int index);
/// The name with the first of the masks' extensions that makes it an existing file, else with the very first.
std::string FileSearchExt(std::string_view name, std::string_view masks);
/// The first pair of a dialog filter that shows files with the extension, counting from 1; 0 when none does.
int FindFilterIndex(std::string_view filter, std::string_view extension);

/// A compound extension has more than one dot, and counts as one only while it is registered.
void RegisterCompoundExtensions(std::initializer_list<std::string_view> extensions);
void UnregisterCompoundExtensions(std::initializer_list<std::string_view> extensions);
/// The compound extension, else the plain one.
std::string ExtractCompoundFileExt(std::string_view fileName);
std::string ChangeCompoundFileExt(std::string_view fileName, std::string_view extension);

bool IsProjectGroupFileExt(std::string_view extension);
/// Whether a loaded personality keeps projects in such files.
bool IsProjectFileExt(std::string_view extension);

/// Whether a project file can name it on every platform.
bool IsValidFileName(std::string_view name);
/// Throws for an invalid name, but lets an empty one pass.
void CheckValidFileName(std::string_view name);

/// Creates an empty file with an unused name in the IDE's temporary directory.
std::string GetTemporaryFile(std::string_view prefix);
/// Where new projects go unless the user says otherwise.
std::string GetDefaultProjectCreatorDir();

}  // namespace tavrin
