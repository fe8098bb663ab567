#include "tavrin/services/CompileEvents.h"

#include "tavrin/services/IDEServices.h"

namespace tavrin {

TEvent<const Ref<ICustomProject>&, bool> EvAfterCompile;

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
