#pragma once

#include <QApplication>

#include "base/Errors.h"
#include "drossel/cpu/DisView.h"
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

/// The CPU view that shows, if one does.
inline drossel::TDisassemblyView* ShownCpuView() {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == "CPU" && widget->isVisible())
            return dynamic_cast<drossel::TDisassemblyView*>(widget);
    return nullptr;
}
