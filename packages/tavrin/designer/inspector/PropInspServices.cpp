/*
 * Passes selections from whoever sets them to the registered listeners, through one manager that
 * the package creates and drops. A new selection goes through the lock check, then the state call,
 * then the swap, and only then the change call. Plain objects take a longer way: they wait for the
 * form designer's library, then refill the current selection or become a new one.
 */
#include "tavrin/designer/inspector/PropInspServices.h"

#include "base/Errors.h"
#include "tavrin/designer/inspector/ObjectSelection.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

Ref<TPropInspManager> Manager;
TOTAExtensionSlot ExtensionSlot;

}  // namespace

Ref<TPropInspManager> PropInspServices() { return Manager; }

void TPropInspManager::Tell(const std::function<void(IOTASelectionNotifier&)>& call) {
    // One listener's failure must not keep the others from hearing.
    for (const auto& notifier : FNotifiers)
        Guarded([&] { call(*notifier); });
}

void TPropInspManager::SelectionChanged(const Ref<IOTAPropInspSelection>& selection) {
    Tell([&](IOTASelectionNotifier& notifier) { notifier.SelectionChanged(selection); });
}

void TPropInspManager::SetSelection(const Ref<IOTAPropInspSelection>& selection) {
    // While locked, a different selection is dropped, not kept for the unlock.
    if (FLockedSelection && !(selection == FLockedSelection))
        return;
    if (selection == FSelection)
        return Modified();
    // Told before the swap, so that a listener asking GetSelection still gets the selection whose
    // state it stores.
    UpdateState();
    FSelection = selection;
    SelectionChanged(selection);
}

void TPropInspManager::Modified() {
    if (!FLockedSelection)
        Tell([](IOTASelectionNotifier& notifier) { notifier.Modified(); });
}

void TPropInspManager::UpdateState() {
    Tell([](IOTASelectionNotifier& notifier) { notifier.UpdateState(); });
}

void TPropInspManager::SelectObjects(const TPersistentList& objects) {
    // The first selection that is not on a form, such as the Project Manager's, would map the designer's library on
    // the main thread.
    WhenFormDesignerMapped(
        [manager = TWeak<TPropInspManager>(this), objects] {
            // The waiting call holds the manager only weakly: if the manager has gone by then, the
            // objects are dropped.
            if (const Ref<TPropInspManager> still = manager.Lock())
                still->SelectObjectsNow(objects);
        },
        this);
}

void TPropInspManager::SelectObjectsNow(const TPersistentList& objects) {
    if (const auto current = Supports<IInternalObjectSelection>(FSelection)) {
        current->SelectObjects(objects);
        return SelectionChanged(FSelection);
    }
    SetSelection(New<TObjectSelection>(objects, FSelection));
}

bool TPropInspManager::ObjectsSelected(const TPersistentList& objects) {
    const auto current = Supports<IInternalObjectSelection>(FSelection);
    return current && current->ObjectsSelected(objects);
}

void InitPropInspServices() {
    Manager = New<TPropInspManager>();
    ExtensionSlot.Add(Manager);
}

void DonePropInspServices() {
    ExtensionSlot.Remove();
    Manager = nullptr;
}

}  // namespace tavrin
