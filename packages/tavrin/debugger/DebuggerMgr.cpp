#include "tavrin/debugger/DebuggerMgr.h"

#include "base/Settings.h"
#include "base/Threads.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/ConfigurationEvents.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {

Ref<TDebuggerMgr> DebugMgr;

TDebuggerMgr::TDebuggerMgr(std::function<std::optional<std::string>()> askExpression)
    : FAskExpression(std::move(askExpression)) {
    DebugOptions.LoadOptions(AppIniFile());
    DebugOptions.OnChanged.Add(this, &TDebuggerMgr::DebugOptionsChanged);
    DebugOptions.OnReadOnlyChanged.Add(this, &TDebuggerMgr::DebugReadOnlyOptionChanged);
    if (const auto changes = Service<IProjectGroupChanges>())
        changes->EvActiveProjectChanged.Add(this, &TDebuggerMgr::ActiveProjectChanged);
    if (const auto events = Service<IConfigurationEvents>())
        events->PlatformChangedEvent.Add(this, &TDebuggerMgr::ActivePlatformChanged);
}

TDebuggerMgr::~TDebuggerMgr() = default;

void TDebuggerMgr::UnregisterDebugger(Ref<IOTADebugger> debugger) {
    const Ref self = this;
    const bool wasActive = debugger && debugger == FDebuggers.Current();
    const Ref<IOTADebugger> successor = FDebuggers.Remove(debugger);
    EvDebuggerRemoved.Send(debugger);
    for (const auto& notifier : FNotifiers)
        notifier->DebuggerRemoved(debugger);
    if (wasActive)
        ActivateDebugger(successor);
    EndIfDone();
}

void TDebuggerMgr::ActivateDebugger(const Ref<IOTADebugger>& debugger) {
    if (FDebuggers.Activate(debugger))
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
        return ActivateDebugger(FDebuggers.FindForPlatform(platforms->CurrentPlatform()));
    const auto personalities = PersonalityServices();
    const auto trait = personalities ? personalities->FindTrait<IOTADebuggerTrait>() : nullptr;
    ActivateDebugger(trait ? Find(trait->GetDebuggerName()) : nullptr);
}

void TDebuggerMgr::ActivePlatformChanged(const Ref<ICustomProject>& project, std::string_view platform) {
    if (project != MainProjectGroup().GetActiveProject())
        return;
    const Ref<IOTADebugger>& current = FDebuggers.Current();
    const auto served = Supports<IOTADebuggerPlatform>(current);
    if (!current || (served && served->GetPlatform() != platform))
        ActivateDebugger(FDebuggers.FindForPlatform(platform));
}

void TDebuggerMgr::PostDebugMessage(const Ref<IOTADebugger>& debugger, int message, std::any parameter) {
    Post(this, [this, target = TWeak(debugger), message, parameter = std::move(parameter)] {
        if (const auto alive = target.Lock(); FDebuggers.Has(alive))
            alive->HandleDebugMessage(message, parameter);
    });
}

void TDebuggerMgr::RequestCallback(const TObject* receiver, std::function<void()> callback) {
    if (callback)
        Post(receiver, std::move(callback));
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
    if (!FDelayDestruct || !FDebuggers.Empty())
        return;
    DebuggerManagerServices = nullptr;
    DebugMgr = nullptr;
}

}  // namespace tavrin
