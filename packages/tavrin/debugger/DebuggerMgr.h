#pragma once

#include <deque>

#include "plugin-api/DebugManager.h"
#include "tavrin/debugger/BreakpointMgr.h"
#include "tavrin/debugger/DebugCommandLine.h"
#include "tavrin/debugger/DebugKeymap.h"
#include "tavrin/debugger/DebugMgrOpts.h"
#include "tavrin/debugger/DebuggerActionQueue.h"
#include "tavrin/debugger/DebuggerEventLog.h"
#include "tavrin/debugger/DebuggerInspection.h"
#include "tavrin/debugger/DebuggersEnding.h"
#include "tavrin/debugger/EvaluatorList.h"
#include "tavrin/debugger/LiveProcesses.h"
#include "tavrin/debugger/MakeBeforeRun.h"
#include "tavrin/debugger/ProcessStateEvents.h"
#include "tavrin/debugger/ProcessStates.h"
#include "tavrin/debugger/RegisteredDebuggers.h"
#include "tavrin/debugger/RunCommands.h"
#include "tavrin/debugger/VisualizerList.h"

namespace tavrin {

struct ICustomProject;
struct IDebugProject;

using TThreadEvent = TEvent<const Ref<IOTAThread>&>;
using TProcessModuleEvent = TEvent<const Ref<IOTAProcessModule>&, const Ref<IOTAProcess>&>;
using TDebuggerEvent = TEvent<const Ref<IOTADebugger>&>;
using TMemChangedEvent = TEvent<bool /*eipChanged*/>;

/// The one object through which the IDE talks to debuggers. It keeps them, knows the active one, and turns what they
/// report into events. Main thread only, but for PostDebugMessage, RequestCallback and the action queue.
class TDebuggerMgr : public IOTADebugManagerServices, public INTADebugManagerServices {
public:
    /// The IDE asks the user for an expression to inspect through `askExpression`; without it nothing is inspected
    /// that was not named.
    explicit TDebuggerMgr(std::function<std::optional<std::string>()> askExpression = {});
    ~TDebuggerMgr() override;

    int AddNotifier(Ref<IOTADebuggerManagerNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }

    // Debuggers

    void RegisterDebugger(Ref<IOTADebugger> debugger) override;
    /// The one before it takes over from the active debugger, or else the one after it.
    void UnregisterDebugger(Ref<IOTADebugger> debugger) override;
    std::vector<Ref<IOTADebugger>> GetDebuggers() override { return FDebuggers.All(); }
    Ref<IOTADebugger> Find(std::string_view name) { return FDebuggers.Find(name); }

    Ref<IOTADebugger> GetCurrentDebugger() override { return FDebuggers.Current(); }
    void ActivateDebugger(const Ref<IOTADebugger>& debugger) override;
    /// Without a process, that of the active project.
    void ActivateDebuggerByProcess(const Ref<IOTAProcess>& process);
    /// Activates the debugger of the project's platform, or else of the current personality.
    void ActiveProjectChanged();
    void ActivePlatformChanged(const Ref<ICustomProject>& project, std::string_view platform);

    // From other threads

    void PostDebugMessage(const Ref<IOTADebugger>& debugger, int message, std::any parameter = {}) override;
    /// Runs it on the main thread, in order with the debuggers' messages.
    void RequestCallback(const TObject* receiver, std::function<void()> callback);

    // Processes

    std::vector<Ref<IOTAProcess>> GetProcesses() override;
    int GetProcessCount() { return static_cast<int>(GetProcesses().size()); }
    Ref<IOTAProcess> GetCurrentProcess() override;
    void SetCurrentProcess(const Ref<IOTAProcess>& process) override;
    /// Makes the project's first process the current one, or none.
    void SetProjectProcess(const Ref<IDebugProject>& project);
    /// These three are about the current process.
    Ref<IOTAThread> GetCurrentThread();
    TOTAProcessState GetProcessState();
    void SetProcessState(TOTAProcessState state);
    /// Also for a view that has written to a process.
    void ProcessMemoryChanged(bool eipChanged);
    /// Resets the processes of every debugger, until one fails. Answers whether none did.
    bool ResetAll() { return FEnding.ResetAll(); }
    /// As ResetAll (or, with detach, DetachAll) without holding up the IDE: then hears whether none failed.
    void EndAllThen(bool detach, std::function<void(bool)> then) { FEnding.EndAllThen(detach, std::move(then)); }
    /// The second shows the debugger's reason when it fails.
    bool CanSetNextStatement(std::string_view fileName, int line);
    bool SetNextStatement(std::string_view fileName, int line);
    /// Drops the breakpoints and the watches.
    void NotifyProjectGroupClosed();

    // Ending the active debugger's processes; the run and step commands are in RunCommands.

    void Reset() { FEnding.Reset(); }
    void Detach() { FEnding.Detach(); }
    /// Detaches the processes of every debugger, until one fails. Answers whether none did.
    bool DetachAll() { return FEnding.DetachAll(); }

    // Inspection

    /// Somebody offers inspection, and a debugger can do it.
    bool InspectingSupported() { return FInspection.Supported(); }
    /// A process stands still.
    bool CanInspect() { return FInspection.Possible(); }
    /// With a file name in the scope of its line. Without an expression the user is asked for one.
    void DoInspect(std::string_view expression, std::string_view fileName = {}, int line = 0) {
        FInspection.Inspect(expression, fileName, line);
    }

    bool GetAllowCallsInWatchesDefault() { return DebugOptions->AllowSideEffectsInWatches; }

    /// Builds the project of the current process, or the active one, when it needs it; then follows once it is
    /// built, and never when that fails or the user refuses.
    void MakeCurrentProject(std::function<void()> then) { FMaking.MakeCurrentProject(std::move(then)); }
    /// Before a run: a project whose dependencies changed is built again.
    void CheckProjectDependencies() { FMaking.CheckProjectDependencies(); }
    /// After loading or attaching: the active project is not to be rebuilt unasked.
    void MarkProjectModifyPrompted() { FMaking.MarkProjectModifyPrompted(); }

    // Breakpoints

    void ToggleBreakpoint(std::string_view fileName, int line) override { Breakpoints.Toggle(fileName, line); }
    Ref<IOTASourceBreakpoint> FindBreakpoint(std::string_view fileName, int line) override;
    void RegisterAddBreakpointItem(TAction& action) override { Breakpoints.RegisterAddBreakpointItem(action); }

    // The event log

    void AddLogStr(std::string_view text, TLogItemType type, Ref<INTALogItem> item,
                   const Ref<IOTAProcess>& process) override;
    const std::deque<TLogLine>& LogStringList() const { return FEventLog.Lines(); }
    size_t LogLinesDropped() const { return FEventLog.Dropped(); }
    void ClearLog() { FEventLog.Clear(); }

    void AddEventLogOptionType(std::string_view name) override;
    /// A switch that plug-ins set and read by its name but that the options page does not offer.
    void AddUnlistedEventLogOptionType(std::string_view name);
    void SetEventLogOption(std::string_view name, bool value, const Ref<IOTAProcess>& process) override;
    bool GetEventLogOption(std::string_view name, const Ref<IOTAProcess>& process) override;
    void AddEventLogColorType(std::string_view name) override { DebugOptions.AddEventLogColorType(name); }
    void SetEventLogColorOption(std::string_view name, TLogColor colors) override;
    TLogColor GetEventLogColorOption(std::string_view name) override;

    // Options

    /// The global ones, for a process that is empty or gone.
    TDebugMgrOptions& FindProcessOptions(const Ref<IOTAProcess>& process) { return FProcesses.Options(process); }
    void EditProcessProperties(const Ref<IOTAProcess>& process) override;
    /// The classes of the pages that the process's debugger adds, or without one all debuggers.
    TStrings AddinDebuggerOptions(const Ref<IOTAProcess>& process);
    /// Off while Run without Debugging starts the program.
    bool GetIntegratedDebuggingOption() override {
        return DebugOptions->IntegratedDebugging && !RunCommands.WithoutDebugger();
    }
    bool GetMarrowGoodies() override { return MarrowGoodies; }
    void AddAutoCloseViewType(std::string_view viewType, std::string_view description, bool byDefault) override;
    bool GetAutoCloseViewOption(std::string_view viewType) override;

    // Visualizers

    Ref<IOTADebuggerVisualizerValueReplacer> GetReplacerVisualizerForType(std::string_view typeName) override;
    std::string GetReplacerValue(const TOTAVisualizedValue& value) override;
    std::vector<Ref<IOTADebuggerVisualizerExternalViewer>> GetExternalViewerVisualizersForType(
        std::string_view typeName) override;

    // What other parts of the IDE supply. Without its hook each does nothing, and answers false or an empty text.

    bool DebugFileExists(std::string_view fileName) override;
    std::string GetDebugSearchPath() override { return OnGetDebugSearchPath ? OnGetDebugSearchPath() : ""; }
    std::string GetDebugSourcePath() override { return OnGetDebugSourcePath ? OnGetDebugSourcePath() : ""; }
    void DebugFocusIDE() override { EvDebuggerFocusIDE.Send(); }

    std::function<bool(std::string_view fileName)> OnCheckFileExists;
    std::function<std::string()> OnGetDebugSourcePath, OnGetDebugSearchPath;
    std::function<bool()> OnCanInspectQuery;
    TEvent<> EvDebuggerFocusIDE, WatchViewClearList;
    /// Run goes on with a program that stood still: its windows may come to the front. Carries its process id.
    TEvent<int> EvDebuggerFocusProgram;
    TEvent<std::string_view> AddWatchExpression;

    // Its parts

    TBreakpointManager Breakpoints{*this};
    TDebugMgrOptions DebugOptions;
    TVisualizerList DebuggerVisualizers;
    TEvaluatorList Evaluators;
    TDebuggerActionQueue DebuggerActionQueue;
    bool MarrowGoodies = false;

    // Events

    TDebuggerEvent EvDebuggerAdded, EvDebuggerRemoved;
    /// Also sent when one is registered.
    TEvent<> EvCurrentDebuggerChanged;
    TProcessEvent EvProcessCreated, EvProcessDestroyed, EvCurrentProcessChanged, EvThreadListChanged,
        EvRootScopeChanged;
    TThreadEvent EvThreadCreated, EvThreadDestroyed, EvCurrentThreadChanged;
    /// More of the stopped program's declarations are known, as when they are read after the stop: how its types and
    /// members are spelled, and the methods and properties of classes that a library declares. No value changed, and
    /// the current thread is the same.
    TEvent<> EvDeclaredSpellingChanged;
    TProcessModuleEvent EvProcessModuleCreated, EvProcessModuleDestroyed;
    TMemChangedEvent EvProcessMemoryChanged;
    TEvent<> EvDebugOptionsChanged, EvLogStringListChanged;
    TEvent<const Ref<IOTAProject>&, bool /*integratedDebugging*/, bool& /*shouldLaunch*/> EvBeforeProgramLaunch;
    /// A run or a step under the debugger was asked for, before the project is built for it: a debugger may get
    /// ready meanwhile for the program's start.
    TEvent<> EvRunRequested;

    /// When a process enters a state from Running to Exception, that state's main handler runs, and then its event is
    /// sent. EvProcessStateChanged comes last, and for every change; its process may be empty.
    void SetProcessMainEvent(TOTAProcessState state, TProcessEventHandler handler) {
        FStateEvents.SetMain(state, std::move(handler));
    }
    TProcessEvent& GetProcessEvent(TOTAProcessState state) { return FStateEvents.Event(state); }
    TProcessEvent EvProcessStateChanged;

private:
    friend void DoneDebug();
    /// What the debuggers report, which keeps the processes, their states and the key mapping.
    friend class TDebuggerReports;

    void EndIfDone();

    void DebugOptionsChanged();
    void DebugReadOnlyOptionChanged();

    TNotifierList<IOTADebuggerManagerNotifier> FNotifiers;
    TRegisteredDebuggers FDebuggers;
    TLiveProcesses FProcesses{{.Global = DebugOptions}};
    TProcessStateEvents FStateEvents;
    TDebuggerEventLog FEventLog{{.Options = DebugOptions, .Changed = EvLogStringListChanged}};
    TDebugKeymap FKeymap;
    TDebuggersEnding FEnding{
        {.Debuggers = [this] { return GetDebuggers(); }, .Current = [this] { return GetCurrentDebugger(); }}};
    std::function<std::optional<std::string>()> FAskExpression;
    TDebuggerInspection FInspection{{.Debuggers = [this] { return GetDebuggers(); },
                                     .Current = [this] { return GetCurrentDebugger(); },
                                     .CurrentProcess = [this] { return GetCurrentProcess(); },
                                     .CanInspectQuery = OnCanInspectQuery,
                                     .AskExpression = FAskExpression}};
    bool FInMemoryChange = false;
    bool FDelayDestruct = false;
    TMakeBeforeRun FMaking{{.Owner = this,
                            .Options = DebugOptions,
                            .CurrentProcess = [this] { return GetCurrentProcess(); },
                            .ProcessCount = [this] { return GetProcesses().size(); },
                            .EndAll = [this](std::function<void(bool)> then) { EndAllThen(false, std::move(then)); }}};

public:
    /// The debugging switches of the IDE's command line.
    TDebugCommandLine CommandLineSwitches{
        {.Debuggers = [this] { return GetDebuggers(); }, .NoneTook = [this] { MarrowGoodies = false; }}};
    /// The run and step commands, and loading and attaching, on the active debugger.
    TRunCommands RunCommands{{.Debuggers = [this] { return GetDebuggers(); },
                              .Current = [this] { return FDebuggers.Current(); },
                              .OwningDebugger = OwningDebugger,
                              .CurrentProcess = [this] { return GetCurrentProcess(); },
                              .Activate = [this](const Ref<IOTADebugger>& debugger) { ActivateDebugger(debugger); },
                              .IntegratedDebugging = [this] { return DebugOptions->IntegratedDebugging; },
                              .Making = FMaking,
                              .RunRequested = EvRunRequested,
                              .FocusProgram = EvDebuggerFocusProgram}};
};

/// There from InitDebug on, so also when the services are created; but not yet while the packages are loaded.
extern Ref<TDebuggerMgr> DebugMgr;

void InitDebug();
/// The manager ends now, or when its last debugger is unregistered.
void DoneDebug();

}  // namespace tavrin
