#include "debug-interface/KernelHolder.h"

#include <atomic>
#include <mutex>
#include <sstream>

#include "base/Environment.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "debug-interface/KernelLibrary.h"

namespace vorn {
namespace {

std::mutex PreloadLock;
Ref<IVornSession>& Preloaded() {
    static Ref<IVornSession> session;
    return session;
}

std::string StripQuotes(std::string_view text) {
    std::string result(text);
    std::erase(result, '"');
    return result;
}

/// Without the pair of double quotes around the whole text, where it has one.
std::string Unquoted(std::string_view text) {
    const std::string trimmed = Trim(text);
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
        return trimmed.substr(1, trimmed.size() - 2);
    return trimmed;
}

std::atomic<uint64_t> MainThreadWaitCount = 0;

uint64_t CurrentThreadNumber() {
    return std::hash<std::thread::id>{}(std::this_thread::get_id());
}

}  // namespace

uint64_t MainThreadWaits() {
    return MainThreadWaitCount;
}

void CountMainThreadWait() {
    ++MainThreadWaitCount;
}

TDebugKernel::TDebugKernel(Ref<IKernelHost> host) : FHost(std::move(host)) {
    SetSessionAborted(false);
}

TDebugKernel::~TDebugKernel() {
    Release();
}

void TDebugKernel::Release() {
    if (FVornSession)
        Guarded([&] { FVornSession->EndSession(); });
    FVornSession = nullptr;
    DropPreloaded();
    EvApiComplete.Clear();
    EvRunRefused.Clear();
    EvKernelLoaded.Clear();
}

void TDebugKernel::PreloadIfForced() {
    if (GetEnvironmentVariable("FORCE_VORN_LOAD").empty())
        return;
    std::lock_guard lock(PreloadLock);
    Preloaded() = CreateKernelSession(*TGuid::Parse(DefaultClassId));
}

void TDebugKernel::DropPreloaded() {
    std::lock_guard lock(PreloadLock);
    Preloaded() = nullptr;
}

Ref<IVornSession> TDebugKernel::GetVornSession() {
    if (FVornSession && !SessionAborted())
        return FVornSession;
    FVornSession = nullptr;
    try {
        {
            std::lock_guard lock(PreloadLock);
            FVornSession = std::exchange(Preloaded(), nullptr);
        }
        if (!FVornSession)
            FVornSession = CreateKernelSession(KernelClassId(FHost->KernelClassSetting()));
        SetSessionAborted(false);
    } catch (...) {
        FVornSession = nullptr;
    }
    if (!FVornSession)
        throw EVornError(Format("Debugger Kernel %s is missing or could not be loaded", KernelLibraryFile));
    CheckRetVal(FVornSession->RegisterClient(this, 1));
    if (FDefaultEvaluatorType == UnknownEvaluator)
        if (const auto type = FHost->PersonalityEvaluatorType())
            FDefaultEvaluatorType = *type;
    if (FDefaultEvaluatorType != UnknownEvaluator)
        SetDefaultEvaluatorType(FDefaultEvaluatorType, true);
    SetMonitorSpawnedProcs(FHost->DebugSpawnedProcesses());
    // A kernel that stops no calls keeps its own way.
    if (const int64_t limit = FHost->CallTimeoutSetting(); limit > 0)
        FVornSession->SetOption({.Code = TOptionCode::CallTimeout, .Value = limit});
    TOption detach{.Code = TOptionCode::NativeDetachAllowed};
    CheckRetVal(FVornSession->GetOption(detach));
    FCanNativeDetach = detach.Value != 0;
    EvKernelLoaded.Send(TKernelLoadUnload::Load);
    return FVornSession;
}

void TDebugKernel::ProcessEvents() {
    CheckRetVal(GetVornSession()->ProcessEvents());
}

bool TDebugKernel::ServeUntil(const std::function<bool()>& done, TMilliseconds timeout) {
    if (IsMainThread())
        CountMainThreadWait();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A notice that comes while the queue is delivered is kept for the next round.
        FPending.Reset();
        if (FVornSession && !SessionAborted())
            ProcessEvents();
        if (done())
            return true;
        const auto left = std::chrono::duration_cast<TMilliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= TMilliseconds(0) || !FVornSession || SessionAborted())
            return false;
        FPending.Wait(left);
    }
}

THostId TDebugKernel::ConnectToHost(const std::string& hostName, const std::string& second) {
    THostId host = LocalHost;
    CheckRetVal(GetVornSession()->ConnectToHost(hostName, second, host));
    return host;
}

std::string TDebugKernel::GetHostName(THostId host) {
    if (host == LocalHost)
        return {};
    std::string name;
    CheckRetVal(GetVornSession()->GetHostName(host, name));
    return name;
}

Ref<IVornProc> TDebugKernel::GetVornProc(uint32_t id) {
    Ref<IVornProc> proc;
    CheckRetVal(GetVornSession()->GetProcess(id, proc));
    return proc;
}

bool TDebugKernel::GetOsError(std::string& text, int& code) {
    TErrInfo info;
    text.clear();
    code = 0;
    if (!IsOk(GetVornSession()->GetLastError(info)))
        return false;
    if (info.Kind == TErrInfoKind::OsError) {
        code = info.OsErrNum;
        text = SysErrorMessage(code);
    }
    // The kernel's own words say more than the system's number.
    if (!info.Text.empty())
        text = info.Text;
    return !text.empty();
}

TResult TDebugKernel::StartProcess(uint32_t& id, Ref<IProcClient> client, THostId host, TProcessStart start) {
    return GetVornSession()->CreateProcess(id, std::move(client), host, start);
}

uint32_t TDebugKernel::CreateProcess(Ref<IProcClient> client, THostId host, const TProcessStart& start,
                                     uint16_t* deferred) {
    TProcessStart request = start;
    // The launcher crosses as one quoted text; the quotes inside it stay, as they part its words.
    if (!request.Launcher.empty())
        request.Launcher = "\"" + Unquoted(request.Launcher) + "\"";
    uint32_t id = 0;
    TResult result = StartProcess(id, client, host, request);
    if (ErrCode(result) == static_cast<uint16_t>(TKernelError::ProgramNotFound)) {
        request.ExeName = StripQuotes(request.ExeName);
        result = StartProcess(id, client, host, request);
    }
    CheckCreateProcess(result, start);
    if (deferred)
        *deferred = DeferredApiNum(result);
    return id;
}

void TDebugKernel::CheckCreateProcess(TResult result, const TProcessStart& start) {
    if (ErrCode(result) == static_cast<uint16_t>(TKernelError::ProgramNotFound))
        throw EVornError(Format("Could not find program, '%s'", start.ExeName));
    if (ErrCode(result) == static_cast<uint16_t>(TKernelError::SpawnLauncher))
        throw EVornError(Format("Unable to spawn '%s'", start.Launcher));
    if (ErrCode(result) == static_cast<uint16_t>(TKernelError::CreateProcess)) {
        std::string text;
        int code = 0;
        if (GetOsError(text, code)) {
            // A system message may hold a place for the program's name.
            if (const size_t place = text.find("%1"); place != std::string::npos)
                text.replace(place, 2, start.ExeName);
            throw EVornError("Unable to create process: " + text);
        }
        throw EVornError(Format("Unable to create process, '%s'", start.ExeName));
    }
    CheckRetVal(result);
}

uint32_t TDebugKernel::AttachProcess(Ref<IProcClient> client, THostId host, uint32_t osProcessId, uint32_t debugAs,
                                     uint16_t* deferred) {
    uint32_t id = 0;
    const TResult result = GetVornSession()->AttachProcess(id, std::move(client), host, osProcessId, debugAs);
    CheckRetVal(result);
    if (deferred)
        *deferred = DeferredApiNum(result);
    return id;
}

TResult TDebugKernel::Evaluate(std::string_view expr, std::string& result, bool& canModify, TSideEffects sideEffects,
                               std::string_view formats, TProcAddr& resultAddr, uint32_t& resultSize,
                               int32_t& returnCode) {
    return GetVornSession()->Evaluate(expr, result, canModify, sideEffects, formats, resultAddr, resultSize,
                                      returnCode);
}

void TDebugKernel::SetOption(const TOption& option) {
    CheckRetVal(GetVornSession()->SetOption(option));
}

void TDebugKernel::SetDefaultEvaluatorType(uint32_t type, bool force) {
    if (type == FDefaultEvaluatorType && !force)
        return;
    FDefaultEvaluatorType = type;
    if (FVornSession)
        CheckRetVal(FVornSession->SetOption({.Code = TOptionCode::DefaultEvaluator, .Value = type}));
}

void TDebugKernel::SetMonitorSpawnedProcs(bool on) {
    if (FVornSession)
        CheckRetVal(FVornSession->SetOption({.Code = TOptionCode::MonitorSpawnedProcs, .Value = on ? -1 : 0}));
}

std::vector<TOsProcInfo> TDebugKernel::GetRunningProcessList(const std::string& hostName,
                                                             const std::string& remoteProfile, bool debugPrivilege,
                                                             const std::vector<TProcessType>& types) {
    const auto session = GetVornSession();
    if (debugPrivilege != FDebugPrivilege) {
        FDebugPrivilege = debugPrivilege;
        CheckRetVal(session->SetOption({.Code = TOptionCode::DebugPrivilege, .Value = debugPrivilege ? -1 : 0}));
    }
    THostId host = LocalHost;
    if (!hostName.empty()) {
        if (!remoteProfile.empty())
            FHost->PrepareRemoteProfile(remoteProfile);
        host = ConnectToHost(hostName, "");
    }
    std::vector<TOsProcInfo> all;
    CheckRetVal(session->GetRunningProcesses(host, all));
    std::erase_if(all, [&](const TOsProcInfo& info) { return std::ranges::find(types, info.Type) == types.end(); });
    return all;
}

void TDebugKernel::ActiveProjectChanged() {
    if (const auto type = FHost->PersonalityEvaluatorType())
        SetDefaultEvaluatorType(*type, false);
}

void TDebugKernel::ApiComplete(TErrInfo& info) {
    if (info.Kind == TErrInfoKind::RunRefused)
        return EvRunRefused.Send(info);
    EvApiComplete.Send(info);
}

Ref<IProcClient> TDebugKernel::ProcSpawn(const Ref<IVornProc>& proc) {
    try {
        return FHost->ProcessSpawned(proc);
    } catch (...) {
        HandleException();
        return nullptr;
    }
}

void TDebugKernel::ProcObjectDeleted(const Ref<IVornProc>& proc) {
    FHost->ProcessObjectDeleted(proc);
}

void TDebugKernel::EventsPending() {
    FPending.Set();
    FHost->PostProcessEvents();
}

uint32_t TDebugKernel::MsgBox(std::string_view, std::string_view text, std::string_view, uint32_t flags) {
    SetSessionAborted(true);
    const std::string message(text);
    if (IsMainThread()) {
        FHost->ReportFatalError(message, 0);
        throw EAbort();
    }
    const uint64_t thread = CurrentThreadNumber();
    Post(this, [this, message, thread] { FHost->ReportFatalError(message, thread); });
    return flags & 2 ? 2 : 1;
}

}  // namespace vorn
