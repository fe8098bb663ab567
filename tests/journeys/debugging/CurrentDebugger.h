#pragma once

#include "base/Errors.h"
#include "drossel/engine/Debugger.h"
#include "tavrin/debugger/DebuggerMgr.h"

/// The native debugger that the journeys run their programs under, as the IDE's current one; an error where another
/// debugger is current.
inline drossel::TDebugger& CurrentDebugger() {
    auto* debugger = drossel::EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger());
    if (!debugger)
        throw Exception("The native debugger is not the current one");
    return *debugger;
}
