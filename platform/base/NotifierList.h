#pragma once

#include <iterator>
#include <vector>

#include "base/Object.h"

inline namespace tessel {

/// Registered objects under indexes that stay valid: adding appends, and a removed entry's slot is never used again.
/// A loop over the list skips the empty slots and may add and remove entries as it goes.
template <class I>
class TNotifierList {
public:
    int Add(Ref<I> item) {
        FSlots.push_back(std::move(item));
        return SlotCount() - 1;
    }
    /// An index that was never handed out is ignored.
    void Remove(int index) {
        if (index >= 0 && index < SlotCount())
            FSlots[index] = nullptr;
    }
    void Clear() {
        for (int index = 0; index < SlotCount(); ++index)
            Remove(index);
    }

    Ref<I> At(int index) const { return index >= 0 && index < SlotCount() ? FSlots[index] : nullptr; }
    int IndexOf(const Ref<I>& item) const {
        for (int index = 0; index < SlotCount(); ++index)
            if (item && FSlots[index] == item)
                return index;
        return -1;
    }
    int SlotCount() const { return static_cast<int>(FSlots.size()); }
    bool Empty() const { return begin() == end(); }

    /// The entries that are there now, in order.
    std::vector<Ref<I>> Items() const {
        std::vector<Ref<I>> items;
        for (auto item : *this)
            items.push_back(std::move(item));
        return items;
    }

    class TIterator {
    public:
        explicit TIterator(const TNotifierList& list) : FList(&list) { ++*this; }
        Ref<I> operator*() const { return FList->FSlots[FIndex]; }
        TIterator& operator++() {
            do
                ++FIndex;
            while (FIndex < FList->SlotCount() && !FList->FSlots[FIndex]);
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return FIndex >= FList->SlotCount(); }

    private:
        const TNotifierList* FList;
        int FIndex = -1;
    };

    TIterator begin() const { return TIterator(*this); }
    std::default_sentinel_t end() const { return {}; }

private:
    std::vector<Ref<I>> FSlots;
};

}  // namespace tessel
