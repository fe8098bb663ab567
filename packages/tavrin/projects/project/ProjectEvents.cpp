/*
 * Offers IProjectEvents as a service from InitProjectEvents until DoneProjectEvents, through one
 * shared slot.
 */
#include "tavrin/projects/project/ProjectEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

TEventsSlot<IProjectEvents> Events;

}  // namespace

void InitProjectEvents() {
    Events.Add();
}

void DoneProjectEvents() {
    Events.Remove();
}

}  // namespace tavrin
