/*
 * Keeps the slot that offers IConfigurationEvents, which Init fills and Done empties again.
 */
#include "tavrin/build/configurations/ConfigurationEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

TEventsSlot<IConfigurationEvents> Events;

}  // namespace

void InitConfigurationEvents() {
    Events.Add();
}

void DoneConfigurationEvents() {
    Events.Remove();
}

}  // namespace tavrin
