#pragma once

#include <string_view>

#include "controls/PropSets.h"

inline namespace kiriv {

/// Named lists of what the user typed into combo boxes, each newest first and without repeats. A list is read from the
/// settings when it is first asked for, so any name will do.
class THistoryManager : public TStoredComponent {
public:
    static constexpr size_t MaxEntries = 30;

    THistoryManager(TPropModule& module, std::string_view name, std::string_view keyPath = {})
        : TStoredComponent(module, name, keyPath) {}

    const TStrings& GetHistoryList(std::string_view list);
    void SetHistoryList(std::string_view list, TStrings entries);
    /// Puts the entry first. An empty one is ignored.
    void UpdateHistoryList(std::string_view list, std::string_view entry);
    /// True shows the lists in their combo boxes; false records the texts of the boxes in the lists.
    void UpdateHistoryLists(bool toControls);

    /// Drops the changes that were not saved.
    void LoadHistory();
    void SaveHistory();

    /// For the combo boxes.
    TEvent<> ShowLists, RecordTexts;

private:
    struct TList {
        TStrings Entries;
        bool Unsaved = false;
    };

    void Load() override { LoadHistory(); }
    void Save() override { SaveHistory(); }
    TList& List(std::string_view name);

    TTextMap<TList> FLists;
};

}  // namespace kiriv
