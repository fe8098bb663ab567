/*
 * Copies the global options into processes and passes changes of the global ones on to the kernel
 * and the host. Start subscribes GlobalChanged to them, and Stop undoes both of its steps in
 * reverse.
 */
#include "drossel/engine/ProcessOptionsSync.h"

#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/VornDebugOpts.h"

namespace drossel {

void TProcessOptionsSync::Start() {
    InitDebugOptions();
    GlobalVornDebuggerOptions()->EvVornDebugOptionsChanged.Add(FHost.Owner, [this] { GlobalChanged(); });
}

void TProcessOptionsSync::Stop() {
    // Unsubscribes while the options still exist; after DoneDebugOptions there may be nothing to
    // unsubscribe from.
    if (TVornDebugOptions* options = GlobalVornDebuggerOptions())
        options->EvVornDebugOptionsChanged.Remove(FHost.Owner);
    DoneDebugOptions();
}

void TProcessOptionsSync::TakeGlobal(TProcess& process) {
    if (TVornDebugOptions* global = GlobalVornDebuggerOptions())
        process.DebugOptions().Assign(*global);
    process.ProcessOptionsChanged();
}

void TProcessOptionsSync::Changed(const Ref<IOTAProcess>& process) {
    for (const auto& own : FHost.Processes())
        if (own == process) {
            own->DebugOptions().GlobalOptionsChanged();
            // Returns here so that a change to one process's options leaves the global ones alone;
            // only a process not found in the list reaches them.
            return own->DebugOptions().Changed();
        }
    if (TVornDebugOptions* global = GlobalVornDebuggerOptions())
        global->GlobalOptionsChanged();
}

void TProcessOptionsSync::ReplaceWithGlobal(const Ref<IOTAProcess>& process) {
    for (const auto& own : FHost.Processes())
        if (own == process && GlobalVornDebuggerOptions())
            own->DebugOptions().Assign(*GlobalVornDebuggerOptions());
}

void TProcessOptionsSync::GlobalChanged() {
    TVornDebugOptions* global = GlobalVornDebuggerOptions();
    // The kernel is told only while it has a session; the host hears of the change either way.
    if (vorn::TDebugKernel* kernel = DebuggerKernel(); kernel && kernel->HasSession() && global)
        kernel->SetMonitorSpawnedProcs(global->DebugSpawnedProcesses());
    FHost.OptionsChanged();
}

}  // namespace drossel
