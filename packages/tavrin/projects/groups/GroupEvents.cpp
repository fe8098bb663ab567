/*
 * Passes changes of the project group on to the listeners of one service object, which exists
 * between InitProjectGroupChanges and DoneProjectGroupChanges.
 */
#include "tavrin/projects/groups/GroupEvents.h"

#include <utility>

#include "base/Errors.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

TEventsSlot<IProjectGroupChanges> GroupChanges;

}  // namespace

void SendProjectGroupChanged(TGroupChange change, TBaseProject* project) {
    GroupChanges.Send(&IProjectGroupChanges::EvChanged, change, project);
}

void InitProjectGroupChanges() {
    GroupChanges.Add();
}

void DoneProjectGroupChanges() {
    GroupChanges.Remove();
}

TGroupUpdate::TGroupUpdate() {
    SendProjectGroupChanged(TGroupChange::BeginUpdate);
}

TGroupUpdate::~TGroupUpdate() {
    // An exception must not leave a destructor, so a listener's failure is dealt with here.
    Guarded([] { SendProjectGroupChanged(TGroupChange::EndUpdate); });
}

}  // namespace tavrin
