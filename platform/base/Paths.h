#pragma once

#include <string>
#include <string_view>

/// File names as text; nothing here touches the disk. Both "/" and "\" are read as separators, and "/" is written.
/// Paths compare exactly; extensions ignore case.
inline namespace tessel {

constexpr bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }
bool IsAbsolutePath(std::string_view path);

/// "/a/b.pas" has the path "/a/", the directory "/a", the name "b.pas", the stem "b" and the extension ".pas".
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileDir(std::string_view path);
std::string ExtractFileName(std::string_view path);
std::string ExtractFileStem(std::string_view path);
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view extension);
bool HasExtension(std::string_view path, std::string_view extension);

/// An empty path stays empty, and the root stays "/".
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
/// `name` below `directory`; an absolute name stands for itself.
std::string JoinPath(std::string_view directory, std::string_view name);

/// With "/" for every separator.
std::string NativePath(std::string_view path);
/// With "\" for every separator if it is relative, as project files and Pascal sources have it.
std::string StoredPath(std::string_view path);
/// Without ".", ".." and repeated separators. A trailing separator stays.
std::string NormalizePath(std::string_view path);
/// Absolute and normalized. Without a base it is the directory that the process started in. Empty stays empty.
std::string ExpandFileName(std::string_view path, std::string_view baseDirectory = {});
/// The way from a directory to a path, both absolute.
std::string ExtractRelativePath(std::string_view baseDirectory, std::string_view path);

int CompareFileName(std::string_view a, std::string_view b);
bool SameFileName(std::string_view a, std::string_view b);
/// Whether the path is the directory or lies below it. "/src2" is not in "/src".
bool IsInDirectory(std::string_view path, std::string_view directory);

}  // namespace tessel
