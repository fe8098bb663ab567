#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/Text.h"

inline namespace tessel {

/// Values by name, ignoring case, that remember the order and the spelling in which they were first added.
template <class T>
class TOrderedTextMap {
public:
    const T* Find(std::string_view name) const {
        const auto found = FEntries.find(name);
        return found == FEntries.end() ? nullptr : &found->second.Value;
    }
    T* Find(std::string_view name) { return const_cast<T*>(std::as_const(*this).Find(name)); }

    /// Adds an empty value when there is none.
    T& operator[](std::string_view name) {
        // One search serves both: reading a file adds each of its names so.
        const auto place = FEntries.lower_bound(name);
        if (place != FEntries.end() && !FEntries.key_comp()(name, place->first))
            return place->second.Value;
        return FEntries.emplace_hint(place, name, TEntry{FNextOrder++, T{}})->second.Value;
    }

    /// Answers whether it was there.
    bool Erase(std::string_view name) { return FEntries.erase(std::string(name)) > 0; }
    bool Empty() const { return FEntries.empty(); }

    TStrings Names() const {
        TStrings names;
        for (const auto& [name, value] : InOrder())
            names.emplace_back(name);
        return names;
    }

    /// The names with their values, in the order in which they were added: valid until the map changes.
    std::vector<std::pair<std::string_view, const T*>> InOrder() const {
        std::vector<std::pair<size_t, std::pair<std::string_view, const T*>>> ordered;
        ordered.reserve(FEntries.size());
        for (const auto& [name, entry] : FEntries)
            ordered.push_back({entry.Order, {name, &entry.Value}});
        std::ranges::sort(ordered, {}, [](const auto& item) { return item.first; });
        std::vector<std::pair<std::string_view, const T*>> items;
        items.reserve(ordered.size());
        for (const auto& [order, item] : ordered)
            items.push_back(item);
        return items;
    }

private:
    struct TEntry {
        size_t Order;
        T Value;
    };

    TTextMap<TEntry> FEntries;
    size_t FNextOrder = 0;
};

}  // namespace tessel
