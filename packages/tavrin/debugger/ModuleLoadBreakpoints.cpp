/*
 * Reads, sets and clears the breakpoints on a module's loading in the registered debuggers that
 * support them. Nothing is cached: each call asks the debug manager afresh which debuggers are
 * capable, so one registered later is taken in too. Adding and removing go through one helper, and
 * adding may first ask the user.
 */
#include "tavrin/debugger/ModuleLoadBreakpoints.h"

#include "base/Format.h"
#include "plugin-api/DebuggerAbilities.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

std::vector<Ref<IOTADebuggerModuleLoadBreakpoint>> CapableDebuggers() {
    std::vector<Ref<IOTADebuggerModuleLoadBreakpoint>> result;
    for (const auto& debugger : DebugMgr->GetDebuggers())
        if (auto capable = Supports<IOTADebuggerModuleLoadBreakpoint>(debugger))
            result.push_back(capable);
    return result;
}

void SetModuleLoadBreakpoint(std::string_view moduleName, bool on) {
    // The debugger offers only a toggle, so its state is compared first: toggling one that already
    // has the breakpoint would clear it.
    for (const auto& debugger : CapableDebuggers())
        if (debugger->HasModuleLoadBreakpoint(moduleName) != on)
            debugger->ToggleModuleLoadBreakpoint(moduleName);
}

}  // namespace

bool CanAddModuleLoadBreakpoint() {
    return !CapableDebuggers().empty();
}

TStrings GetModuleLoadBreakpoints() {
    std::set<std::string> names;
    for (const auto& debugger : CapableDebuggers())
        for (std::string& name : debugger->GetModuleLoadBreakpoints())
            names.insert(std::move(name));
    return {names.begin(), names.end()};
}

void AddModuleLoadBreakpoint(std::string_view moduleName) {
    auto active = DebugMgr->GetCurrentDebugger();
    // No question comes without an active debugger, or when no debugger is capable; in the latter
    // case the call changes nothing.
    if (active && !Supports<IOTADebuggerModuleLoadBreakpoint>(active) && CanAddModuleLoadBreakpoint() &&
        !Confirm(Format("The active debugger (%s) does not support module load breakpoints.  However, at least one "
                        "other installed debugger does support them.  Do you still want to set this module load "
                        "breakpoint?",
                        active->GetDisplayableDebuggerName())))
        return;
    SetModuleLoadBreakpoint(moduleName, true);
}

void RemoveModuleLoadBreakpoint(std::string_view moduleName) {
    SetModuleLoadBreakpoint(moduleName, false);
}

}  // namespace tavrin
