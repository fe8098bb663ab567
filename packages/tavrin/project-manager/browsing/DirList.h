#pragma once

#include "tavrin/services/files/RootMacros.h"

namespace tavrin {

/// A search path that grows so that files are found on it. Its entries stay as they were written; relative ones count
/// from the current directory, which is that of a package or project and is searched first.
class TDirList {
public:
    TDirList(std::string currentDir, std::string dirList, TNameValueHash macros = {});

    /// Separated by ";".
    const std::string& DirList() const { return FDirList; }
    /// Open documents then count as files. A name without an extension is looked for among them with this one.
    void EnableModuleSearch(std::string extension) { FModuleExtension = std::move(extension); }

    void Add(std::string_view directory);
    /// Adds it unless an entry names it.
    void IncludePath(std::string_view directory);
    /// Includes the file's directory. Throws when its bare name would lead to another file.
    void IncludePathOfFile(std::string_view fileName);
    /// The same for a file that is yet to be written.
    void IncludePathOfNewFile(std::string_view fileName);

    bool LookForFile(const std::string& fileName) const;
    /// These answer a full name, or an empty one.
    std::string SearchForFileInCurrentDir(std::string_view fileName) const;
    std::string SearchForFile(std::string_view fileName) const;
    std::string SearchForPath(std::string_view directory) const;

private:
    std::string Expand(std::string_view path) const;
    TStrings Directories() const;

    std::string FCurrentDir;
    std::string FDirList;
    TNameValueHash FMacros;
    std::optional<std::string> FModuleExtension;
    std::string FNewFile;
};

}  // namespace tavrin
