/*
 * Caches named lists of entries from the settings: List reads one at its first use, SetHistoryList
 * marks it unsaved when it differs, and SaveHistory writes back just the marked ones.
 */
#include "controls/HistoryManager.h"

#include "base/Settings.h"

inline namespace kiriv {
namespace {

std::string ItemName(size_t index) {
    return "Item" + std::to_string(index);
}

}  // namespace

THistoryManager::TList& THistoryManager::List(std::string_view name) {
    const auto [position, added] = FLists.try_emplace(std::string(name));
    TStrings& entries = position->second.Entries;
    if (added) {
        const TRegistryIniFile settings(KeyPath());
        // A stored count is held between 0 and 30, so a damaged one cannot make the loop run long.
        const int count = std::clamp<int>(settings.ReadInteger(name, "Count"), 0, MaxEntries);
        for (int index = 0; index < count; ++index)
            if (std::string entry = settings.ReadString(name, ItemName(index)); !entry.empty())
                entries.push_back(std::move(entry));
    }
    return position->second;
}

const TStrings& THistoryManager::GetHistoryList(std::string_view list) {
    return List(list).Entries;
}

void THistoryManager::SetHistoryList(std::string_view list, TStrings entries) {
    // Entries are newest first, so the cut drops the oldest.
    entries.resize(std::min(entries.size(), MaxEntries));
    if (TList& current = List(list); current.Entries != entries)
        current = {std::move(entries), true};
}

void THistoryManager::UpdateHistoryList(std::string_view list, std::string_view entry) {
    if (entry.empty())
        return;
    // Working on a copy keeps the entry valid even if it is a view into the stored list.
    TStrings entries = GetHistoryList(list);
    std::erase(entries, entry);
    entries.emplace(entries.begin(), entry);
    SetHistoryList(list, std::move(entries));
}

void THistoryManager::UpdateHistoryLists(bool toControls) {
    (toControls ? ShowLists : RecordTexts).Send();
}

void THistoryManager::LoadHistory() {
    // The next call for a list reads it from the settings again; references from GetHistoryList
    // end here.
    FLists.clear();
}

void THistoryManager::SaveHistory() {
    TRegistryIniFile settings(KeyPath());
    for (auto& [name, list] : FLists) {
        if (!std::exchange(list.Unsaved, false))
            continue;
        // Without this, a list that went from five entries to three would leave two old items
        // behind.
        settings.EraseSection(name);
        settings.WriteInteger(name, "Count", std::ssize(list.Entries));
        for (size_t index = 0; index < list.Entries.size(); ++index)
            settings.WriteString(name, ItemName(index), list.Entries[index]);
    }
}

}  // namespace kiriv
