/*
 * Lists files and folders of a directory, answers quick questions about its content, and finds
 * free folder names. The lists and the quick questions share the same two filters, so both agree
 * on what counts as a match. The lists read the whole directory, while the questions walk it only
 * up to the first hit.
 */
#include "tavrin/project-manager/disk/DirectoryScan.h"

#include <algorithm>
#include <filesystem>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Exceptions.h"

namespace tavrin {

namespace {

bool IsListedFile(const TFileInfo& entry, const TStrings& masks) {
    return !entry.IsDirectory &&
           std::ranges::any_of(masks, [&](const auto& mask) { return MatchesMask(entry.Name, mask); });
}

bool IsListedDirectory(const TFileInfo& entry) {
    return entry.IsDirectory && !entry.Name.starts_with('.');
}

// Errors are collected in a code instead of being thrown, so a directory that cannot be opened, or
// fails halfway, answers false unless a match came first.
bool HasEntry(std::string_view directory, const auto& matches) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        // The type query has a code of its own, because an error in the loop's code would end the
        // walk at one bad link. An entry whose type cannot be read counts as a file.
        std::error_code brokenLink;
        if (matches(TFileInfo{.Name = entry->path().filename(), .IsDirectory = entry->is_directory(brokenLink)}))
            return true;
    }
    return false;
}

}  // namespace

std::string JoinDirName(std::string_view directory, std::string_view name) {
    return name.empty() ? std::string(directory) : Concat({IncludeTrailingPathDelimiter(directory), name});
}

TStrings ListDirectoryFiles(std::string_view directory, const TStrings& masks) {
    TStrings files;
    for (const auto& entry : ListDirectory(directory))
        if (IsListedFile(entry, masks))
            files.push_back(JoinDirName(directory, entry.Name));
    return files;
}

TStrings FindSubdirectoriesInDirectory(std::string_view directory, std::string_view baseDirectory, int limit,
                                       bool recurse) {
    TStrings found;
    // The path is relative to the scanned directory and empty at the start. With base "src", a
    // folder "a" that holds "b" gives "src/a" and then "src/a/b", each parent ahead of what is
    // below it.
    const std::function<void(const std::string&)> scan = [&](const std::string& path) {
        for (const auto& entry : ListDirectory(JoinDirName(directory, path))) {
            if (!IsListedDirectory(entry))
                continue;
            const std::string below = JoinDirName(path, entry.Name);
            found.push_back(JoinDirName(baseDirectory, below));
            // The test follows the insertion, so a limit of 3 throws at the third folder, and a
            // list that is returned holds at most two. What was found until then is lost with the
            // exception.
            if (std::ssize(found) >= limit)
                throw ENonAIRException(Format(
                    "Scan of directory %s was stopped after reaching a limit of %d directories", directory, limit));
            // A link is listed but not followed, so one that points back to a folder above cannot
            // make the scan run in circles.
            if (recurse && !entry.IsLink)
                scan(below);
        }
    };
    scan({});
    return found;
}

bool HasMatchingFile(std::string_view directory, const TStrings& masks) {
    return HasEntry(directory, [&](const TFileInfo& entry) { return IsListedFile(entry, masks); });
}

bool HasSubdirectory(std::string_view directory) {
    return HasEntry(directory, IsListedDirectory);
}

std::string NewFolderName(std::string_view directory, std::string_view pattern) {
    // A pattern without a place for the number gets it at the end: "Data" is tried as "Data1",
    // then "Data2".
    const std::string numbered = Concat({pattern, ContainsStr(pattern, "%d") ? "" : "%d"});
    for (int number = 1;; ++number) {
        const std::string name = JoinDirName(directory, ReplaceStr(numbered, "%d", std::to_string(number)));
        // A file of that name takes the number just as a folder does. Only the name is worked out
        // here; making the folder is left to the caller.
        if (!GetFileInfo(name))
            return name;
    }
}

}  // namespace tavrin
