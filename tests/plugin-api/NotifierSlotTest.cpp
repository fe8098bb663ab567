/*
 * Tests that a notifier slot takes back its registration exactly once, on removal, on a new Add or
 * on destruction. A fake target hands out indexes and logs each removal, so the tests can compare
 * the log with the expected indexes. The slot must also cope with a target that is null or has
 * ended.
 */
#include "plugin-api/NotifierSlot.h"

#include <gmock/gmock.h>

#include <map>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct INotified : virtual IInterface {};

/// Keeps its notifiers by index, as a service does.
struct TNotifying : virtual IInterface {
    int AddNotifier(Ref<INotified> notifier) {
        Notifiers.emplace(Next, std::move(notifier));
        return Next++;
    }
    void RemoveNotifier(int index) {
        // Logged even for an unknown index, since erase would silently ignore a second removal.
        Removed.push_back(index);
        Notifiers.erase(index);
    }

    std::map<int, Ref<INotified>> Notifiers;
    std::vector<int> Removed;
    int Next = 0;
};

TEST(NotifierSlot, RemovesWhatItAddedOnceWhetherRemovedAddedAgainOrDestroyed) {
    const auto target = New<TNotifying>();
    {
        TNotifierSlot<TNotifying> slot;
        slot.Remove();
        slot.Add(target, New<INotified>());
        EXPECT_TRUE(slot.Added());
        // The slot removes index 0 before it holds index 1.
        slot.Add(target, New<INotified>());
        EXPECT_THAT(target->Removed, ElementsAre(0));
        slot.Remove();
        slot.Remove();
        EXPECT_THAT(target->Removed, ElementsAre(0, 1));
        EXPECT_FALSE(slot.Added());
        slot.Add(target.Get(), New<INotified>());
    }
    EXPECT_THAT(target->Removed, ElementsAre(0, 1, 2));
    EXPECT_THAT(target->Notifiers, IsEmpty());
}

TEST(NotifierSlot, LetsGoOfATargetThatEndedOrThatTheNotifierWasToldOf) {
    TNotifierSlot<TNotifying> slot;
    slot.Add(Ref<TNotifying>(), New<INotified>());
    EXPECT_FALSE(slot.Added());

    auto ending = New<TNotifying>();
    slot.Add(ending, New<INotified>());
    // Drops the last reference: the slot doesn't keep its target alive.
    ending = nullptr;
    EXPECT_FALSE(slot.Added());
    slot.Remove();

    const auto told = New<TNotifying>();
    slot.Add(told, New<INotified>());
    slot.Forget();
    slot.Remove();
    EXPECT_THAT(told->Removed, IsEmpty());
}

}  // namespace
