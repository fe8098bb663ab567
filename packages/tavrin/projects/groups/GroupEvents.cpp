#include "tavrin/projects/groups/GroupEvents.h"

#include "base/Errors.h"

namespace tavrin {

TEvent<TGroupChange, TBaseProject*> EvProjectGroupChanged;
TEvent<> EvActiveProjectChanged;
TEvent<TProjectGroup*, TBaseProject*> EvProjectAddedToGroup, EvProjectRemovedFromGroup;
TEvent<TBaseProject*, int, int> EvProjectBuildOrderChanged;

TGroupUpdate::TGroupUpdate() {
    EvProjectGroupChanged.Send(TGroupChange::BeginUpdate, nullptr);
}

TGroupUpdate::~TGroupUpdate() {
    Guarded([] { EvProjectGroupChanged.Send(TGroupChange::EndUpdate, nullptr); });
}

}  // namespace tavrin
