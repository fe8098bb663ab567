/*
 * Keeps package files with their descriptions and personality subkeys, and moves them between
 * memory and a settings key. Load merges the values of the key and its visible subkeys into one
 * entry per file, and Save deletes those values before it writes the entries back. Root macros are
 * expanded in memory and collapsed in the settings. Lookups by file go through Find, whose -1 for
 * a miss can be passed on as an index, because Entry answers it with an empty entry.
 */
#include "tavrin/services/packages/PackageList.h"

#include "base/Paths.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {
namespace {

constexpr std::string_view UntitledPackage = "(untitled)";

bool IsHidden(std::string_view text) {
    return text.starts_with('_');
}

/// The empty name, for the key itself, and then those that are not hidden.
TStrings VisibleSubKeys(const TRegistryIniFile& iniFile, std::string_view key) {
    TStrings names = iniFile.ReadSubSections(key);
    std::erase_if(names, IsHidden);
    names.insert(names.begin(), "");
    return names;
}

}  // namespace

// The key itself is read before its subkeys, and Add keeps the first description it gets, so the
// key's description wins over a subkey's.
void TOptionsPackageList::Load(const TRegistryIniFile& iniFile, std::string_view key) {
    Clear();
    for (const std::string& subKey : VisibleSubKeys(iniFile, key))
        for (const auto& [name, description] : iniFile.ReadSectionValues(JoinKey(key, subKey)))
            if (!name.empty() && !IsHidden(description))
                Add(NativePath(ExpandRootMacro(name)), description, subKey);
    // Clear and Add have both set the flag; a list fresh from the settings counts as unmodified.
    FModified = false;
}

void TOptionsPackageList::Save(TRegistryIniFile& iniFile, std::string_view key) {
    // Deleting first is what makes removed entries vanish from the settings, as the loop below
    // only writes those that are left.
    for (const std::string& subKey : VisibleSubKeys(iniFile, key))
        for (const auto& [name, description] : iniFile.ReadSectionValues(JoinKey(key, subKey)))
            if (!IsHidden(description))
                iniFile.DeleteKey(JoinKey(key, subKey), name);

    for (const TEntry& entry : FEntries) {
        const std::string name = CollapseRootMacro(entry.File);
        for (const std::string& subKey : entry.SubKeys)
            iniFile.WriteString(JoinKey(key, subKey), name, entry.Description);
        // Written for entries that came from a subkey alone, too: a file with two subkeys ends up
        // as three values.
        iniFile.WriteString(key, name, entry.Description);
    }
    iniFile.UpdateFileAside();
    FModified = false;
}

void TOptionsPackageList::Add(std::string_view fileName, std::string_view description, std::string_view subKey) {
    int index = Find(fileName);
    if (index < 0) {
        // The index that the new entry is about to get, so that the subkey below lands on it.
        index = GetCount();
        FEntries.push_back({std::string(fileName), std::string(description.empty() ? UntitledPackage : description)});
        FModified = true;
    }
    if (!subKey.empty() && !ContainsSubKey(index, subKey))
        FEntries[index].SubKeys.emplace_back(subKey);
}

void TOptionsPackageList::Remove(std::string_view fileName) {
    if (const int index = Find(fileName); index >= 0) {
        // Later entries move down by one, so indexes taken before are stale.
        FEntries.erase(FEntries.begin() + index);
        FModified = true;
    }
}

void TOptionsPackageList::Clear() {
    FEntries.clear();
    FModified = true;
}

int TOptionsPackageList::Find(std::string_view fileName) const {
    for (int index = 0; index < GetCount(); ++index)
        if (SameFileName(FEntries[index].File, fileName))
            return index;
    return -1;
}

auto TOptionsPackageList::Entry(int index) const -> const TEntry& {
    // Lets the getters return references for a bad index as well. References to real entries last
    // only until the list changes.
    static const TEntry none;
    return index >= 0 && index < GetCount() ? FEntries[index] : none;
}

std::string TOptionsPackageList::GetDescription(int index) const {
    return GetIniDescription(index) == UntitledPackage ? "" : GetIniDescription(index);
}

bool TOptionsPackageList::ContainsSubKey(int index, std::string_view subKey) const {
    return IndexText(subKey, GetSubKeys(index)) >= 0;
}

bool TOptionsPackageList::ContainsSubKey(std::string_view fileName, std::string_view subKey) const {
    return ContainsSubKey(Find(fileName), subKey);
}

bool TOptionsPackageList::ContainsSubKeys(int index, const TStrings& subKeys) const {
    return std::ranges::any_of(subKeys, [&](const std::string& subKey) { return ContainsSubKey(index, subKey); });
}

}  // namespace tavrin
