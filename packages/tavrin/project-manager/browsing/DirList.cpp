/*
 * Keeps a search path as written and compares and searches it in expanded form. Expand gives
 * directories one shape, absolute and without a trailing delimiter, so that plain string
 * comparison can tell whether two are the same.
 */
#include "tavrin/project-manager/browsing/DirList.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/projects/documents/DocModule.h"

namespace tavrin {

TDirList::TDirList(std::string currentDir, std::string dirList, TNameValueHash macros)
    : FCurrentDir(ExcludeTrailingPathDelimiter(currentDir)), FDirList(std::move(dirList)), FMacros(std::move(macros)) {}

std::string TDirList::Expand(std::string_view path) const {
    return ExcludeTrailingPathDelimiter(ExpandFileName(ExpandRootMacro(path, &FMacros), FCurrentDir));
}

TStrings TDirList::Directories() const {
    // A macro may stand for several.
    TStrings directories = SplitList(ExpandRootMacro(FDirList, &FMacros));
    for (auto& directory : directories)
        directory = Expand(directory);
    return directories;
}

void TDirList::Add(std::string_view directory) {
    if (!FDirList.empty() && !FDirList.ends_with(';'))
        FDirList += ';';
    FDirList += ExcludeTrailingPathDelimiter(directory);
}

void TDirList::IncludePath(std::string_view directory) {
    if (std::ranges::count(Directories(), Expand(directory)) == 0)
        Add(directory);
}

void TDirList::IncludePathOfFile(std::string_view fileName) {
    if (ExtractFilePath(fileName).empty())
        return;
    // Looks up the bare name as a later search would. If the current directory is /p and /p/a.pas
    // exists, including lib/a.pas finds the former, and /p differs from /p/lib, so it throws: the
    // earlier file would hide the one meant.
    const std::string found = SearchForFile(ExtractFileName(fileName)), directory = ExtractFileDir(found);
    if (found.empty() || directory == ExtractFileDir(Expand(fileName)))
        return IncludePath(ExtractFileDir(fileName));
    if (directory == FCurrentDir)
        throw ENonAIRException(Format("%s can't be added to this package because another file with the same base name "
                                      "(%s) is already in the directory of the package",
                                      fileName, found),
                               5092);
    throw ENonAIRException(Format("Another file with the same base name (%s) is already on the search path", found),
                           5090);
}

// For the length of the call the file counts as existing. With path "b;c", a new b/u.pas and an
// existing c/u.pas, the search stops at b; otherwise it would find the one in c and throw.
void TDirList::IncludePathOfNewFile(std::string_view fileName) {
    TScopedValue expected(FNewFile, Expand(fileName));
    IncludePathOfFile(fileName);
}

bool TDirList::LookForFile(const std::string& fileName) const {
    if (FModuleExtension && FindDocModule(ExtractFileExt(fileName).empty() ? fileName + *FModuleExtension : fileName))
        return true;
    // FNewFile is empty outside IncludePathOfNewFile, so an empty name must not be allowed to
    // match it.
    return (!fileName.empty() && fileName == FNewFile) || FileExists(fileName);
}

std::string TDirList::SearchForFileInCurrentDir(std::string_view fileName) const {
    const std::string candidate = ExpandFileName(fileName, FCurrentDir);
    return !FCurrentDir.empty() && LookForFile(candidate) ? candidate : "";
}

std::string TDirList::SearchForFile(std::string_view fileName) const {
    if (std::string own = SearchForFileInCurrentDir(fileName); !own.empty())
        return own;
    for (const auto& directory : Directories())
        if (std::string candidate = JoinPath(directory, fileName); LookForFile(candidate))
            return candidate;
    return {};
}

// Tells whether the directory is the current one or on the path; whether it exists on disk is not
// checked.
std::string TDirList::SearchForPath(std::string_view directory) const {
    const std::string wanted = Expand(directory);
    return wanted == FCurrentDir || std::ranges::count(Directories(), wanted) > 0 ? wanted : "";
}

}  // namespace tavrin
