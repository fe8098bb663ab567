/*
 * Keeps the one slot that offers ICompileEvents between the init and done calls.
 */
#include "tavrin/services/CompileEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

TEventsSlot<ICompileEvents> Events;

}  // namespace

void InitCompileEvents() {
    Events.Add();
}

void DoneCompileEvents() {
    Events.Remove();
}

}  // namespace tavrin
