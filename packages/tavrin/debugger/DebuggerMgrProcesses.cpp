#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/EndingDebugger.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Dialogs.h"

namespace tavrin {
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
