/*
 * Holds the slot through which the builder events are offered as a service and withdrawn.
 */
#include "tavrin/build/builders/BuilderEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

TEventsSlot<IBuilderEvents> Events;

}  // namespace

void InitBuilderEvents() {
    Events.Add();
}

void DoneBuilderEvents() {
    Events.Remove();
}

}  // namespace tavrin
