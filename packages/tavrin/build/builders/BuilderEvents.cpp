#include "tavrin/build/builders/BuilderEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

class TBuilderEvents : public IBuilderEvents {};

TOTAExtensionSlot Events;

}  // namespace

void InitBuilderEvents() {
    Events.Add(New<TBuilderEvents>());
}

void DoneBuilderEvents() {
    Events.Remove();
}

}  // namespace tavrin
