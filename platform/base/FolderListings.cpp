#include "base/FolderListings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"

inline namespace tessel {
namespace {

/// The folder and the name of a path of plain names, or nothing where a part is empty, "." or "..", which the walk
/// of Files.h takes otherwise.
std::optional<std::pair<std::string, std::string>> SplitPlainPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    // Each part ends at a "/" that closes the path given one more.
    const std::string closed = path + '/';
    for (const std::string_view odd : {"//", "/./", "/../"})
        if (closed.find(odd) != std::string::npos)
            return std::nullopt;
    return std::pair(slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1));
}

/// Names of a folder looked at alone before the folder is listed for the rest: a listing costs about as much as that
/// many looks.
constexpr unsigned LookedAloneBeforeListing = 32;

bool NameIsTaken(const std::string& path) {
    struct stat status{};
    return lstat(path.c_str(), &status) == 0;
}

}  // namespace

TFolderListings::TListing& TFolderListings::Listing(const std::string& folder) {
    if (const auto listed = FFolders.find(folder); listed != FFolders.end())
        return listed->second;
    TListing listing;
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
    while (const dirent* entry = directory ? readdir(directory.get()) : nullptr)
        if (const std::string_view name = entry->d_name; name != "." && name != "..")
            listing.Entries.push_back({std::string(name), entry->d_type, std::nullopt});
    std::sort(listing.Entries.begin(), listing.Entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
    return FFolders.emplace(folder, std::move(listing)).first->second;
}

TFolderListings::TEntry* TFolderListings::Find(const std::string& folder, std::string_view name) {
    auto& [entries, folded] = Listing(folder);
    if (const auto exact =
            std::lower_bound(entries.begin(), entries.end(), name,
                             [](const TEntry& entry, std::string_view wanted) { return entry.Name < wanted; });
        exact != entries.end() && exact->Name == name)
        return &*exact;
    if (!folded) {
        folded.emplace(entries.size());
        std::iota(folded->begin(), folded->end(), size_t{0});
        std::ranges::stable_sort(*folded,
                                 [&](size_t a, size_t b) { return CompareText(entries[a].Name, entries[b].Name) < 0; });
    }
    const auto blind = std::ranges::lower_bound(
        *folded, name, [](std::string_view a, std::string_view b) { return CompareText(a, b) < 0; },
        [&](size_t at) -> std::string_view { return entries[at].Name; });
    return blind != folded->end() && SameText(entries[*blind].Name, name) ? &entries[*blind] : nullptr;
}

const std::string& TFolderListings::ResolveFolder(const std::string& folder) {
    if (const auto resolved = FResolved.find(folder); resolved != FResolved.end())
        return resolved->second;
    std::string resolved;  // Empty where a part of it is missing.
    if (folder == "/" || NameIsTaken(folder)) {
        resolved = folder;
    } else if (const auto split = SplitPlainPath(folder)) {
        const std::string parent = ResolveFolder(split->first);
        if (const TEntry* entry = parent.empty() ? nullptr : Find(parent, split->second))
            resolved = JoinPath(parent, entry->Name);
    }
    return FResolved.emplace(folder, std::move(resolved)).first->second;
}

std::string TFolderListings::FindPathIgnoringCase(std::string_view path) {
    std::string wanted = NativePath(path);
    const auto split = IsAbsolutePath(wanted) ? SplitPlainPath(wanted) : std::nullopt;
    if (!split)
        return ::tessel::FindPathIgnoringCase(wanted);
    const std::string& folder = ResolveFolder(split->first);
    // A name found as it stands costs a look at it alone until its folder has been listed for one that was not, or
    // for the many names after the first few looked at alone.
    if (folder == split->first && !FFolders.contains(folder) && ++FLookedAlone[folder] <= LookedAloneBeforeListing &&
        NameIsTaken(wanted))
        return wanted;
    const TEntry* entry = folder.empty() ? nullptr : Find(folder, split->second);
    if (!entry || (folder == split->first && entry->Name == split->second))
        return wanted;
    return JoinPath(folder, entry->Name);
}

bool TFolderListings::FileExists(std::string_view path) {
    const std::string wanted = NativePath(path);
    const auto split = IsAbsolutePath(wanted) ? SplitPlainPath(wanted) : std::nullopt;
    if (!split)
        return ::tessel::FileExists(wanted);
    const std::string& folder = ResolveFolder(split->first);
    // Only the name as it stands: the folder's own case must be the path's too.
    if (folder != split->first)
        return false;
    if (!FFolders.contains(folder) && ++FLookedAlone[folder] <= LookedAloneBeforeListing)
        return ::tessel::FileExists(wanted);
    TEntry* entry = Find(folder, split->second);
    if (!entry || entry->Name != split->second)
        return false;
    if (!entry->IsFile) {
        const bool known = entry->Type == DT_REG || entry->Type == DT_DIR;
        entry->IsFile = known ? entry->Type == DT_REG : ::tessel::FileExists(wanted);
    }
    return *entry->IsFile;
}

std::string TFolderListings::FileSearch(std::string_view name, std::string_view directories) {
    for (const auto& directory : IsAbsolutePath(name) ? TStrings{"/"} : SplitList(directories))
        if (auto path = FindPathIgnoringCase(JoinPath(directory, name)); FileExists(path))
            return path;
    return {};
}

}  // namespace tessel
