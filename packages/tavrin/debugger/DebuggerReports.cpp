/*
 * Turns what a registered debugger and its processes report into the manager's process list and
 * events. A new process enters the list together with a wrapper that passes on its thread and
 * module reports; its end takes it out again, and MoveOnFrom then picks what is debugged next. The
 * first process in the list and the last one out also switch what holds for the whole IDE: the
 * log, read-only sources, the key mapping and the build status. Reports change the manager's own
 * state before the matching event goes out, so listeners find that state up to date.
 */
#include "tavrin/debugger/DebuggerReports.h"

#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/IDEIntf.h"

namespace tavrin {
namespace {

/// Empty when it has no other.
Ref<IOTAProcess> OtherProcess(IOTADebugger& debugger, const Ref<IOTAProcess>& process) {
    // Compares instead of trusting the list to be up to date: the answer is right whether or not
    // the debugger still lists the process that ended.
    for (const auto& other : debugger.GetProcesses())
        if (other != process)
            return other;
    return nullptr;
}

/// Turns what one process reports into the manager's events.
class TProcessNotifierWrapper : public IOTAProcessNotifier {
public:
    TProcessNotifierWrapper(TDebuggerMgr& manager, const Ref<IOTAProcess>& process)
        : FManager(&manager), FProcess(process) {}

    // The evaluator windows come first: one that had no thread has taken this one by the time the
    // event's listeners look.
    void ThreadCreated(const Ref<IOTAThread>& thread) override {
        FManager->Evaluators.ThreadCreated(thread);
        FManager->EvThreadCreated.Send(thread);
    }
    // The thread's evaluator window is closed before the listeners hear that the thread has gone.
    void ThreadDestroyed(const Ref<IOTAThread>& thread) override {
        FManager->Evaluators.ThreadDestroyed(thread);
        FManager->EvThreadDestroyed.Send(thread);
    }
    void CurrentThreadChanged(const Ref<IOTAThread>& thread) override { FManager->EvCurrentThreadChanged.Send(thread); }
    void ThreadListChanged(const Ref<IOTAProcess>& process) override { FManager->EvThreadListChanged.Send(process); }
    void RootScopeChanged(const Ref<IOTAProcess>& process) override { FManager->EvRootScopeChanged.Send(process); }
    // A module's report does not name its process, so the wrapper adds the one it was made for.
    void ProcessModuleCreated(const Ref<IOTAProcessModule>& module) override {
        FManager->EvProcessModuleCreated.Send(module, FProcess.Lock());
    }
    void ProcessModuleDestroyed(const Ref<IOTAProcessModule>& module) override {
        FManager->EvProcessModuleDestroyed.Send(module, FProcess.Lock());
    }

private:
    /// Counted, since a process may still report after its debugger was unregistered.
    Ref<TDebuggerMgr> FManager;
    // Weak, so that this wrapper does not keep an ended process alive. Lock gives an empty
    // reference once it has gone, and listeners of the module events must expect that.
    TWeak<IOTAProcess> FProcess;
};

}  // namespace

TDebuggerReports::TDebuggerReports(TDebuggerMgr& manager) : FManager(&manager) {}

void TDebuggerReports::ProcessCreated(const Ref<IOTAProcess>& process) {
    TDebuggerMgr& manager = *FManager;
    manager.FProcesses.Add(process, New<TProcessNotifierWrapper>(manager, process));
    // Counted after the Add, so 1 means that nothing was debugged before; a second process gives 2
    // and leaves the log and the keys alone. It is kept in a variable because listeners of the
    // event below could change the list. The log is cleared before that event, so what listeners
    // log about the new process stays.
    const bool first = manager.FProcesses.Count() == 1;
    if (first && manager.DebugOptions->LogClearOnStartup)
        manager.ClearLog();
    manager.EvProcessCreated.Send(process);
    if (first && manager.DebugOptions->ReadOnlyOnRun) {
        DebugMarkAllReadOnly(true);
        manager.FKeymap.Use(manager.DebugOptions->MapMarrow32Keys);
    }
}

void TDebuggerReports::ProcessDestroyed(const Ref<IOTAProcess>& process) {
    TDebuggerMgr& manager = *FManager;
    // Taken out before the event, so that listeners who ask the manager for its processes no
    // longer find this one.
    manager.FProcesses.Remove(process);
    manager.EvProcessDestroyed.Send(process);
    if (manager.FProcesses.Empty()) {
        // The answer to whether to rebuild holds while programs are being debugged, also those loaded or attached to
        // that no project builds, which never tell a project that they ended.
        for (TBaseProject* project : ProjectList())
            if (project->GetProjectState().Has(TProjectState::ModifyPrompted))
                project->SetProjectState(project->GetProjectState() - TProjectState::ModifyPrompted);
        // Undone without asking ReadOnlyOnRun, since the option may have been switched off after
        // the sources were marked.
        DebugMarkAllReadOnly(false);
        manager.FKeymap.Use(false);
        SetBuildStatus("");
    }
    // Comes last, since it may make another process current and so set off further reports, which
    // should find the ended one fully cleared away.
    MoveOnFrom(process);
}

// Chooses by nearness. Say debuggers A, B and C were registered in this order and A's process
// ended: another process of A wins; without one, C is activated if it has a process, else B; with
// none anywhere, the active project decides.
void TDebuggerReports::MoveOnFrom(const Ref<IOTAProcess>& ended) {
    const auto owner = OwningDebugger(ended);
    // Without an owner there is no debugger to go on from, so the current choice stays as it is.
    if (!owner)
        return;
    if (const auto sibling = OtherProcess(*owner, ended))
        return FManager->SetCurrentProcess(sibling);
    // A copy, so turning it round does not touch the manager's own order.
    auto debuggers = FManager->GetDebuggers();
    std::ranges::reverse(debuggers);
    // The owner turns up here again, but was just found to have no other process, so it is passed
    // over.
    for (const auto& debugger : debuggers)
        if (OtherProcess(*debugger, ended))
            return FManager->ActivateDebugger(debugger);
    FManager->ActiveProjectChanged();
}

void TDebuggerReports::CurrentProcessChanged(const Ref<IOTAProcess>& process) {
    FManager->EvCurrentProcessChanged.Send(process);
}

// An empty process is reported as NoProcess. The state events go out first, then the title is set,
// then the general event follows.
void TDebuggerReports::ProcessStateChanged(const Ref<IOTAProcess>& process) {
    TDebuggerMgr& manager = *FManager;
    const TOTAProcessState state = process ? process->GetProcessState() : TOTAProcessState::NoProcess;
    manager.FStateEvents.Send(state, process);
    // The main window's title tells whether the program runs or stands still.
    using enum TOTAProcessState;
    // Only the current process may change the title, so one that stops in the background leaves
    // "Running" there. A state in neither group keeps the text shown before.
    if (process && process == manager.GetCurrentProcess()) {
        if (state == Running || state == Stopping)
            SetBuildStatus("Running");
        else if (state == Stopped || state == Fault || state == ResFault || state == Exception)
            SetBuildStatus("Stopped");
    }
    manager.EvProcessStateChanged.Send(process);
}

// A debugger passes the manager's own call on to its notifiers, which the manager's guard ends.
void TDebuggerReports::ProcessMemoryChanged(bool eipChanged) { FManager->ProcessMemoryChanged(eipChanged); }

// Each breakpoint goes out on exactly one of two events, by whether it is a source breakpoint.
// Whoever wants to hear of all of them must listen to both, as TDebuggerServices does.
void TDebuggerReports::BreakpointAdded(const Ref<IOTABreakpoint>& breakpoint) {
    TBreakpointManager& breakpoints = FManager->Breakpoints;
    const auto source = Supports<IOTASourceBreakpoint>(breakpoint);
    source ? breakpoints.EvSourceBreakpointAdded.Send(source) : breakpoints.EvBreakpointAdded.Send(breakpoint);
}

void TDebuggerReports::BreakpointChanged(const Ref<IOTABreakpoint>& breakpoint) {
    TBreakpointManager& breakpoints = FManager->Breakpoints;
    const auto source = Supports<IOTASourceBreakpoint>(breakpoint);
    source ? breakpoints.EvSourceBreakpointChanged.Send(source) : breakpoints.EvBreakpointChanged.Send(breakpoint);
}

// Split as in BreakpointAdded, so a listener hears of a breakpoint's end on the same side as of
// its start.
void TDebuggerReports::BreakpointDeleted(const Ref<IOTABreakpoint>& breakpoint) {
    TBreakpointManager& breakpoints = FManager->Breakpoints;
    const auto source = Supports<IOTASourceBreakpoint>(breakpoint);
    source ? breakpoints.EvSourceBreakpointDeleted.Send(source) : breakpoints.EvBreakpointDeleted.Send(breakpoint);
}

bool TDebuggerReports::BeforeProgramLaunch(const Ref<IOTAProject>& project) {
    // Handed to the listeners by reference: each may set it to false to stop the launch, and with
    // no listener the program is launched.
    bool shouldLaunch = true;
    FManager->EvBeforeProgramLaunch.Send(project, FManager->DebugOptions->IntegratedDebugging, shouldLaunch);
    return shouldLaunch;
}

void TDebuggerReports::DebuggerOptionsChanged() { FManager->DebugOptions.Changed(); }

}  // namespace tavrin
