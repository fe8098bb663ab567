// The menu items that a package's profile keeps in the cache, and the run of a stand-in: the part of the package
// cache that stores what CachedMenuItems shows.
#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Settings.h"
#include "pellam/packages/designpackages/PackageCache.h"
#include "pellam/packages/designpackages/ProfiledPackage.h"

namespace pellam {

void TProfileData::LoadMenuItems(TRegistryIniFile& iniFile, const std::string& key) {
    // One key per item, numbered in the order of the menu.
    std::vector<std::pair<int, std::string>> numbered;
    for (const std::string& number : iniFile.ReadSubSections(key))
        if (const auto index = TryStrToInt(number); index && *index >= 0)
            numbered.emplace_back(*index, number);
    std::ranges::sort(numbered);
    for (const auto& [index, number] : numbered) {
        const std::string itemKey = JoinKey(key, number);
        TMenuItemCacheItem item{.Name = iniFile.ReadString(itemKey, "Name"),
                                .ActionName = iniFile.ReadString(itemKey, "Action"),
                                .Caption = iniFile.ReadString(itemKey, "Caption"),
                                .Category = iniFile.ReadString(itemKey, "Category"),
                                .Hint = iniFile.ReadString(itemKey, "Hint"),
                                .Anchor = iniFile.ReadString(itemKey, "Anchor"),
                                .FirstInMenu = iniFile.ReadBool(itemKey, "First")};
        if (auto glyph = iniFile.Store().Find(JoinKey(iniFile.BaseKey(), itemKey), "Glyph"))
            item.Glyph = glyph->Data;
        if (!item.Name.empty() && !item.Anchor.empty())
            FMenuItemCache.push_back(std::move(item));
    }
}

void TProfileData::SaveMenuItems(TRegistryIniFile& iniFile, const std::string& key) const {
    for (size_t index = 0; index < FMenuItemCache.size(); ++index) {
        const TMenuItemCacheItem& item = FMenuItemCache[index];
        const std::string itemKey = JoinKey(key, std::to_string(index));
        iniFile.WriteString(itemKey, "Name", item.Name);
        iniFile.WriteString(itemKey, "Action", item.ActionName);
        iniFile.WriteString(itemKey, "Caption", item.Caption);
        iniFile.WriteString(itemKey, "Category", item.Category);
        iniFile.WriteString(itemKey, "Hint", item.Hint);
        iniFile.WriteString(itemKey, "Anchor", item.Anchor);
        iniFile.WriteBool(itemKey, "First", item.FirstInMenu);
        if (!item.Glyph.empty())
            iniFile.Store().Write(JoinKey(iniFile.BaseKey(), itemKey), "Glyph", TSettingValue::Binary(item.Glyph));
    }
}

namespace {

/// The commands of stand-ins that wait for their packages to load, by package and item, kept for the life of the
/// process. The last copy of what runs a command may be dropped on the thread that maps the library.
struct TWaitingCommands {
    std::mutex Mutex;
    std::set<std::pair<const void*, std::string>> Names;
};

TWaitingCommands& WaitingCommands() {
    static auto& waiting = *new TWaitingCommands;
    return waiting;
}

}  // namespace

void TProfileData::RunCachedMenuItem(const std::string& name) {
    // Chosen again while it waits for its package, as nothing seemed to happen yet, it still runs once.
    const std::pair<const void*, std::string> key(&FDesignPackage, name);
    {
        const std::lock_guard lock(WaitingCommands().Mutex);
        if (!WaitingCommands().Names.insert(key).second)
            return;
    }
    // It waits until it has run, failed, or been dropped with a package removed meanwhile.
    const std::shared_ptr<void> waiting(nullptr, [key](void*) {
        const std::lock_guard lock(WaitingCommands().Mutex);
        WaitingCommands().Names.erase(key);
    });
    // The package's own command runs once the package has loaded, in the turn after its library has been mapped aside,
    // which took as long as the rest of its load.
    FDesignPackage.LoadThen([name, package = FDesignPackage.GetDisplayName(), waiting] {
        if (!TriggerHostMenuItem(name))
            throw Exception(Format("The package %s no longer offers this command", package));
    });
}

}  // namespace pellam
