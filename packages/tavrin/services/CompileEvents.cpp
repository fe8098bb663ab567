#include "tavrin/services/CompileEvents.h"

#include <utility>

#include "tavrin/services/IDEServices.h"

namespace tavrin {

TEvent<const Ref<ICustomProject>&, bool> EvAfterCompile;

namespace {

class TCompileEvents : public ICompileEvents {};

int EventsIndex = -1;

}  // namespace

void InitCompileEvents() {
    EventsIndex = AddOTAExtension(New<TCompileEvents>());
}

void DoneCompileEvents() {
    if (EventsIndex >= 0)
        RemoveOTAExtension(std::exchange(EventsIndex, -1));
}

}  // namespace tavrin
