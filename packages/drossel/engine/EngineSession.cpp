/*
 * Connects the one kernel session to all debuggers of the engine. InitEngineSession supplies the
 * host through which the kernel reads settings, hands over spawned processes and reports
 * deletions, events and fatal errors. The list from EngineDebuggers is shared by all of this, and
 * its order matters: the first debugger that supports a process type gets the spawned process, and
 * the front one handles posted events and errors.
 */
#include "base/IniFile.h"
#include "base/Threads.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "drossel/engine/VornDebugOpts.h"
#include "tavrin/services/AppStrs.h"

// The kernel session as the debuggers of this engine share it: what the kernel asks of them, and their list.
namespace drossel {
namespace {

/// What the kernel holder asks of the engine.
class TKernelHost : public vorn::IKernelHost {
public:
    std::string KernelClassSetting() override {
        return tavrin::HasAppIniFile() ? tavrin::AppIniFile().ReadString("Debugging", "Vorn ClassId") : std::string();
    }

    int64_t CallTimeoutSetting() override {
        return tavrin::HasAppIniFile() ? tavrin::AppIniFile().ReadInteger("Debugging", "Call Timeout") : 0;
    }

    std::optional<uint32_t> PersonalityEvaluatorType() override {
        // Pascal is the one language that this engine's debuggers evaluate.
        return 1;
    }

    bool DebugSpawnedProcesses() override {
        const TVornDebugOptions* options = GlobalVornDebuggerOptions();
        return options && options->DebugSpawnedProcesses();
    }

    // Returns the new process object as the kernel's client, or null when no debugger supports the
    // type.
    Ref<vorn::IProcClient> ProcessSpawned(const Ref<vorn::IVornProc>& proc) override {
        vorn::TProcessType type{};
        vorn::THowCreated how{};
        uint32_t debugAs = 0;
        proc->GetProcessInfo(type, how, debugAs);
        for (TDebugger* debugger : EngineDebuggers()) {
            const auto types = debugger->DoGetSupportedProcessTypes();
            if (std::ranges::find(types, type) == types.end())
                continue;
            const auto process = debugger->DoCreateProcessObject();
            // A child looks for its symbols where its parent does.
            if (const TProcess* parent = debugger->ProcessList().Current()) {
                // The debugger's current process serves as the parent. The settings are copied
                // before Introduce, so they are in place when the process becomes known; without a
                // current process they keep their defaults.
                process->FSymbolSearchPath = parent->FSymbolSearchPath;
                process->FLoadAllSymbols = parent->FLoadAllSymbols;
                process->FLoadUnspecifiedSymbols = parent->FLoadUnspecifiedSymbols;
                process->FSymTabs = parent->FSymTabs;
            }
            // ProcessFromVornProc finds a process by this id, so it is set before the process is
            // introduced.
            process->FProcessId = proc->GetId();
            process->FAttachedOrSpawned = true;
            process->FRunAfterCreate = true;
            process->FExeName = "Spawned Process";
            try {
                debugger->ProcessList().Introduce(*process);
            } catch (...) {
                // The kernel gets no client when this throws, so the process must not stay in the
                // list.
                debugger->ProcessList().Remove(*process);
                throw;
            }
            return process;
        }
        return nullptr;
    }

    void ProcessObjectDeleted(const Ref<vorn::IVornProc>& proc) override {
        TProcess* process = ProcessFromVornProc(*proc);
        if (!process)
            return;
        // Only the debugger's current process resets the evaluator; the end of another one leaves
        // an evaluation alone. The test comes before ReleaseCallback, while the process is still
        // as the debugger knows it.
        if (IProcessDebugger* debugger = process->Debugger(); debugger && debugger->CurrentProcess() == process)
            debugger->Evaluator().Reset();
        process->ReleaseCallback();
    }

    void PostProcessEvents() override {
        // On any thread: only post.
        Post(this, [] {
            // The list is read when the posted call runs, not when it is posted, so it may have
            // become empty meanwhile.
            if (!EngineDebuggers().empty())
                EngineDebuggers().front()->HandleDebugMessage(static_cast<int>(TDebugMsg::ProcessDebugEvents), {});
        });
    }

    void ReportFatalError(const std::string& message, uint64_t) override {
        if (EngineDebuggers().empty())
            return;
        TDebugger& debugger = *EngineDebuggers().front();
        debugger.Owning().AddLogStr(message, TLogItemType::Default, nullptr);
        if (debugger.OnShowError)
            debugger.OnShowError(message);
        // Posted and not done here, because the kernel is still inside the call that reports the
        // error.
        debugger.Owning().PostDebugMessage(TDebugMsg::ReInitSession);
    }
};

}  // namespace

// Built at the first call, so it can be used whatever the order in which static objects are set
// up. Callers get the list itself and not a copy.
std::vector<TDebugger*>& EngineDebuggers() {
    static std::vector<TDebugger*> debuggers;
    return debuggers;
}

void ReInitVornSession() {
    vorn::TDebugKernel* kernel = DebuggerKernel();
    if (!kernel)
        return;
    // Every process of the dead session is gone for the IDE too.
    for (TDebugger* debugger : EngineDebuggers())
        for (const auto& process : std::vector(debugger->ProcessList().Items()))
            process->ReleaseCallback();
    // Comes last, so that the processes let go of their callbacks while the kernel still holds its
    // session. The loop above walks a copy of each list, since a process may leave the list as it
    // is released.
    kernel->Release();
}

TProcess* ProcessFromVornProc(vorn::IVornProc& proc) {
    const uint32_t id = proc.GetId();
    for (TDebugger* debugger : EngineDebuggers())
        if (TProcess* process = debugger->ProcessList().ProcessFromId(id))
            return process;
    return nullptr;
}

// The session gets a function that makes the host, not a finished host.
void InitEngineSession() {
    InitVornSession([] { return New<TKernelHost>(); });
}

}  // namespace drossel
