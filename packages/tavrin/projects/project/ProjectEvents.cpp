#include "tavrin/projects/project/ProjectEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

class TProjectEvents : public IProjectEvents {};

TOTAExtensionSlot Events;

}  // namespace

void InitProjectEvents() {
    Events.Add(New<TProjectEvents>());
}

void DoneProjectEvents() {
    Events.Remove();
}

}  // namespace tavrin
