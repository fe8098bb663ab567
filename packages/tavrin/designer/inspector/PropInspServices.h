#pragma once

#include "base/NotifierList.h"
#include "plugin-api/PropInsp.h"

namespace tavrin {

/// The one keeper of the inspector's current selection: designers, the project manager and plug-ins hand it theirs,
/// and every listener, above all the Object Inspector, hears that it changed, was modified, or that the window should
/// store its state. It answers IOTAPropInspServices and INTAPropInspServices for the services object.
///
/// While locked, only the selection of that moment can be set, and modifications are not told.
class TPropInspManager : public IOTAPropInspServices, public INTAPropInspServices {
public:
    Ref<IOTAPropInspSelection> GetSelection() override { return FSelection; }
    void SetSelection(const Ref<IOTAPropInspSelection>& selection) override;
    void Modified() override;
    void UpdateState() override;
    /// The index stays valid until it is removed; removing one shifts no other.
    int AddNotifier(const Ref<IOTASelectionNotifier>& notifier) override { return FNotifiers.Add(notifier); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    void LockSelection() override { FLockedSelection = FSelection; }
    void UnlockSelection() override { FLockedSelection = nullptr; }

    /// Refills the current selection of plain objects in place, or makes one. Its rows are the form designer's
    /// property editors: before the designer has loaded, the selection follows once a worker has mapped its library,
    /// the window going on meanwhile, and a later selection takes the place of one still waiting.
    void SelectObjects(const TPersistentList& objects) override;
    bool ObjectsSelected(const TPersistentList& objects) override;

private:
    void SelectObjectsNow(const TPersistentList& objects);
    void SelectionChanged(const Ref<IOTAPropInspSelection>& selection);
    void Tell(const std::function<void(IOTASelectionNotifier&)>& call);

    Ref<IOTAPropInspSelection> FSelection, FLockedSelection;
    TNotifierList<IOTASelectionNotifier> FNotifiers;
};

/// The services while the package is loaded, else null.
Ref<TPropInspManager> PropInspServices();

void InitPropInspServices();
void DonePropInspServices();

}  // namespace tavrin
