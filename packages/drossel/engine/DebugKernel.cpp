#include "drossel/engine/DebugKernel.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/Threads.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/Process.h"
#include "tavrin/services/AppStrs.h"

namespace drossel {
namespace {

Ref<TDebugKernel> Kernel;

}  // namespace

void TDebugKernel::Start() {
    FSession = nullptr;
    const std::string setting =
        tavrin::HasAppIniFile() ? tavrin::AppIniFile().ReadString("Debugging", "Vorn ClassId") : std::string();
    auto session = vorn::CreateKernelSession(vorn::KernelClassId(setting));
    vorn::SetSessionAborted(false);
    vorn::CheckRetVal(session->RegisterClient(this, 1));
    FSession = std::move(session);
}

void TDebugKernel::Stop() {
    if (const auto session = std::exchange(FSession, nullptr))
        session->EndSession();
    FPendingCalls.clear();
}

vorn::IVornSession& TDebugKernel::Session() {
    // Started on first use, so that a missing kernel is told when the user asks for it, and the next try starts anew.
    if (!FSession)
        Start();
    return *FSession;
}

void TDebugKernel::CallDeferred(vorn::TResult result) {
    if (vorn::IsDeferred(result))
        FPendingCalls.insert(vorn::DeferredApiNum(result));
}

void TDebugKernel::ProcessEvents() {
    if (FSession && !vorn::SessionAborted())
        vorn::CheckRetVal(FSession->ProcessEvents());
}

void TDebugKernel::ApiComplete(vorn::TErrInfo& info) {
    FPendingCalls.erase(info.ErrNum);
    EvApiComplete.Send(info);
}

Ref<vorn::IProcClient> TDebugKernel::ProcSpawn(const Ref<vorn::IVornProc>& proc) {
    vorn::TProcessType type{};
    vorn::THowCreated how{};
    uint32_t debugAs = 0;
    proc->GetProcessInfo(type, how, debugAs);
    for (TDebugger* debugger : Debuggers) {
        const auto types = debugger->DoGetSupportedProcessTypes();
        if (std::ranges::find(types, type) == types.end())
            continue;
        const auto process = debugger->DoCreateProcessObject();
        process->FProcessId = proc->GetId();
        process->FAttachedOrSpawned = true;
        process->FRunAfterCreate = true;
        debugger->InitNewProcess(*process);
        return process;
    }
    return nullptr;
}

void TDebugKernel::ProcObjectDeleted(const Ref<vorn::IVornProc>& proc) {
    if (TProcess* process = ProcessFromVornProc(*proc)) {
        if (TDebugger* debugger = process->Debugger(); debugger && debugger->CurrentProcess() == process)
            debugger->ResetEvaluator();
        process->ReleaseCallback();
    }
}

void TDebugKernel::HostDisconnected(vorn::THostId) {}

void TDebugKernel::EventsPending() {
    // On the kernel's thread: only post.
    Post(this, [this] {
        if (!Debuggers.empty())
            Debuggers.front()->HandleDebugMessage(static_cast<int>(TDebugMsg::ProcessDebugEvents), {});
    });
}

uint32_t TDebugKernel::MsgBox(std::string_view caption, std::string_view text, std::string_view detail,
                              uint32_t flags) {
    vorn::SetSessionAborted(true);
    std::string message = std::string(caption) + ": " + std::string(text);
    if (!detail.empty())
        message += "\n" + std::string(detail);
    Post(this, [this, message] {
        for (TDebugger* debugger : Debuggers)
            debugger->AddLogStr(message, TLogItemType::Default, nullptr);
        if (!Debuggers.empty()) {
            if (Debuggers.front()->OnShowError)
                Debuggers.front()->OnShowError(message);
            Debuggers.front()->HandleDebugMessage(static_cast<int>(TDebugMsg::ReInitSession), {});
        }
    });
    return (flags & 0x4) ? 2 : 1;
}

TDebugKernel* DebuggerKernel() {
    return Kernel.Get();
}

void InitVornSession() {
    if (Kernel)
        return;
    Kernel = New<TDebugKernel>();
}

void DoneVornSession() {
    if (const auto kernel = std::exchange(Kernel, nullptr))
        kernel->Stop();
}

void ReInitVornSession() {
    if (!Kernel)
        return;
    // Every process of the dead session is gone for the IDE too.
    for (TDebugger* debugger : Kernel->Debuggers)
        for (const auto& process : std::vector(debugger->Processes()))
            process->ReleaseCallback();
    try {
        Kernel->Stop();
    } catch (...) {
        // The session died: there is nothing left to end.
    }
}

TProcess* ProcessFromVornProc(vorn::IVornProc& proc) {
    if (!Kernel)
        return nullptr;
    const uint32_t id = proc.GetId();
    for (TDebugger* debugger : Kernel->Debuggers)
        if (TProcess* process = debugger->ProcessFromId(id))
            return process;
    return nullptr;
}

}  // namespace drossel
