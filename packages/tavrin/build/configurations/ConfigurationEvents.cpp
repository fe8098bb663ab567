#include "tavrin/build/configurations/ConfigurationEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

class TConfigurationEvents : public IConfigurationEvents {};

TOTAExtensionSlot Events;

}  // namespace

void InitConfigurationEvents() {
    Events.Add(New<TConfigurationEvents>());
}

void DoneConfigurationEvents() {
    Events.Remove();
}

}  // namespace tavrin
