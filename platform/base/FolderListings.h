#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline namespace tessel {

/// What folders held, each listed once: for work that looks for many files in the same few folders, as the parse of
/// a program's uses clauses does. A name is looked at alone until one in its folder is missing, or until a few dozen in
/// it have been, which lists the folder for all that follow, so that the listings grow with the folders, not with the
/// files looked for: a package of 50,000 units in fifty folders costs fifty listings, not 50,000 looks. The answers are
/// those of Files.h as of the listing: a file made later in a listed folder is not seen, so keep one for one piece of
/// work. For one thread at a time.
class TFolderListings {
public:
    /// As FindPathIgnoringCase.
    std::string FindPathIgnoringCase(std::string_view path);
    /// As FileExists.
    bool FileExists(std::string_view path);
    /// As FileSearch.
    std::string FileSearch(std::string_view name, std::string_view directories);

    /// How many folders were read.
    size_t FoldersRead() const { return FFolders.size(); }

private:
    struct TEntry {
        std::string Name;
        unsigned char Type;
        /// Whether it is a file that FileExists answers for, once asked.
        std::optional<bool> IsFile;
    };
    struct TListing {
        /// Sorted by name.
        std::vector<TEntry> Entries;
        /// Their places, sorted by CompareText, and by name where that ties: the first of a name's matches ignoring
        /// case is the one that the walk of Files.h takes. Sorted when first needed: most names are found as given.
        std::optional<std::vector<size_t>> Folded;
    };

    TListing& Listing(const std::string& folder);
    /// The entry of the folder that the name stands for, by its case where it has one, else ignoring case.
    TEntry* Find(const std::string& folder, std::string_view name);
    /// As FindPathIgnoringCase, for a folder: the resolved path of each folder asked is kept.
    const std::string& ResolveFolder(const std::string& folder);

    std::map<std::string, TListing, std::less<>> FFolders;
    std::map<std::string, std::string, std::less<>> FResolved;
    /// How many names of each folder not listed yet were looked at alone.
    std::map<std::string, unsigned, std::less<>> FLookedAlone;
};

}  // namespace tessel
