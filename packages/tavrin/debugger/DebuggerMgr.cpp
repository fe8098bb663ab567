#include "tavrin/debugger/DebuggerMgr.h"

#include "base/Settings.h"
#include "base/Threads.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Platforms.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {

Ref<TDebuggerMgr> DebugMgr;

TDebuggerMgr::TDebuggerMgr() {
    DebugOptions.LoadOptions(AppIniFile());
    DebugOptions.OnChanged.Add(this, &TDebuggerMgr::DebugOptionsChanged);
    DebugOptions.OnReadOnlyChanged.Add(this, &TDebuggerMgr::DebugReadOnlyOptionChanged);
    EvActiveProjectChanged.Add(this, &TDebuggerMgr::ActiveProjectChanged);
    PlatformChangedEvent.Add(this, &TDebuggerMgr::ActivePlatformChanged);
}

TDebuggerMgr::~TDebuggerMgr() = default;

void TDebuggerMgr::RegisterDebugger(Ref<IOTADebugger> debugger) {
    if (IsRegistered(debugger))
        return;
    FDebuggerList.push_back({debugger, debugger->AddNotifier(this)});
    EvDebuggerAdded.Send(debugger);
    for (const auto& notifier : FNotifiers)
        notifier->DebuggerAdded(debugger);
    EvCurrentDebuggerChanged.Send();
}

void TDebuggerMgr::UnregisterDebugger(Ref<IOTADebugger> debugger) {
    const Ref self = this;
    Ref<IOTADebugger> successor;
    if (auto found = std::ranges::find(FDebuggerList, debugger, &TRegistration::Debugger);
        found != FDebuggerList.end()) {
        debugger->RemoveNotifier(found->NotifierIndex);
        found = FDebuggerList.erase(found);
        if (!FDebuggerList.empty())
            successor = (found == FDebuggerList.begin() ? found : found - 1)->Debugger;
    }
    const bool wasActive = debugger && debugger == FCurrent;
    if (wasActive)
        FCurrent = nullptr;

    EvDebuggerRemoved.Send(debugger);
    for (const auto& notifier : FNotifiers)
        notifier->DebuggerRemoved(debugger);
    if (wasActive)
        ActivateDebugger(successor);
    EndIfDone();
}

std::vector<Ref<IOTADebugger>> TDebuggerMgr::GetDebuggers() {
    std::vector<Ref<IOTADebugger>> debuggers;
    std::ranges::transform(FDebuggerList, std::back_inserter(debuggers), &TRegistration::Debugger);
    return debuggers;
}

bool TDebuggerMgr::IsRegistered(const Ref<IOTADebugger>& debugger) const {
    return std::ranges::count(FDebuggerList, debugger, &TRegistration::Debugger) > 0;
}

Ref<IOTADebugger> TDebuggerMgr::Find(std::string_view name) {
    for (const auto& debugger : GetDebuggers())
        if (debugger->GetDebuggerName() == name)
            return debugger;
    return nullptr;
}

Ref<IOTADebugger> TDebuggerMgr::FindForPlatform(std::string_view platform) {
    for (const auto& debugger : GetDebuggers())
        if (const auto served = Supports<IOTADebuggerPlatform>(debugger); served && served->GetPlatform() == platform)
            return debugger;
    return nullptr;
}

void TDebuggerMgr::ActivateDebugger(const Ref<IOTADebugger>& debugger) {
    const Ref<IOTADebugger> next = IsRegistered(debugger) ? debugger : nullptr;
    if (next == FCurrent)
        return;
    if (const auto previous = std::exchange(FCurrent, next))
        previous->Deactivated();
    if (next)
        next->Activated();
    EvCurrentDebuggerChanged.Send();
}

void TDebuggerMgr::ActivateDebuggerByProcess(const Ref<IOTAProcess>& process) {
    if (!process)
        return ActiveProjectChanged();
    for (const auto& debugger : GetDebuggers())
        if (std::ranges::count(debugger->GetProcesses(), process) > 0)
            return ActivateDebugger(debugger);
}

void TDebuggerMgr::ActiveProjectChanged() {
    if (const auto platforms = Supports<IOTAProjectPlatforms>(MainProjectGroup().GetActiveProject()))
        return ActivateDebugger(FindForPlatform(platforms->CurrentPlatform()));
    const auto personalities = PersonalityServices();
    const auto trait = personalities ? personalities->FindTrait<IOTADebuggerTrait>() : nullptr;
    ActivateDebugger(trait ? Find(trait->GetDebuggerName()) : nullptr);
}

void TDebuggerMgr::ActivePlatformChanged(const Ref<ICustomProject>& project, std::string_view platform) {
    if (project != MainProjectGroup().GetActiveProject())
        return;
    const auto served = Supports<IOTADebuggerPlatform>(FCurrent);
    if (!FCurrent || (served && served->GetPlatform() != platform))
        ActivateDebugger(FindForPlatform(platform));
}

void TDebuggerMgr::PostDebugMessage(const Ref<IOTADebugger>& debugger, int message, std::any parameter) {
    Post(this, [this, target = TWeak(debugger), message, parameter = std::move(parameter)] {
        if (const auto alive = target.Lock(); IsRegistered(alive))
            alive->HandleDebugMessage(message, parameter);
    });
}

void TDebuggerMgr::RequestCallback(const TObject* receiver, std::function<void()> callback) {
    if (callback)
        Post(receiver, std::move(callback));
}

bool TDebuggerMgr::BeforeProgramLaunch(const Ref<IOTAProject>& project) {
    bool shouldLaunch = true;
    EvBeforeProgramLaunch.Send(project, DebugOptions->IntegratedDebugging, shouldLaunch);
    return shouldLaunch;
}

void TDebuggerMgr::NotifyProjectGroupClosed() {
    Breakpoints.Clear();
    WatchViewClearList.Send();
    for (const auto& debugger : GetDebuggers())
        debugger->NotifyProjectGroupClosed();
}

Ref<IOTASourceBreakpoint> TDebuggerMgr::FindBreakpoint(std::string_view fileName, int line) {
    return Breakpoints.Find(fileName, line);
}

void TDebuggerMgr::BreakpointAdded(const Ref<IOTABreakpoint>& breakpoint) {
    const auto source = Supports<IOTASourceBreakpoint>(breakpoint);
    source ? Breakpoints.EvSourceBreakpointAdded.Send(source) : Breakpoints.EvBreakpointAdded.Send(breakpoint);
}

void TDebuggerMgr::BreakpointChanged(const Ref<IOTABreakpoint>& breakpoint) {
    const auto source = Supports<IOTASourceBreakpoint>(breakpoint);
    source ? Breakpoints.EvSourceBreakpointChanged.Send(source) : Breakpoints.EvBreakpointChanged.Send(breakpoint);
}

void TDebuggerMgr::BreakpointDeleted(const Ref<IOTABreakpoint>& breakpoint) {
    const auto source = Supports<IOTASourceBreakpoint>(breakpoint);
    source ? Breakpoints.EvSourceBreakpointDeleted.Send(source) : Breakpoints.EvBreakpointDeleted.Send(breakpoint);
}

Ref<IOTADebuggerVisualizerValueReplacer> TDebuggerMgr::GetReplacerVisualizerForType(std::string_view typeName) {
    return DebuggerVisualizers.FindReplacer(typeName, GetCurrentThread());
}

std::string TDebuggerMgr::GetReplacerValue(const TOTAVisualizedValue& value) {
    const auto replacer = GetReplacerVisualizerForType(value.TypeName);
    return replacer ? replacer->GetReplacementValue(value) : value.EvalResult;
}

std::vector<Ref<IOTADebuggerVisualizerExternalViewer>> TDebuggerMgr::GetExternalViewerVisualizersForType(
    std::string_view typeName) {
    return DebuggerVisualizers.FindViewers(typeName, GetCurrentThread());
}

bool TDebuggerMgr::DebugFileExists(std::string_view fileName) {
    return OnCheckFileExists && OnCheckFileExists(fileName);
}

void TDebuggerMgr::EndIfDone() {
    if (!FDelayDestruct || !FDebuggerList.empty())
        return;
    DebuggerManagerServices = nullptr;
    DebugMgr = nullptr;
}

}  // namespace tavrin
