/*
 * Mirrors one kernel process for the IDE: its state, modules, link units, options and source
 * lines. User commands go out through the debugger, after this process is made the current one;
 * the kernel's callbacks come in through the Ntfy methods and change the state, which
 * SetProcessState tells to the debugger. The kernel's process is fetched by id on first use and
 * cached until ReleaseCallback, which takes everything down once. After that FReleased keeps it
 * from being fetched again. The debugger is held weakly, so code that may run late checks the
 * pointer first.
 */
#include "drossel/engine/Process.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/VornDebugOpts.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/ui/Verify.h"
#include "ui/Dialogs.h"

namespace drossel {

// Processes

TProcess::TProcess(IProcessDebugger& debugger)
    : FDebugger(&debugger),
      FDebugOptions(std::make_unique<TVornDebugOptions>(this)),
      FIsClassDerivedCache([this] { return FDebugOptions->IsClassDerivedCaching(); }) {
    // Without the debugger services both paths stay empty, and NtfyModulePreLoad then searches
    // only FSymbolSearchPath.
    FDebugSourcePath = DebuggerManagerServices ? DebuggerManagerServices->GetDebugSourcePath() : std::string();
    FDebugSearchPath = DebuggerManagerServices ? DebuggerManagerServices->GetDebugSearchPath() : std::string();
}

TProcess::~TProcess() = default;

void TProcess::AfterConstruction() {
    // Registering hands out a Ref to this process, so it waits until the constructor has finished.
    FDebugger->AddProcess(this);
    FDebugOptions->EvProcessOptionsChanged.Add(this, &TProcess::ProcessOptionsChanged);
}

void TProcess::ReleaseCallback() {
    if (FReleased)
        return;
    // Set before anything is told, because the notices below may lead back here, and because
    // KernelProcess must not fetch the kernel's process again during the teardown.
    FReleased = true;
    // The debugger's list and other holders may drop their references on the way; this one keeps
    // the object alive to the end of the method.
    const Ref<TProcess> self = this;
    FReplies.Stop();
    // Listeners hear of the end while the modules and threads are still there to be read.
    if (FProcessState != TOTAProcessState::Terminated)
        SetProcessState(TOTAProcessState::Terminated);
    while (!FProcessModules.empty())
        DeleteProcessModule(FProcessModules.size() - 1);
    ReleaseThreads();
    FTempBreakpoint = nullptr;
    if (IProcessDebugger* debugger = FDebugger.Get())
        debugger->ProcessDestroyed(*this);
    // The list is emptied before the units are released, so FindLinkUnit finds none of them while
    // they go, and a change to FLinkUnits cannot disturb the loop.
    for (const auto& unit : std::exchange(FLinkUnits, {}))
        unit->ReleaseCallback();
    FEvaluators.clear();
    FProcess = nullptr;
    for (const auto& notifier : FNotifiers)
        notifier->Destroyed();
    // The weak pointer is read again, since the notices in between may have ended the debugger.
    if (IProcessDebugger* debugger = FDebugger.Get())
        debugger->RemoveProcess(*this);
}

// The result of GetProcess is not looked at: if FProcess stays null, the caller gets null and the
// next call asks again.
vorn::IVornProc* TProcess::KernelProcess() {
    // Once let go, the kernel's process is not taken back: it would hold this one in turn.
    if (!FProcess && !FReleased && FProcessId != 0 && DebuggerKernel() && DebuggerKernel()->HasSession())
        DebuggerKernel()->GetVornSession()->GetProcess(FProcessId, FProcess);
    return FProcess.Get();
}

vorn::IVornProc& TProcess::VornProcess() {
    vorn::IVornProc* process = KernelProcess();
    if (!process)
        throw vorn::EVornError(Format("Invalid Process ID: %d", FProcessId));
    return *process;
}

bool TProcess::EvaluatorBusy() {
    // Reads only the cached process and fetches none, so the answer is false until something else
    // has fetched it.
    return FProcess && FProcess->EvaluatorBusy();
}

void TProcess::FetchProcessInfo() {
    if (FProcessId != 0 && !FProcessInfoFetched)
        KnownProcType(VornProcess());
}

vorn::TProcessType TProcess::KnownProcType(vorn::IVornProc& process) {
    // Only a successful answer counts as fetched; after a failure the next caller asks the kernel
    // again.
    if (!FProcessInfoFetched)
        FProcessInfoFetched = vorn::IsOk(process.GetProcessInfo(FProcType, FHowCreate, FDebugAs));
    return FProcType;
}

vorn::THowCreated TProcess::GetHowCreate() {
    FetchProcessInfo();
    return FHowCreate;
}

vorn::TProcessType TProcess::GetProcType() {
    FetchProcessInfo();
    return FProcType;
}

uint32_t TProcess::GetDebugAs() {
    FetchProcessInfo();
    return FDebugAs;
}

vorn::TProcAddr TProcess::GetOSProcessBaseAddress() {
    // One kernel call fills both the system's process id and the base address. It is repeated at
    // each call until the address is valid.
    if (!vorn::IsValidAddr(FOSBaseAddress) && FProcessId != 0)
        VornProcess().GetOsProcessInfo(FOSProcId, FOSBaseAddress);
    return FOSBaseAddress;
}

std::string TProcess::GetStateString() {
    switch (GetHowCreate()) {
    case vorn::THowCreated::Attached: return "Attached";
    case vorn::THowCreated::Spawned: return "Spawned";
    default: return {};
    }
}

std::string TProcess::GetHostname() {
    if (!FHostName) {
        vorn::THostId host = vorn::LocalHost;
        // Set to empty before the kernel is asked, so a failed or local answer is remembered as
        // this machine and not asked for again.
        FHostName = std::string();
        if (FProcessId != 0 && vorn::IsOk(VornProcess().GetHostId(host)) && host != vorn::LocalHost)
            FHostName = DebuggerKernel()->GetHostName(host);
    }
    return *FHostName;
}

int TProcess::GetOSProcessId() {
    if (FOSProcId == 0 && FProcessId != 0) {
        vorn::TProcAddr base;
        VornProcess().GetOsProcessInfo(FOSProcId, base);
    }
    return static_cast<int>(FOSProcId);
}

// The new state is stored before anyone is told, so a listener that reads it back sees the new
// value. Setting the same state again tells nobody. A run also drops the frame chosen at the last
// stop, whose place means nothing once the program moves.
void TProcess::SetProcessState(TOTAProcessState state) {
    if (state == FProcessState)
        return;
    FProcessState = state;
    if (state == TOTAProcessState::Running) {
        FChosenFrame = 0;
        FChosenScope.reset();
    }
    if (IProcessDebugger* debugger = FDebugger.Get())
        debugger->NotifyProcessStateChanged(this, state);
    NotifyCurrentThreadState(state);
    StopLeft();
}

void TProcess::StopLeft() {
    // While a run is asked for and the paused state still shows, the waiting calls stay queued;
    // they go when the run is told or withdrawn.
    if (LeavingStop() || FWhenStopLeft.empty())
        return;
    // Taking the whole list first lets a call that waits again join a fresh list. The calls are
    // posted, so none runs inside the state change.
    for (auto& ready : std::exchange(FWhenStopLeft, {}))
        ::Post(this, std::move(ready));
}

std::vector<Ref<IOTAProcessModule>> TProcess::GetProcessModules() {
    return {FProcessModules.begin(), FProcessModules.end()};
}

void TProcess::Run(TOTARunMode mode) {
    if (FProcessState == TOTAProcessState::Running || FProcessState == TOTAProcessState::Stopping)
        return;
    // MoveCurrentOn takes only a mode and acts on the current process, so this one must be made
    // current first.
    FDebugger->SetProcess(this);
    FDebugger->MoveCurrentOn(mode);
}

void TProcess::Pause() {
    if (FProcessState != TOTAProcessState::Running)
        return;
    FDebugger->SetProcess(this);
    // Shown before the kernel is asked, so a second Pause or a Run that comes meanwhile returns at
    // once.
    SetProcessState(TOTAProcessState::Stopping);
    vorn::CheckRetVal(VornProcess().Stop());
}

void TProcess::Terminate() {
    // ResetOrDetach takes no process either and works on the current one; its arguments are wait,
    // restart and detach, and Detach differs only in the last.
    FDebugger->SetProcess(this);
    FDebugger->ResetOrDetach(true, false, false);
}

void TProcess::Detach() {
    FDebugger->SetProcess(this);
    FDebugger->ResetOrDetach(true, false, true);
}

Ref<IOTADebugger> TProcess::GetOwningDebugger() {
    IProcessDebugger* debugger = FDebugger.Get();
    return debugger ? debugger->PluginDebugger() : nullptr;
}

// Kernel callbacks

void TProcess::NtfyNewEventLogData() {
    if (IProcessDebugger* debugger = FDebugger.Get())
        debugger->UpdateEventLog(this);
}

void TProcess::NtfyDebuggerDied(std::string_view reason) {
    FDebuggerDied = reason;
}

void TProcess::NtfyProcGone() {
    // Cleared before the state changes, so that whoever hears of the end sees no run outstanding.
    FRunRequested = false;
    if (IProcessDebugger* debugger = FDebugger.Get())
        debugger->UpdateEventLog(this);
    SetProcessState(TOTAProcessState::Terminated);
    FExceptionRaised = false;
    // A reason is there only if NtfyDebuggerDied came before this call. The exchange below empties
    // it, so the message is shown once.
    if (IProcessDebugger* debugger = FDebugger.Get(); debugger && !FDebuggerDied.empty()) {
        // Said once the kernel's callback has returned: the box waits for the user, the kernel must not.
        TMessageBox box;
        box.Text = Format("The debugger ended unexpectedly while debugging %s (%s), and the program ended with it. "
                          "Breakpoints, watches and files are kept: run the program again to go on debugging.",
                          ExtractFileName(FExeName), std::exchange(FDebuggerDied, {}));
        box.Type = TMsgDlgType::Error;
        box.Caption = "Debugger Error";
        Post(debugger, [debugger, box] { debugger->ReportMessage(box); });
    }
}

Ref<vorn::IEvaluatorClient> TProcess::NtfyEvaluatorDelta(uint32_t evalType, bool added) {
    if (!added)
        return nullptr;
    const auto evaluator = New<TEvaluatorCallback>(*this, evalType);
    FEvaluators.push_back(evaluator);
    return evaluator;
}

// The first rule that fits decides: load everything, then the first matching entry of FSymTabs,
// then the setting for unlisted modules, and at last the kernel's default. The path is the
// process's own search path followed by the debugger's: "a" and "b" give "a;b", and an empty first
// part gives just "b".
int32_t TProcess::NtfyModulePreLoad(std::string_view moduleName, std::string& symbolPath) {
    std::string searchPath = FSymbolSearchPath;
    if (!FDebugSearchPath.empty())
        searchPath += (searchPath.empty() ? "" : ";") + FDebugSearchPath;
    searchPath = tavrin::ExpandRootMacro(searchPath);
    if (FLoadAllSymbols) {
        symbolPath = searchPath;
        return vorn::SymbolsAll;
    }
    // An entry "mask=path" names where the symbols of the modules that match lie.
    const std::string bare = ExtractFileName(moduleName);
    for (const auto& entry : FSymTabs) {
        // For "core=lib" the mask is "core" and the path "lib". For "core" alone find gives npos,
        // so the whole entry is the mask and the path is empty, which leaves the module to the
        // kernel's default. An entry such as "=lib" has no mask and is skipped.
        const auto equals = entry.find('=');
        const std::string mask = entry.substr(0, equals);
        if (mask.empty() || !MatchesMask(bare, mask))
            continue;
        const std::string path =
            equals == std::string::npos ? std::string() : tavrin::ExpandRootMacro(entry.substr(equals + 1));
        // A module that its mask gives no path keeps the kernel's own choice.
        if (path.empty())
            return vorn::SymbolsDefault;
        symbolPath = path;
        return vorn::SymbolsAll;
    }
    if (FLoadUnspecifiedSymbols) {
        symbolPath = searchPath;
        return vorn::SymbolsAll;
    }
    return vorn::SymbolsDefault;
}

void TProcess::ProcessOptionsChanged() {
    if (FProcessId == 0 || FReleased)
        return;
    vorn::IVornProc* found = nullptr;
    try {
        found = &VornProcess();
    } catch (const vorn::EVornError&) {
        return;  // A child that the kernel does not hand out yet hears of its options at their next change.
    }
    vorn::IVornProc& kernel = *found;
    // Only what changed reaches the kernel, and the traced events keep the bits that are not ours.
    const bool logWindowMessages = FDebugOptions->LogWindowMessages();
    // An optional that holds nothing differs from both true and false, so the first call sends the
    // option whatever its value. During the initial startup it is sent at each call.
    if (FSentLogWindowMessages != logWindowMessages || FInitialStartup) {
        vorn::TOption traced{.Code = vorn::TOptionCode::TracedEvents};
        kernel.GetOption(traced);
        traced.Value = logWindowMessages ? traced.Value | vorn::TraceWindowMessages
                                         : traced.Value & ~int64_t{vorn::TraceWindowMessages};
        kernel.SetOption(traced);
        FSentLogWindowMessages = logWindowMessages;
    }
    // The exception options wait until the initial startup is over, while the hex prefix goes out
    // once during it.
    if (!FInitialStartup)
        SetExceptOption();
    if (FInitialStartup && !FSentHexPrefix) {
        vorn::CheckRetVal(kernel.SetOption(
            {.Code = vorn::TOptionCode::DisasmHexPrefix, .Text = std::string(tavrin::HexDisplayPrefix)}));
        FSentHexPrefix = true;
    }
}

void TProcess::SetFullyQualifiedStack(bool value) {
    // The optional is empty at first, so the first call with a process id reaches the kernel even
    // for false. Without an id the value is not remembered.
    if (FFullyQualifiedStack == value || FProcessId == 0)
        return;
    FFullyQualifiedStack = value;
    VornProcess().SetOption({vorn::TOptionCode::QualifyMethods, value ? -1 : 0, {}});
}

// Modules and link units

TLinkUnit* TProcess::FindLinkUnit(uint32_t linkUnitId) const {
    for (const auto& unit : FLinkUnits)
        if (unit->GetId() == linkUnitId)
            return unit.Get();
    return nullptr;
}

void TProcess::LinkUnitCreated(const Ref<TLinkUnit>& unit) {
    const vorn::TProcAddr base = unit->GetBaseAddress();
    // The search runs from the newest module back. A unit at the base address of a module's
    // current link unit joins that module instead of making a second one for the same image.
    const auto found = std::find_if(FProcessModules.rbegin(), FProcessModules.rend(), [&](const auto& module) {
        return module->CurrentLinkUnit() && vorn::SameAddr(module->CurrentLinkUnit()->GetBaseAddress(), base);
    });
    if (found != FProcessModules.rend()) {
        (*found)->AddLinkUnit(unit);
        for (const auto& notifier : FNotifiers)
            notifier->ProcessModuleCreated(*found);
    } else {
        AddProcessModule(New<TProcessModule>(unit));
    }
    // The unit is listed before the event and the breakpoints, so that whoever they reach can
    // already find it by its id.
    FLinkUnits.push_back(unit);
    EvLinkUnitCreated.Send(unit.Get());
    PlaceBreakpointsIn(*unit);
}

void TProcess::AddProcessModule(const Ref<TProcessModule>& module) {
    const TOTAAddress base = module->GetBaseAddress();
    // A module loaded where an older one lay replaces it: the old one is told as destroyed before
    // the new one is told as created. The loop ends after the deletion, which shifts the indices.
    for (size_t i = 0; i < FProcessModules.size(); ++i)
        if (FProcessModules[i]->GetBaseAddress() == base) {
            DeleteProcessModule(i);
            break;
        }
    FProcessModules.push_back(module);
    for (const auto& notifier : FNotifiers)
        notifier->ProcessModuleCreated(module);
}

void TProcess::DeleteProcessModule(size_t index) {
    // Keeps the module alive through the notices and the erase; listeners hear of it while it is
    // still in the list.
    const Ref<TProcessModule> module = FProcessModules[index];
    for (const auto& notifier : FNotifiers)
        notifier->ProcessModuleDestroyed(module);
    FProcessModules.erase(FProcessModules.begin() + static_cast<ptrdiff_t>(index));
}

void TProcess::LinkUnitDeleted(uint32_t linkUnitId) {
    TLinkUnit* unit = FindLinkUnit(linkUnitId);
    if (!unit)
        return;
    // The steps below drop the lists' references, and the event and the final release still need
    // the unit.
    const Ref<TLinkUnit> keep = unit;
    LiftBreakpointsFrom(*unit);
    for (size_t i = FProcessModules.size(); i-- > 0;)
        if (FProcessModules[i]->HasLinkUnit(*unit)) {
            // RemoveLinkUnit answers false when the module has no unit left, and the module then
            // goes as well.
            if (!FProcessModules[i]->RemoveLinkUnit(*unit))
                DeleteProcessModule(i);
            EvLinkUnitDeleted.Send(unit);
            break;
        }
    std::erase_if(FLinkUnits, [&](const Ref<TLinkUnit>& own) { return own.Get() == unit; });
    unit->ReleaseCallback();
}

// Source lines

vorn::TCodePos TProcess::FindSourceLine(const vorn::TProcAddr& addr) {
    vorn::TProcAddr start;
    uint32_t size = 0;
    return FindSourceLine(addr, start, size);
}

// lineStart and lineSize are not set here when there is no process id or the process was released;
// callers tell by file index 0 in the result.
vorn::TCodePos TProcess::FindSourceLine(const vorn::TProcAddr& addr, vorn::TProcAddr& lineStart, uint32_t& lineSize) {
    if (FProcessId == 0 || FReleased)
        return {};
    vorn::TCodePos pos;
    try {
        if (!vorn::IsOk(VornProcess().FindSourceLine(addr, lineStart, lineSize, pos)))
            return {};
    } catch (const vorn::EVornError&) {
        return {};  // The kernel has no such process (any more).
    }
    return pos;
}

vorn::TCodePos TProcess::FindSourceFile(std::string_view fileName, int line) {
    if (fileName.empty())
        return {};
    for (const auto& unit : FLinkUnits) {
        // The full name is tried first and then the bare file name, both in one unit before the
        // next. A bare match in an earlier unit therefore wins over a full match in a later one.
        // Index 0 means not found, and a negative line such as -5 becomes 0.
        uint32_t index = unit->GetFileIndex(fileName);
        if (index == 0)
            index = unit->GetFileIndex(ExtractFileName(fileName));
        if (index != 0)
            return {index, static_cast<uint32_t>(std::max(line, 0)), unit->GetId()};
    }
    return {};
}

std::string TProcess::FileNameOf(const vorn::TCodePos& pos) {
    if (pos.FileIndex == 0)
        return {};
    TLinkUnit* unit = FindLinkUnit(pos.SymtabNo);
    return unit ? unit->GetFileName(pos.FileIndex) : std::string();
}

bool TProcess::GetSourceIsDebuggable(std::string_view fileName) {
    return FindSourceFile(fileName, 1).FileIndex != 0;
}

std::vector<int> TProcess::GetSourceLines(std::string_view fileName) {
    const vorn::TCodePos pos = FindSourceFile(fileName, 1);
    std::vector<uint32_t> lines;
    if (pos.FileIndex == 0 || !FProcess || !vorn::IsOk(FProcess->GetSourceLines(pos, lines)))
        return {};
    return {lines.begin(), lines.end()};
}

bool TProcess::PrepareSourceLines(std::string_view fileName, std::function<void()> ready) {
    const vorn::TCodePos pos = FindSourceFile(fileName, 1);
    // With no such file or no fetched kernel process there is nothing to wait for: the answer is
    // true and `ready` is dropped uncalled.
    return pos.FileIndex == 0 || !FProcess || FProcess->PrepareSourceLines(pos, std::move(ready));
}

TOTASourceLocation TProcess::SourceLocationFromAddress(TOTAAddress address) {
    const vorn::TCodePos pos = FindSourceLine(vorn::GetNativeProcAddr(address));
    const std::string file = FileNameOf(pos);
    return {file, file.empty() ? 0 : static_cast<int>(pos.LineNo)};
}

}  // namespace drossel
