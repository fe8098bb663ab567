#include "tavrin/services/CompileEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {

namespace {

class TCompileEvents : public ICompileEvents {};

TOTAExtensionSlot Events;

}  // namespace

void InitCompileEvents() {
    Events.Add(New<TCompileEvents>());
}

void DoneCompileEvents() {
    Events.Remove();
}

}  // namespace tavrin
