/*
 * Keeps the stack of visited places that Back and Forward move through, and the registry of file
 * history providers with their notifiers. In the stack, going somewhere new cuts off the places
 * ahead, while Execute only moves the pointer and runs the item there. The file history manager
 * passes label calls on to a provider that supports them and tells its notifiers after a module is
 * saved. Both objects subscribe to the service events in their constructors and let go of their
 * items or notifiers when the services are destroyed.
 */
#include "tavrin/workbench/navigation/HistoryServices.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/NotifierList.h"
#include "plugin-api/FileHistory.h"
#include "plugin-api/History.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {


namespace {

/// The places, oldest first. FPointer is the current one's index, and -1 just while there is none. An entry may be
/// empty.
class THistoryServices : public IOTAHistoryServices {
public:
    THistoryServices() {
        if (const auto services = Service<IIDEServicesEvents>())
            services->EvDestroying.Add(this, &THistoryServices::Clear);
    }

    // Drops the places ahead of the current one, adds the place being left unless the last entry
    // already equals it, then makes the new place current. With A, B, C and the pointer at A,
    // leaving A for D drops C and B and yields A, D with the pointer at 1. The new item is added
    // without a check for duplicates.
    void AddHistoryItem(Ref<IOTAHistoryItem> curItem, Ref<IOTAHistoryItem> newItem) override {
        while (Last() > FPointer)
            Drop(Last());
        if (curItem && (FStack.empty() || !FStack.back() || !FStack.back()->IsEqual(curItem)))
            FStack.push_back(std::move(curItem));
        FStack.push_back(std::move(newItem));
        FPointer = Last();
    }

    void RemoveHistoryItem(const Ref<IOTAHistoryItem>& item) override {
        if (const auto index = Find(item))
            Drop(*index);
    }

    int GetBackwardCount() override { return std::max(0, FPointer); }
    // The index counts from the oldest place, not from the current one; an index outside the stack
    // throws EListError.
    Ref<IOTAHistoryItem> GetBackwardItem(int index) override { return At(index); }
    int GetForwardCount() override { return Last() - FPointer; }
    // Index 0 is the place just after the current one.
    Ref<IOTAHistoryItem> GetForwardItem(int index) override { return At(FPointer + index + 1); }
    TOTAHistoryStatus GetStackStatus() override { return {FPointer > 0, FPointer < Last()}; }

    void Execute(bool goForward) override {
        // An empty stack stops here in both directions, as the pointer and Last() are then both
        // -1.
        if (goForward ? FPointer == Last() : FPointer < 1)
            return;
        // The pointer moves before the item runs, so an item that asks for the status sees the new
        // position. An empty entry still takes up a step.
        FPointer += goForward ? 1 : -1;
        if (const auto item = At(FPointer))
            item->Execute();
    }

    void Execute(const Ref<IOTAHistoryItem>& item) override {
        if (const auto index = Find(item)) {
            // The extra reference keeps the item alive while it runs, even if it is removed from
            // the stack meanwhile.
            Ref(item)->Execute();
            // Running the item may have shortened the stack, so the index found earlier is capped
            // at the last entry.
            FPointer = std::min(*index, Last());
        }
    }

protected:
    void BeforeDestruction() override { Clear(); }

private:
    int Last() const { return static_cast<int>(FStack.size()) - 1; }

    Ref<IOTAHistoryItem> At(int index) const {
        if (index < 0 || index > Last())
            throw EListError(Format("List index out of bounds (%d)", index));
        return FStack[index];
    }

    // The oldest match wins, by identity or by IsEqual. Empty entries are skipped, and a null item
    // is never found.
    std::optional<int> Find(const Ref<IOTAHistoryItem>& item) const {
        for (int index = 0; item && index <= Last(); ++index)
            if (const auto stored = FStack[index]; stored && (stored == item || stored->IsEqual(item)))
                return index;
        return std::nullopt;
    }

    /// The item hears of it last, since it may call back.
    void Drop(int index) {
        // This copy keeps the item alive after the erase, so that it can still be told below.
        const auto item = FStack[index];
        FStack.erase(FStack.begin() + index);
        FPointer = std::min(FPointer, Last());
        if (item)
            Guarded([&] { item->Destroyed(); });
    }

    // Goes from the end and checks the size again after each item. A second call, from
    // BeforeDestruction after the event, finds nothing left to do.
    void Clear() {
        while (!FStack.empty())
            Drop(Last());
    }

    std::vector<Ref<IOTAHistoryItem>> FStack;
    int FPointer = -1;
};

class TFileHistoryManager : public IOTAFileHistoryManager {
public:
    TFileHistoryManager() {
        if (const auto events = Service<IModuleEvents>())
            events->EvModuleSaved.Add(this, &TFileHistoryManager::UpdateProviders);
        if (const auto services = Service<IIDEServicesEvents>())
            services->EvDestroying.Add(this, [this] {
                for (auto notifier : FNotifiers)
                    Guarded([&] { notifier->Destroyed(); });
                FNotifiers.Clear();
            });
    }

    int RegisterHistoryProvider(Ref<IOTAFileHistoryProvider> provider) override {
        return FProviders.Add(std::move(provider));
    }
    void UnregisterHistoryProvider(int index) override {
        FProviders.Remove(index);
        // Sent after the removal, so that listeners that read the list no longer find the
        // provider.
        SendServiceEvent(&IIDEServicesEvents::EvHistoryProviderRemoved);
    }
    int GetCount() override { return FProviders.SlotCount(); }
    Ref<IOTAFileHistoryProvider> GetFileHistoryProvider(int index) override { return FProviders.At(index); }

    void AddTemporaryLabel(std::string_view labelName, const TStrings& files) override {
        if (const auto labels = LabelProvider())
            labels->AddTemporaryLabel(labelName, files);
    }
    void RevertTemporaryLabel(std::string_view labelName) override {
        if (const auto labels = LabelProvider())
            labels->RevertTemporaryLabel(labelName);
    }

    int AddNotifier(Ref<IOTAFileHistoryNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    void UpdateProviders() override {
        for (auto notifier : FNotifiers)
            Guarded([&] { notifier->ProvidersUpdated(); });
    }

private:
    // The first provider that supports labels is looked up anew for each call; without one, adding
    // or reverting a label does nothing.
    Ref<ILocalFileLabelProvider> LabelProvider() const {
        for (auto provider : FProviders)
            if (auto labels = Supports<ILocalFileLabelProvider>(provider))
                return labels;
        return nullptr;
    }

    TNotifierList<IOTAFileHistoryProvider> FProviders;
    TNotifierList<IOTAFileHistoryNotifier> FNotifiers;
};

TOTAExtensionSlot ServicesSlot, ManagerSlot;

}  // namespace

// The constructors look for the event services just once, so those must already be offered here;
// otherwise the subscriptions are skipped.
void InitHistoryServices() {
    ServicesSlot.Add(New<THistoryServices>());
    ManagerSlot.Add(New<TFileHistoryManager>());
}

void DoneHistoryServices() {
    ServicesSlot.Remove();
    ManagerSlot.Remove();
}

}  // namespace tavrin
