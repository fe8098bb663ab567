/*
 * Keeps track of which process is current and sends state questions and changes to it, or to the
 * list's own state when there is none. Remove and MakeCurrent change the current process through
 * SetProcess, which announces the change by the hooks; RestoreCurrent writes it silently.
 */
#include "drossel/engine/ProcessList.h"

#include "base/Scope.h"
#include "drossel/engine/Thread.h"

namespace drossel {

TThread* TProcessList::CurrentThread() const {
    TProcess* process = Current();
    return process ? process->CurrentThread() : nullptr;
}

TProcess* TProcessList::ProcessFromId(uint32_t processId) const {
    for (const auto& process : FItems)
        if (process->FProcessId == processId)
            return process.Get();
    return nullptr;
}

void TProcessList::Remove(TProcess& process) {
    std::erase_if(FItems, [&](const Ref<TProcess>& p) { return p.Get() == &process; });
    if (Current() == &process)
        SetProcess(FItems.empty() ? nullptr : FItems.front().Get());
}

void TProcessList::SetProcess(TProcess* process) {
    if (FSettingCurrent)
        return;
    // A hook below may call SetProcess again; the flag makes that inner call return at once, and
    // the guard clears it even if a hook throws.
    FSettingCurrent = true;
    const TFinally guard([this] { FSettingCurrent = false; });
    if (process && FHooks.Activate)
        FHooks.Activate();
    if (process == Current())
        return;
    // Set before the hooks run, so that a listener asking for Current() already gets the new
    // process.
    FCurrent = process;
    FHooks.CurrentChanged(process);
    // With no process, StateChanged is called only if the list's own state was not Nothing
    // already.
    if (process)
        FHooks.StateChanged(process, process->GetProcessState());
    else
        SetProcessState(TProcessState::Nothing);
}

void TProcessList::MakeCurrent(const IOTAProcess* process) {
    for (const auto& own : FItems)
        if (own.Get() == process)
            return SetProcess(own.Get());
    SetProcess(nullptr);
}

void TProcessList::RestoreCurrent(TProcess* process) {
    FCurrent = process;
}

TProcessState TProcessList::GetProcessState() const {
    TProcess* process = Current();
    return process ? process->GetProcessState() : FState;
}

void TProcessList::SetProcessState(TProcessState state) {
    if (TProcess* process = Current()) {
        process->SetProcessState(state);
    } else if (state != FState) {
        FState = state;
        FHooks.StateChanged(nullptr, state);
    }
}

}  // namespace drossel
