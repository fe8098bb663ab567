#include "tavrin/projects/groups/GroupEvents.h"

#include <utility>

#include "base/Errors.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

class TProjectGroupChanges : public IProjectGroupChanges {};

Ref<TProjectGroupChanges> GroupChanges;
TOTAExtensionSlot GroupChangesSlot;

}  // namespace

void SendProjectGroupChanged(TGroupChange change, TBaseProject* project) {
    // Held here, so that a handler that ends the service does not end the sending with it.
    if (const Ref<TProjectGroupChanges> changes = GroupChanges)
        changes->EvChanged.Send(change, project);
}

void InitProjectGroupChanges() {
    GroupChanges = New<TProjectGroupChanges>();
    GroupChangesSlot.Add(GroupChanges);
}

void DoneProjectGroupChanges() {
    GroupChangesSlot.Remove();
    GroupChanges = nullptr;
}

TGroupUpdate::TGroupUpdate() {
    SendProjectGroupChanged(TGroupChange::BeginUpdate);
}

TGroupUpdate::~TGroupUpdate() {
    Guarded([] { SendProjectGroupChanged(TGroupChange::EndUpdate); });
}

}  // namespace tavrin
