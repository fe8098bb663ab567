#include "drossel/engine/DebuggerNotices.h"

#include <utility>

#include "drossel/engine/Process.h"

namespace drossel {

void TDebuggerNotices::StateChanged(TProcess* process, TProcessState state) {
    // A spelling held back for a run is read at the stop, or at the stop after the run.
    FSpellingHeldBack = false;
    if (state >= TProcessState::Running && state <= TProcessState::Exception)
        FHost.StateEvents[static_cast<size_t>(state)].Send(process);
    FHost.ProcessStateChanged.Send(process);
    for (const auto& notifier : FHost.Notifiers)
        notifier->ProcessStateChanged(process);
}

void TDebuggerNotices::CurrentProcessChanged(TProcess* process) {
    FHost.CurrentProcessChanged.Send(process);
    for (const auto& notifier : FHost.Notifiers)
        notifier->CurrentProcessChanged(process);
}

void TDebuggerNotices::ProcessCreated(TProcess& process) {
    FHost.ProcessCreated.Send(&process);
    for (const auto& notifier : FHost.Notifiers)
        notifier->ProcessCreated(&process);
}

void TDebuggerNotices::ProcessDestroyed(TProcess& process) {
    FHost.ProcessDestroyed.Send(&process);
    for (const auto& notifier : FHost.Notifiers)
        notifier->ProcessDestroyed(&process);
}

void TDebuggerNotices::CurrentThreadChanged() {
    TProcess* process = FHost.CurrentProcess();
    if (!process)
        return;
    process->ResetContext(true);
    FHost.CurrentThreadChanged.Send();
    if (TThread* thread = process->CurrentThread())
        process->NotifyCurrentThreadChanged(*thread);
}

void TDebuggerNotices::DeclaredSpellingChanged() {
    // A program asked to run on is read again at its next stop: windows that read it now would be answered that it
    // runs. What the threads hold of the stop is read again as it is next asked for, in the new spelling; the current
    // thread stays what it was.
    TProcess* process = FHost.CurrentProcess();
    if (!process || !IsPausedState(process->GetProcessState()))
        return;
    if (process->RunRequested()) {
        FSpellingHeldBack = true;
        return;
    }
    process->ResetContext(false);
    FHost.DeclaredSpellingChanged.Send();
}

void TDebuggerNotices::RunWithdrawn(TProcess& process) {
    process.StopLeft();
    if (std::exchange(FSpellingHeldBack, false))
        DeclaredSpellingChanged();
}

void TDebuggerNotices::MemoryChanged(bool eipChanged) {
    if (TProcess* process = FHost.CurrentProcess())
        process->ResetContext(eipChanged);
    for (const auto& notifier : FHost.Notifiers)
        notifier->ProcessMemoryChanged(eipChanged);
    FHost.ProcessMemoryChanged.Send(eipChanged);
}

void TDebuggerNotices::BreakpointChanged(const Ref<IOTABreakpoint>& breakpoint) {
    for (const auto& notifier : FHost.Notifiers)
        notifier->BreakpointChanged(breakpoint);
}

void TDebuggerNotices::OptionsChanged() {
    for (const auto& notifier : FHost.Notifiers)
        notifier->DebuggerOptionsChanged();
}

}  // namespace drossel
