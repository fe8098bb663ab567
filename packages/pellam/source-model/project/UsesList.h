#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pellam/Pellam.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

/// File names in their order as one hash, to which a run of names hashed before, on any thread, adds as its names
/// would one by one.
struct TNamesHash {
    size_t Hash = 0, Power = 1;

    void Add(std::string_view name);
    void Add(const TNamesHash& run);
    bool operator==(const TNamesHash&) const = default;
};

/// The files of a Pascal project, in the order of its source. Looking one up by its full name takes constant time.
class TUsesList : public virtual TObject {
public:
    const TFileEntries& Entries() const { return FEntries; }

    void Add(Ref<TCustomFileEntry> entry);
    void Remove(const TCustomFileEntry* entry);
    /// In the old one's place.
    void Replace(const TCustomFileEntry* old, Ref<TCustomFileEntry> entry);
    void Assign(TFileEntries entries);
    /// The entries from `first` on, the last added, have these names, hashed elsewhere, and this index by them, made
    /// there too, with the first entry of each name, which none of them has changed since.
    using TIndex = std::unordered_map<std::string, TCustomFileEntry*>;
    void NoteRunMadeElsewhere(size_t first, const TNamesHash& names, TIndex index = {});
    /// Of the entries' file names, in their order: a run whose names were hashed elsewhere is not hashed again while
    /// no entry's name has changed since.
    TNamesHash NamesHash() const;

    /// A name without a directory may also be a module's. A form file finds its unit.
    TCustomFileEntry* FindFileEntry(std::string_view fileName) const;
    TUsesEntry* FindUsesEntry(std::string_view name, TUsesNameType nameType) const;
    /// The first entry of the unit, if it has no file, else null, as `FindUsesEntry` by unit name and a check of its
    /// file would give: a list of thousands of files looks only through its few entries without one.
    TUsesEntry* FindUnitWithoutFile(std::string_view unitName) const;

private:
    /// The index by name, made again if a name has changed since.
    const TIndex& ByFileName() const;

    TFileEntries FEntries;
    /// Emptied by any change but an addition, and filled again when it is needed, as it is once any entry's file
    /// name has changed since it was filled: a list of thousands holds no handler on each of its entries.
    mutable TIndex FByFileName;
    mutable uint64_t FIndexedAt = 0;
    /// The places of the entries without a file, in their order, known while no name has changed since.
    mutable std::vector<size_t> FWithoutFile;
    mutable std::optional<uint64_t> FWithoutFileAt;
    /// Emptied by any change but an addition.
    struct THashedRun {
        size_t First, Count;
        TNamesHash Names;
        uint64_t NamedAt;
    };
    std::vector<THashedRun> FHashedRuns;
};

/// The entry as one that the source names, or null.
inline TUsesEntry* AsUsesEntry(TCustomFileEntry* entry) {
    return dynamic_cast<TUsesEntry*>(entry);
}

/// Custom for a plain file entry.
TUsesFormType KindOf(const TCustomFileEntry& entry);
/// The kind of entry that such a file makes.
TUsesFormType GetUsesFormType(std::string_view fileName);

}  // namespace pellam
