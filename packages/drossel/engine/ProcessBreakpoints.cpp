#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/Process.h"

// The breakpoints of a process: which of them hold in it, and the address breakpoints that follow its modules.
namespace drossel {

void TProcess::TakeStop() {
    IProcessDebugger* debugger = FDebugger.Get();
    // A user's breakpoint met on the way is not the place that the run was asked to.
    FReachedTempBreakpoint = FTempBreakpoint && debugger && debugger->LastBreakpoint() == FTempBreakpoint.Get();
    if (debugger)
        debugger->BkptAddressList().FreeTemporary();
    FTempBreakpoint = nullptr;
}

bool TProcess::BreakpointIsValid(const Ref<IOTASourceBreakpoint>& breakpoint) {
    TBreakpoint* own = FDebugger ? FDebugger->Breakpoints().Find(breakpoint) : nullptr;
    return own && own->ValidIn(*this);
}

bool TProcess::BreakpointIsPlacing(const Ref<IOTASourceBreakpoint>& breakpoint) {
    TBreakpoint* own = FDebugger ? FDebugger->Breakpoints().Find(breakpoint) : nullptr;
    return own && own->PlacingIn(*this);
}

void TProcess::PlaceBreakpointsIn(TLinkUnit& unit) {
    IProcessDebugger* debugger = FDebugger.Get();
    if (!debugger)
        return;
    // A module-load breakpoint waits for its module, and one kept by its line for the module's lines.
    for (const auto& breakpoint : std::vector(debugger->BkptAddressList().Items())) {
        if (breakpoint->IsModuleLoadBreakpoint() && !breakpoint->ProcessToVornBkpt(*this))
            breakpoint->AddToProcess(*this);
        else if (breakpoint->IsLineBased())
            breakpoint->LinkUnitCreated(unit);
    }
}

void TProcess::LiftBreakpointsFrom(TLinkUnit& unit) {
    if (IProcessDebugger* debugger = FDebugger.Get())
        for (const auto& breakpoint : std::vector(debugger->BkptAddressList().Items()))
            if (breakpoint->IsLineBased())
                breakpoint->LinkUnitDeleted(unit);
}

}  // namespace drossel
