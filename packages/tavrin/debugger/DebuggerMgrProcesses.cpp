#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/EndingDebugger.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// Empty when it has no other.
Ref<IOTAProcess> OtherProcess(IOTADebugger& debugger, const Ref<IOTAProcess>& process) {
    for (const auto& other : debugger.GetProcesses())
        if (other != process)
            return other;
    return nullptr;
}

}  // namespace

/// Turns what one process reports into the manager's events.
class TDebuggerMgr::TProcessNotifierWrapper : public IOTAProcessNotifier {
public:
    TProcessNotifierWrapper(TDebuggerMgr& manager, const Ref<IOTAProcess>& process)
        : FManager(&manager), FProcess(process) {}

    void ThreadCreated(const Ref<IOTAThread>& thread) override {
        FManager->Evaluators.ThreadCreated(thread);
        FManager->EvThreadCreated.Send(thread);
    }
    void ThreadDestroyed(const Ref<IOTAThread>& thread) override {
        FManager->Evaluators.ThreadDestroyed(thread);
        FManager->EvThreadDestroyed.Send(thread);
    }
    void CurrentThreadChanged(const Ref<IOTAThread>& thread) override { FManager->EvCurrentThreadChanged.Send(thread); }
    void ThreadListChanged(const Ref<IOTAProcess>& process) override { FManager->EvThreadListChanged.Send(process); }
    void RootScopeChanged(const Ref<IOTAProcess>& process) override { FManager->EvRootScopeChanged.Send(process); }
    void ProcessModuleCreated(const Ref<IOTAProcessModule>& module) override {
        FManager->EvProcessModuleCreated.Send(module, FProcess.Lock());
    }
    void ProcessModuleDestroyed(const Ref<IOTAProcessModule>& module) override {
        FManager->EvProcessModuleDestroyed.Send(module, FProcess.Lock());
    }

private:
    /// Counted, since a process may still report after its debugger was unregistered.
    Ref<TDebuggerMgr> FManager;
    TWeak<IOTAProcess> FProcess;
};

std::vector<Ref<IOTAProcess>> TDebuggerMgr::GetProcesses() {
    std::vector<Ref<IOTAProcess>> processes;
    for (const auto& debugger : GetDebuggers())
        std::ranges::move(debugger->GetProcesses(), std::back_inserter(processes));
    return processes;
}

Ref<IOTAProcess> TDebuggerMgr::GetCurrentProcess() {
    const Ref<IOTADebugger>& current = FDebuggers.Current();
    return current ? current->GetCurrentProcess() : nullptr;
}

void TDebuggerMgr::SetCurrentProcess(const Ref<IOTAProcess>& process) {
    if (process == GetCurrentProcess())
        return;
    ActivateDebuggerByProcess(process);
    if (const Ref<IOTADebugger> current = FDebuggers.Current())
        current->SetCurrentProcess(process);
}

void TDebuggerMgr::SetProjectProcess(const Ref<IDebugProject>& project) {
    for (const auto& process : GetProcesses())
        if (project->IsProcessProject(process->GetProcessId()))
            return SetCurrentProcess(process);
    SetCurrentProcess(nullptr);
}

Ref<IOTAThread> TDebuggerMgr::GetCurrentThread() {
    const auto process = GetCurrentProcess();
    return process ? process->GetCurrentThread() : nullptr;
}

TOTAProcessState TDebuggerMgr::GetProcessState() {
    const auto process = GetCurrentProcess();
    return process ? process->GetProcessState() : TOTAProcessState::NoProcess;
}

void TDebuggerMgr::SetProcessState(TOTAProcessState state) {
    if (const auto process = GetCurrentProcess())
        process->SetProcessState(state);
}

bool TDebuggerMgr::CanSetNextStatement(std::string_view fileName, int line) {
    const Ref<IOTADebugger>& current = FDebuggers.Current();
    return current && current->CanSetNextStatement(fileName, line);
}

bool TDebuggerMgr::SetNextStatement(std::string_view fileName, int line) {
    const Ref<IOTADebugger> current = FDebuggers.Current();
    if (!current)
        return false;
    const auto failure = current->SetNextStatement(fileName, line);
    if (failure && !failure->empty())
        ShowError(Format("Unable to set the next statement to this location: %s.", *failure));
    return !failure;
}

void TDebuggerMgr::ProcessCreated(const Ref<IOTAProcess>& process) {
    FProcesses.Add(process, New<TProcessNotifierWrapper>(*this, process));
    const bool first = FProcesses.Count() == 1;
    if (first && DebugOptions->LogClearOnStartup)
        ClearLog();
    EvProcessCreated.Send(process);
    if (first && DebugOptions->ReadOnlyOnRun) {
        DebugMarkAllReadOnly(true);
        FKeymap.Use(DebugOptions->MapMarrow32Keys);
    }
}

void TDebuggerMgr::ProcessDestroyed(const Ref<IOTAProcess>& process) {
    FProcesses.Remove(process);
    EvProcessDestroyed.Send(process);
    if (FProcesses.Empty()) {
        DebugMarkAllReadOnly(false);
        FKeymap.Use(false);
        SetBuildStatus("");
    }
    MoveOnFrom(process);
}

void TDebuggerMgr::MoveOnFrom(const Ref<IOTAProcess>& ended) {
    const auto owner = OwningDebugger(ended);
    if (!owner)
        return;
    if (const auto sibling = OtherProcess(*owner, ended))
        return SetCurrentProcess(sibling);
    auto debuggers = GetDebuggers();
    std::ranges::reverse(debuggers);
    for (const auto& debugger : debuggers)
        if (OtherProcess(*debugger, ended))
            return ActivateDebugger(debugger);
    ActiveProjectChanged();
}

void TDebuggerMgr::ProcessStateChanged(const Ref<IOTAProcess>& process) {
    const TOTAProcessState state = process ? process->GetProcessState() : TOTAProcessState::NoProcess;
    FStateEvents.Send(state, process);
    // The main window's title tells whether the program runs or stands still.
    using enum TOTAProcessState;
    if (process && process == GetCurrentProcess()) {
        if (state == Running || state == Stopping)
            SetBuildStatus("Running");
        else if (state == Stopped || state == Fault || state == ResFault || state == Exception)
            SetBuildStatus("Stopped");
    }
    EvProcessStateChanged.Send(process);
}

void TDebuggerMgr::ProcessMemoryChanged(bool eipChanged) {
    // A debugger passes this on to its notifiers, and the manager is one of them.
    if (FInMemoryChange)
        return;
    {
        const TScopedValue changing(FInMemoryChange, true);
        for (const auto& debugger : GetDebuggers())
            debugger->ProcessMemoryChanged(eipChanged);
    }
    EvProcessMemoryChanged.Send(eipChanged);
}

}  // namespace tavrin
