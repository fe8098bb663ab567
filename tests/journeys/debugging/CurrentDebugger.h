#pragma once

#include <QApplication>
#include <QTabBar>
#include <string_view>

#include "base/Errors.h"
#include "base/Text.h"
#include "drossel/cpu/DisView.h"
#include "drossel/engine/Debugger.h"
#include "jostrin/DbgInsp.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "ui/QtText.h"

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

/// Turns the Debug Inspector to its page of that caption; an error where it has no page tabs.
inline void TurnToPage(jostrin::TDebugInspector& window, std::string_view caption) {
    auto* tabs = window.findChild<QTabBar*>("TabControl");
    if (!tabs)
        throw Exception("The inspector has no page tabs");
    for (int tab = 0; tab < tabs->count(); ++tab)
        if (FromQt(tabs->tabText(tab)) == caption)
            tabs->setCurrentIndex(tab);
}

/// The names of the rows that the Debug Inspector shows, in their order.
inline TStrings RowNames(const jostrin::TDebugInspector& window) {
    TStrings names;
    for (const auto& row : window.Rows())
        names.push_back(row.Name);
    return names;
}
