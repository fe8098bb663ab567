#pragma once

#include <unordered_map>

#include "pellam/Pellam.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {

/// The files of a Pascal project, in the order of its source. Looking one up by its full name takes constant time.
class TUsesList : public virtual TObject {
public:
    const TFileEntries& Entries() const { return FEntries; }

    void Add(Ref<TCustomFileEntry> entry);
    void Remove(const TCustomFileEntry* entry);
    /// In the old one's place.
    void Replace(const TCustomFileEntry* old, Ref<TCustomFileEntry> entry);
    void Assign(TFileEntries entries);

    /// A name without a directory may also be a module's. A form file finds its unit.
    TCustomFileEntry* FindFileEntry(std::string_view fileName) const;
    TUsesEntry* FindUsesEntry(std::string_view name, TUsesNameType nameType) const;

private:
    TFileEntries FEntries;
    /// Emptied by any change but an addition, and filled again when it is needed, as it is once any entry's file
    /// name has changed since it was filled: a list of thousands holds no handler on each of its entries.
    mutable std::unordered_map<std::string, TCustomFileEntry*> FByFileName;
    mutable uint64_t FIndexedAt = 0;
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
