#pragma once

#include <string>
#include <string_view>

#include "base/FlagSet.h"
#include "base/Text.h"

/// Stored paths, which may hold "$(NAME)" macros, and ";"-separated lists of them. Safe on any thread.
namespace tavrin {

using TNameValueHash = TTextMap<std::string>;

/// The macro for the installation's directory.
std::string RootMacro();
/// A macro takes its value from the table, as it stands there, or else from the environment, whose values may hold
/// macros in turn. An unknown one becomes "%NAME%".
std::string ExpandRootMacro(std::string_view text, const TNameValueHash* values = nullptr);
/// Puts the macro back for the installation's directory, or with `exeRelative` preferably for the executable's.
std::string CollapseRootMacro(std::string_view text, bool exeRelative = false);
/// These also make the names absolute.
std::string ExpandRootFileName(std::string_view fileName);
std::string ExpandRootFileNames(std::string_view fileNames, const TNameValueHash* values = nullptr);
/// Replaces each "%NAME%" by its value, which is empty for an unknown one.
std::string ExpandEnvironment(std::string_view text);

/// Finds a file as it is named, else along the path. The answer has the root macro where it fits, and may be empty.
std::string PathSearch(std::string_view fileName, std::string_view searchPath);
std::string PathSearchOnly(std::string_view fileName, std::string_view searchPath);

/// Whether it is absolute once its quotes are stripped and its macros expanded.
bool IsAbsoluteMacroPath(std::string_view path);
/// Expands the macros of both. An empty path stays empty.
std::string MakeAbsolutePath(std::string_view baseDirectory, std::string_view path);
/// Whether two files lie in the same top-level folder.
bool CommonBaseDir(std::string_view a, std::string_view b);
/// Relative to the base file's directory if they have a common base, else unchanged.
std::string MakeRelativePath(std::string_view baseFileName, std::string_view path, bool expandMacros = false);

/// The forms that MakeRelativeDir may choose.
struct TRelativeForms {
    bool Relative = true;
    bool UseRootMacro = false;
    /// Relative only if the two have a common base.
    bool RequireCommonBase = true;
    /// "$(SystemRoot)", if the environment defines it. Not considered beside UseRootMacro.
    bool UseSystemRoot = false;
};
/// The form in which to store a directory or file so that it survives a move of the base file or of the installation.
std::string MakeRelativeDir(std::string_view baseFileName, std::string_view directory, TRelativeForms forms = {});
/// MakeRelativePath for each item of a list.
std::string MakeRelativeFileNames(std::string_view baseFileName, std::string_view fileNames);
/// The list as the text of a project file's element: relative names, each on an indented line.
std::string MakeRelativeFileNamesText(std::string_view baseFileName, std::string_view fileNames);

/// Whether an entry of the path names the directory, in whatever form.
bool DirInPath(std::string_view path, std::string_view directory, std::string_view baseDirectory = {});

/// WarnDups and NoDeleteProjectDir are for callers to act on.
enum class TCleanupOption { NoRelative, DelNotFound, WarnDups, KeepDups, ExpandDir, NoDeleteProjectDir };
using TCleanupOptions = TFlagSet<TCleanupOption>;

/// Drops repeated entries and gives those below the installation the root macro. Others keep their spelling, unless
/// ExpandDir is set.
std::string CleanUpPath(std::string_view path, std::string_view baseDirectory, TCleanupOptions options = {});

}  // namespace tavrin
