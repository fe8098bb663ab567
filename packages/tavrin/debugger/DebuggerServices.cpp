/*
 * Gives plug-ins their debugger services. Calls go inwards to the debugger manager, or to the
 * current debugger when it offers the interface the call needs; the manager's events go outwards
 * to the notifiers that plug-ins added. The single instance is made when the IDE's services report
 * that they were created. It ends when they are destroyed or when DoneDebuggerServices is called,
 * whichever comes first, and its notifiers are told so.
 */
#include "tavrin/debugger/DebuggerServices.h"

#include "base/Errors.h"
#include "plugin-api/DebuggerServices.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/ModuleLoadBreakpoints.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

// A debugger need not offer every interface, so callers test the result: without it a command does
// nothing and a question gets an empty answer.
template <class I>
Ref<I> CurrentDebuggerAs() {
    return Supports<I>(DebugMgr->GetCurrentDebugger());
}

class TDebuggerServices : public IOTADebuggerServices {
public:
    // Binds each event to the notifier method of the same meaning. The events for source
    // breakpoints and for other breakpoints lead to the same three methods, so a notifier hears of
    // both kinds in one place, and once for each change, as TDebuggerReports sends a breakpoint on
    // only one of them.
    explicit TDebuggerServices(TDebuggerMgr& manager) {
        using N = IOTADebuggerNotifier;
        Relay(manager.EvProcessCreated, &N::ProcessCreated);
        Relay(manager.EvProcessDestroyed, &N::ProcessDestroyed);
        Relay(manager.EvProcessStateChanged, &N::ProcessStateChanged);
        Relay(manager.EvCurrentProcessChanged, &N::CurrentProcessChanged);
        Relay(manager.EvDebugOptionsChanged, &N::DebuggerOptionsChanged);
        Relay(manager.EvProcessMemoryChanged, &N::ProcessMemoryChanged);
        Relay(manager.Breakpoints.EvSourceBreakpointAdded, &N::BreakpointAdded);
        Relay(manager.Breakpoints.EvSourceBreakpointChanged, &N::BreakpointChanged);
        Relay(manager.Breakpoints.EvSourceBreakpointDeleted, &N::BreakpointDeleted);
        Relay(manager.Breakpoints.EvBreakpointAdded, &N::BreakpointAdded);
        Relay(manager.Breakpoints.EvBreakpointChanged, &N::BreakpointChanged);
        Relay(manager.Breakpoints.EvBreakpointDeleted, &N::BreakpointDeleted);
        // Not relayed like the others, since the answers count. The first refusal settles it: if
        // three notifiers would answer true, false and true, the third is not asked, and none is
        // asked when an earlier listener of the event has already refused.
        manager.EvBeforeProgramLaunch.Add(this, [this](const Ref<IOTAProject>& project, bool, bool& shouldLaunch) {
            for (const auto& notifier : FNotifiers)
                shouldLaunch = shouldLaunch && notifier->BeforeProgramLaunch(project);
        });
    }

    // Each call is guarded on its own, so a notifier that fails does not keep the rest from
    // hearing of the end. The list is then emptied, so events that still arrive reach nobody.
    void NotifyDestroyed() {
        for (const auto& notifier : FNotifiers)
            Guarded([&] { notifier->Destroyed(); });
        FNotifiers.Clear();
    }

    // The number returned is what RemoveNotifier takes to remove this notifier.
    int AddNotifier(Ref<IOTADebuggerNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }

    // Processes

    void CreateProcess(std::string_view exeName, std::string_view args, std::string_view remoteHost) override {
        if (auto debugger = CurrentDebuggerAs<IOTADebuggerLoadProcess>())
            debugger->LoadProcess({.ProcessName = std::string(exeName),
                                   .Params = std::string(args),
                                   .RemoteHost = std::string(remoteHost)});
    }

    void AttachProcess(int pid, bool pauseAfterAttach, bool detachOnReset, std::string_view remoteHost) override {
        if (auto debugger = CurrentDebuggerAs<IOTADebuggerAttachToProcess>())
            debugger->AttachToProcess({pid}, remoteHost, pauseAfterAttach, detachOnReset);
    }

    std::vector<TOTARunningProcess> EnumerateRunningProcesses(std::string_view hostName) override {
        auto debugger = CurrentDebuggerAs<IOTADebuggerAttachToProcess>();
        // An empty list may mean that no process was found or that the current debugger cannot
        // attach to any; the caller cannot tell which.
        return debugger ? debugger->GetRunningProcessList(hostName, {}, true) : std::vector<TOTARunningProcess>();
    }

    std::vector<Ref<IOTAProcess>> GetProcesses() override { return DebugMgr->GetProcesses(); }
    Ref<IOTAProcess> GetCurrentProcess() override { return DebugMgr->GetCurrentProcess(); }
    void SetCurrentProcess(const Ref<IOTAProcess>& process) override { DebugMgr->SetCurrentProcess(process); }

    void ProcessDebugEvents() override {
        if (auto debugger = DebugMgr->GetCurrentDebugger())
            debugger->ProcessDebugEvents();
    }

    // Breakpoints

    std::vector<Ref<IOTASourceBreakpoint>> GetSourceBkpts() override { return DebugMgr->Breakpoints.Items(); }

    Ref<IOTABreakpoint> NewSourceBreakpoint(std::string_view fileName, int lineNumber) override {
        return DebugMgr->Breakpoints.Add(fileName, lineNumber);
    }

    // Gathers from every registered debugger, not just the current one, while NewAddressBreakpoint
    // asks the current one alone. Additional breakpoints of other kinds are left out.
    std::vector<Ref<IOTAAddressBreakpoint>> GetAddressBkpts() override {
        std::vector<Ref<IOTAAddressBreakpoint>> result;
        for (const auto& debugger : DebugMgr->GetDebuggers())
            for (const auto& breakpoint : debugger->GetAdditionalBreakpoints())
                if (auto atAddress = Supports<IOTAAddressBreakpoint>(breakpoint))
                    result.push_back(atAddress);
        return result;
    }

    Ref<IOTABreakpoint> NewAddressBreakpoint(TOTAAddress address, size_t length, TOTAAccessType accessType,
                                             const Ref<IOTAProcess>& process) override {
        auto debugger = CurrentDebuggerAs<IOTADebuggerAddressBreakpoint>();
        // Null when the current debugger has no address breakpoints to offer.
        return debugger ? debugger->NewAddressBreakpoint(address, length, accessType, process) : nullptr;
    }

    // A source breakpoint is looked up again by file and line, and the one the manager holds is
    // deleted, so the caller may pass another object that stands for the same place; if none is
    // found there, nothing happens. Other breakpoints are not in the manager's list and end
    // themselves. An empty reference is ignored.
    void RemoveBreakpoint(const Ref<IOTABreakpoint>& breakpoint) override {
        if (Supports<IOTASourceBreakpoint>(breakpoint)) {
            if (auto held = DebugMgr->Breakpoints.Find(breakpoint->GetFileName(), breakpoint->GetLineNumber()))
                DebugMgr->Breakpoints.Delete(held);
        } else if (breakpoint)
            breakpoint->Destruct();
    }

    TStrings GetModuleBkpts() override { return GetModuleLoadBreakpoints(); }
    void NewModuleBreakpoint(std::string_view moduleName) override { AddModuleLoadBreakpoint(moduleName); }
    void RemoveModuleBreakpoint(std::string_view moduleName) override { RemoveModuleLoadBreakpoint(moduleName); }

    // The log and visualizers

    void LogString(std::string_view text, TLogItemType type) override { DebugMgr->AddLogStr(text, type, {}, {}); }

    void RegisterDebugVisualizer(const Ref<IOTADebuggerVisualizer>& visualizer) override {
        if (visualizer)
            DebugMgr->DebuggerVisualizers.Add(visualizer);
    }

    void UnregisterDebugVisualizer(const Ref<IOTADebuggerVisualizer>& visualizer) override {
        if (visualizer)
            DebugMgr->DebuggerVisualizers.Remove(visualizer);
    }

private:
    /// One plug-in's failure must not keep the others, or the IDE, from hearing of a change.
    template <class... TArgs>
    void Relay(TEvent<TArgs...>& event, auto method) {
        // The handler outlives this call, so it keeps its own copy of the method pointer. The
        // guard stands inside the loop: a failure ends one notifier's call and the loop goes on to
        // the next. The arguments are passed on as they are, not moved, because several notifiers
        // may need them.
        event.Add(this, [this, method](TArgs... args) {
            for (const auto& notifier : FNotifiers)
                Guarded([&] { ((*notifier).*method)(args...); });
        });
    }

    TNotifierList<IOTADebuggerNotifier> FNotifiers;
};

// Empty until the IDE's services are created and again after EndService.
Ref<TDebuggerServices> Instance;
TOTAExtensionSlot ExtensionSlot;
// The handler for EvCreated is added without an owner, so this number is the means to remove it.
TEventBase::THandlerId CreatedHandler;

void EndService() {
    // Emptied before anything else happens, so a second call, such as that of DoneDebuggerServices
    // after EvDestroying, finds nothing left to do. The notifiers are told while the extension
    // slot still offers the service.
    if (auto ended = std::exchange(Instance, nullptr)) {
        ended->NotifyDestroyed();
        ExtensionSlot.Remove();
    }
}

}  // namespace

void InitDebuggerServices() {
    // Without the events of the IDE's services nothing is subscribed, and no debugger services are
    // offered.
    if (const auto services = Service<IIDEServicesEvents>())
        CreatedHandler = services->EvCreated.Add([] {
            // Uses the global manager at the time of the event, so DebugMgr must exist by then,
            // though not yet when InitDebuggerServices runs.
            Instance = New<TDebuggerServices>(*DebugMgr);
            ExtensionSlot.Add(Instance);
            Service<IIDEServicesEvents>()->EvDestroying.Add(Instance.Get(), EndService);
        });
}

void DoneDebuggerServices() {
    if (const auto services = Service<IIDEServicesEvents>())
        services->EvCreated.Remove(CreatedHandler);
    EndService();
}

}  // namespace tavrin
