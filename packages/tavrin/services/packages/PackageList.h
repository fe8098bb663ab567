#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/Settings.h"

namespace tavrin {

/// Package files with their descriptions, as a key of the settings lists them. Never holds a file twice.
///
/// A value's name is the file, and each subkey lists the packages of one personality. A description or subkey that
/// starts with "_" is hidden: it is neither loaded nor touched by a save.
class TOptionsPackageList {
public:
    virtual ~TOptionsPackageList() = default;

    void Load(const TRegistryIniFile& iniFile, std::string_view key);
    void Save(TRegistryIniFile& iniFile, std::string_view key);

    /// A file that is listed already keeps its description and gains the subkey.
    virtual void Add(std::string_view fileName, std::string_view description, std::string_view subKey = {});
    void Remove(std::string_view fileName);
    void Clear();
    virtual void Assign(const TOptionsPackageList& source) { *this = source; }
    bool Modified() const { return FModified; }

    /// The index, or -1.
    int Find(std::string_view fileName) const;
    int GetCount() const { return static_cast<int>(FEntries.size()); }
    // These are empty for an index that it lacks.
    const std::string& GetFile(int index) const { return Entry(index).File; }
    std::string GetDescription(int index) const;
    /// As it is stored: "(untitled)" in place of none.
    const std::string& GetIniDescription(int index) const { return Entry(index).Description; }
    const TStrings& GetSubKeys(int index) const { return Entry(index).SubKeys; }

    bool ContainsSubKey(int index, std::string_view subKey) const;
    bool ContainsSubKey(std::string_view fileName, std::string_view subKey) const;
    /// Whether it has any of them.
    bool ContainsSubKeys(int index, const TStrings& subKeys) const;

    virtual bool IsDisabled(int /*index*/) const { return false; }
    /// Whether the entry's package waits until the IDE's window has shown, or something needs it sooner.
    virtual bool LoadsWhenNeeded(int /*index*/) const { return false; }
    /// Hears that the entry's package failed to load.
    virtual void HandleError(const std::exception&, int /*index*/) {}

private:
    struct TEntry {
        std::string File;
        std::string Description;
        TStrings SubKeys;
    };

    const TEntry& Entry(int index) const;

    std::vector<TEntry> FEntries;
    bool FModified = false;
};

using TKnownPackages = TOptionsPackageList;
using TDisabledPackages = TOptionsPackageList;
using TExcludedPackages = TOptionsPackageList;

}  // namespace tavrin
