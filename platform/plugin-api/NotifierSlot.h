#pragma once

#include <utility>

#include "base/Interfaces.h"

inline namespace dravel {

/// One notifier among an object's notifiers, S being anything that adds them with `int AddNotifier(notifier)` and
/// removes them with `RemoveNotifier(index)`: it is removed when the slot is removed, added to again or destroyed, so
/// that its owner keeps no index of its own. The slot holds the object weakly: a notifier that holds its own slot
/// makes no cycle, and once the object is gone there is nothing to remove. Removing what was never added, or
/// removing twice, does nothing.
template <class S>
class TNotifierSlot {
public:
    TNotifierSlot() = default;
    TNotifierSlot(const TNotifierSlot&) = delete;
    TNotifierSlot& operator=(const TNotifierSlot&) = delete;
    ~TNotifierSlot() { Remove(); }

    /// Adds the notifier to the object, a raw or counted pointer; without an object nothing is added.
    template <class P, class N>
    void Add(const P& target, N&& notifier) {
        Remove();
        S* object = RawPointer(target);
        if (!object)
            return;
        FIndex = object->AddNotifier(std::forward<N>(notifier));
        FTarget = object;
    }
    void Remove() {
        S* object = FTarget.Get();
        FTarget = nullptr;
        if (object && FIndex >= 0)
            object->RemoveNotifier(FIndex);
        FIndex = -1;
    }
    /// Lets go without removing: for a notifier told that the object is ending, which will not hear it again.
    void Forget() {
        FTarget = nullptr;
        FIndex = -1;
    }
    /// Whether a notifier is added to an object that still lives.
    bool Added() const { return FIndex >= 0 && FTarget; }

private:
    TWeak<S> FTarget;
    int FIndex = -1;
};

}  // namespace dravel
