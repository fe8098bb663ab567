#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "base/Event.h"
#include "base/FlagSet.h"
#include "base/NotifierList.h"
#include "debug-interface/Kernel.h"
#include "drossel/engine/AsideEvaluation.h"
#include "drossel/engine/CommandLineStart.h"
#include "drossel/engine/CpuViewStops.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/DebugMessages.h"
#include "drossel/engine/DebuggerBreakpoints.h"
#include "drossel/engine/DebuggerEvaluation.h"
#include "drossel/engine/DebuggerFrames.h"
#include "drossel/engine/DebuggerInspectors.h"
#include "drossel/engine/DebuggerNotices.h"
#include "drossel/engine/DebuggerEventLog.h"
#include "drossel/engine/EvaluatorLock.h"
#include "drossel/engine/OwningDebugger.h"
#include "drossel/engine/ProcessDebugger.h"
#include "drossel/engine/ProcessEnding.h"
#include "drossel/engine/ProcessList.h"
#include "drossel/engine/ProcessOptionsSync.h"
#include "drossel/engine/RunControl.h"
#include "drossel/engine/RunStart.h"
#include "drossel/engine/StopDisplay.h"
#include "plugin-api/DebugManager.h"
#include "plugin-api/DebuggerAbilities.h"

namespace tavrin {
struct ICustomProject;
}
inline namespace tessel {
struct TMessageBox;
}

/// The debugger engine: an abstract debugger on top of the debug kernel. A concrete debugger derives from TDebugger,
/// names itself and its commands, and registers with the debugger manager.
namespace drossel {

class TBaseBreakpoint;
class TBreakpointList;
class TBkptAddressList;
class TProcess;
class TThread;
class TVornDebugOptions;

/// The panes of the CPU view, in the order that debuggers name the ones they offer.
enum class TCPUPaneType { DisassemblerPane, RegisterPane, FlagsPane, DumpPane, StackPane };
using TCPUPaneTypes = TFlagSet<TCPUPaneType>;

/// The commands that a debugger may offer, as the IDE's commands number them.
class TDebugger : public IOTADebugger, public IOTADebuggerPlatform, public INTADebugger {
public:
    TDebugger();
    ~TDebugger() override;

    /// Its parts answer the abilities that are theirs: inspection (IOTADebuggerInspector, and for the IDE's own
    /// windows IOTADebuggerInspectorLater) its TDebuggerInspectors; address and module-load breakpoints
    /// (IOTADebuggerAddressBreakpoint, IOTADebuggerModuleLoadBreakpoint) its TDebuggerBreakpoints; loading and
    /// attaching to processes (IOTADebuggerLoadProcess, IOTADebuggerAttachToProcess) its TRunControl; the IDE's
    /// command line (IOTADebuggerCommandLineParser) its TCommandLineStart; evaluation that does not wait for a kernel
    /// to start (IOTADebuggerPreparedEvaluator) its TDebuggerEvaluation; and the IDE's ending of its processes
    /// (tavrin::IEndingDebugger) its TProcessEnding.
    bool QueryDelegates(TInterfaceQuery& query) override {
        return query.Ask(&FInspectors) || query.Ask(&FBreakpointWork) || query.Ask(&FRunControl) ||
               query.Ask(&FCommandLine) || query.Ask(&FEvaluation) || query.Ask(&FEnding);
    }

    // What a concrete debugger supplies

    virtual std::string DoGetDebuggerName() = 0;
    virtual std::string DoGetDisplayableDebuggerName() = 0;
    virtual std::string DoGetCommandLineSwitch() = 0;
    virtual TDebugCommands DoGetSupportedDebugCommands() = 0;
    virtual TDebugCommands DoGetEnabledDebugCommands(const Ref<IOTAProcess>& process);
    virtual TWatchFormats DoGetSupportedWatchFormats();
    virtual TRunParameters DoGetSupportedRunParametersCommands() = 0;
    virtual uint32_t DoGetDebugAs() = 0;
    /// The folders of compiled units whose interfaces the kernel reads for what the program's debug information
    /// leaves out; none by default.
    virtual TStrings DoGetUnitFolders() { return {}; }
    /// How the sources of the run-time library and the packages declare the names that the kernel shows for code
    /// without debug information (`vorn::TProcessStart::DeclaredSpelling`); none by default. The debugger calls
    /// changed, on the main thread, when those names have become known, or more of them.
    virtual std::function<std::string(std::string_view)> DoGetDeclaredSpelling(std::function<void()> /*changed*/) {
        return nullptr;
    }
    virtual std::vector<vorn::TProcessType> DoGetSupportedProcessTypes() = 0;
    /// The panes of the CPU view that this debugger can fill.
    virtual TCPUPaneTypes DoGetSupportedCPUPanes() = 0;
    /// Makes the engine's object for one process; a concrete debugger may make its own kind.
    virtual Ref<TProcess> DoCreateProcessObject();
    virtual void DoLockEvaluator(int /*countBefore*/) {}
    virtual void DoUnlockEvaluator() {}
    virtual bool DoShowException() = 0;
    /// Whether a program whose remote profile failed to launch may be started on this machine instead.
    virtual bool DoGetCanLaunchLocally() { return true; }
    virtual bool DoCanSetNextStatement(std::string_view /*fileName*/, int /*line*/) { return false; }
    virtual bool DoSetNextStatement(std::string_view fileName, int line, std::string& errorMsg);
    virtual TStrings DoGetDebuggerOptionsAddinClasses(const Ref<IOTAProcess>& process);

    // IOTADebugger

    int AddNotifier(Ref<IOTADebuggerNotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    std::string GetDebuggerName() override { return DoGetDebuggerName(); }
    std::string GetDisplayableDebuggerName() override { return DoGetDisplayableDebuggerName(); }
    std::vector<Ref<IOTAProcess>> GetProcesses() override;
    Ref<IOTAProcess> GetCurrentProcess() override;
    void SetCurrentProcess(const Ref<IOTAProcess>& process) override;
    TDebugCommands GetSupportedDebugCommands() override { return DoGetSupportedDebugCommands(); }
    TDebugCommands GetEnabledDebugCommands(const Ref<IOTAProcess>& process) override {
        return DoGetEnabledDebugCommands(process);
    }
    TWatchFormats GetSupportedWatchFormats() override { return DoGetSupportedWatchFormats(); }
    TRunParameters GetSupportedRunParametersCommands() override { return DoGetSupportedRunParametersCommands(); }
    TCPUPaneTypes GetSupportedCPUPanes() { return DoGetSupportedCPUPanes(); }

    // Each starts the active project's program under the debugger, or moves its process on.
    void Run() override { FRunControl.Launch(TOTARunMode::Run); }
    /// While the CPU view's disassembly has the focus, these three go by instructions.
    void RunToCursor() override { FRunControl.RunToCursor(); }
    void StepOver() override { FRunControl.StepOver(); }
    void StepInto() override { FRunControl.StepInto(); }
    void StepToNextSource() override { FRunControl.Launch(TOTARunMode::StmtStepToSource); }
    void StepOut() override { FRunControl.Launch(TOTARunMode::RunUntilReturn); }
    void InstructionStepOver() override { FRunControl.Launch(TOTARunMode::InstStepOver); }
    void InstructionStepInto() override { FRunControl.Launch(TOTARunMode::InstStepInto); }
    void Pause() override { FRunControl.Pause(); }
    /// In the older stand-alone mode, the program of the command line starts again.
    // For plug-ins, whose interface returns once the processes are gone; the IDE's own commands end them through
    // TProcessEnding's EndCurrentThen and EndAllThen, and go on from the callback.
    void Reset() override { FEnding.ResetOrDetach(true, true, false); }
    void Detach() override { FEnding.ResetOrDetach(true, false, true); }
    bool ResetAll() override { return FEnding.EndAll(false); }
    bool DetachAll() override { return FEnding.EndAll(true); }
    bool GetStepping() override;

    // Where the stop is, the chosen frame and the scope of evaluation: the work is TDebuggerFrames'.
    TOTASourceLocation GetCurrentSourceLocation() override { return FFrames.GetCurrentSourceLocation(); }
    /// The chosen frame, and the kernel's positions of files and lines.
    TDebuggerFrames& Frames() { return FFrames; }
    // Showing the stop: the work is TStopDisplay's.
    bool ShowCurrentLocation() override { return FStops.ShowCurrentLocation(); }
    bool ShowException() override { return DoShowException(); }
    bool ShowFault() override { return FStops.ShowFault(); }
    bool CanSetNextStatement(std::string_view fileName, int line) override {
        return DoCanSetNextStatement(fileName, line);
    }
    std::optional<std::string> SetNextStatement(std::string_view fileName, int line) override;
    // Evaluation: the work is TDebuggerEvaluation's.
    TOTAEvaluation Evaluate(const TOTAEvaluateRequest& request) override { return FEvaluation.Evaluate(request); }

    // The breakpoints' work is TDebuggerBreakpoints'.
    void SourceBreakpointAdded(const Ref<IOTASourceBreakpoint>& breakpoint) override {
        FBreakpointWork.SourceBreakpointAdded(breakpoint);
    }
    void SourceBreakpointChanged(const Ref<IOTASourceBreakpoint>& breakpoint) override {
        FBreakpointWork.SourceBreakpointChanged(breakpoint);
    }
    void SourceBreakpointDeleted(const Ref<IOTASourceBreakpoint>& breakpoint) override {
        FBreakpointWork.SourceBreakpointDeleted(breakpoint);
    }
    std::vector<Ref<IOTABreakpoint>> GetAdditionalBreakpoints() override {
        return FBreakpointWork.GetAdditionalBreakpoints();
    }
    void SaveAdditionalBreakpoints(TCustomIniFile& desktop) override {
        FBreakpointWork.SaveAdditionalBreakpoints(desktop);
    }
    void LoadAdditionalBreakpoints(const TCustomIniFile& desktop) override {
        FBreakpointWork.LoadAdditionalBreakpoints(desktop);
    }
    bool CanToggleBreakpointOnFrame(int frame) override { return FBreakpointWork.CanToggleBreakpointOnFrame(frame); }
    void ToggleBreakpointOnFrame(int frame) override { FBreakpointWork.ToggleBreakpointOnFrame(frame); }
    Ref<IOTABreakpoint> GetFrameBreakpoint(int frame) override { return FBreakpointWork.GetFrameBreakpoint(frame); }
    bool FrameHasDebugInfo(int frame) override { return FFrames.FrameHasDebugInfo(frame); }

    void Activated() override { FActive = true; }
    void Deactivated() override { FActive = false; }
    // The message path: the work is TDebugMessages'.
    void HandleDebugMessage(int message, const std::any& parameter) override { FMessages.Handle(message, parameter); }
    void ProcessDebugEvents() override { TDebugMessages::ProcessKernelEvents(); }
    void ProcessMemoryChanged(bool eipChanged) override { FNotices.MemoryChanged(eipChanged); }
    // The debugger options of the processes: the work is TProcessOptionsSync's.
    void DebugOptionsChanged(const Ref<IOTAProcess>& process) override { FOptions.Changed(process); }
    void ReplaceProcessOptionsWithGlobal(const Ref<IOTAProcess>& process) override {
        FOptions.ReplaceWithGlobal(process);
    }
    void NotifyProjectGroupClosed() override;

    // The other abilities

    std::string GetPlatform() override;
    TStrings GetDebuggerOptionsAddinClasses(const Ref<IOTAProcess>& process) override {
        return DoGetDebuggerOptionsAddinClasses(process);
    }

    // Run control: the work is TRunControl's.

    /// Starting, loading and attaching to processes, and moving them on.
    TRunControl& RunControl() { return FRunControl; }
    /// The debugging command line, and what it asked for.
    TCommandLineStart& CommandLine() { return FCommandLine; }

    // Processes

    /// The processes, the current one and its current thread, and their state.
    TProcessList& ProcessList() { return FProcessList; }
    TProcessState GetProcessState() { return FProcessList.GetProcessState(); }
    /// What its processes, their threads and its breakpoints know of it, and the breakpoint lists it keeps for them:
    /// Owning().Breakpoints() and Owning().BkptAddressList().
    TOwningDebugger& Owning() { return FOwning; }

    // Evaluation

    /// The count of evaluations under way, and what waits for them to end.
    TEvaluatorLock& Evaluator() { return FEvaluator; }
    /// Evaluation aside in the current thread, for the CPU view's addresses and values.
    TAsideEvaluation& Aside() { return FAside; }

    /// The inspections and the inspectors it makes.
    TDebuggerInspectors& Inspectors() { return FInspectors; }
    /// Its breakpoints' work: those of the sources as the debugger knows them, and those at addresses. The lists of
    /// both are Owning()'s.
    TDebuggerBreakpoints& BreakpointWork() { return FBreakpointWork; }

    /// Shows an error to the user; tests and the command line replace it.
    std::function<void(std::string_view text)> OnShowError;
    /// Shows a message box that has a caption or buttons of its own.
    std::function<void(const TMessageBox& box)> OnShowMessage;

    /// Sent when a process enters the state (Running to Exception).
    std::array<TEvent<TProcess*>, 8> StateEvents;
    TEvent<TProcess*> EvProcessStateChanged, EvCurrentProcessChanged, EvProcessCreated, EvProcessDestroyed;
    TEvent<bool> EvProcessMemoryChanged;
    TEvent<> EvCurrentThreadChanged, EvThreadListChanged;
    /// The current process stands still and more of its names are spelled as declared: it reaches the manager's
    /// windows while this debugger is the current one.
    TEvent<> EvDeclaredSpellingChanged;

protected:
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    bool FActive = false;
    TOwningDebugger FOwning{{.Debugger = *this,
                             .Processes = FProcessList,
                             .Notices = FNotices,
                             .ThreadListChanged = EvThreadListChanged,
                             .MoveCurrentOn = [this](TOTARunMode mode) { FRunControl.Run(nullptr, mode, {}); },
                             .ResetOrDetach = [this](bool wait, bool restart,
                                                     bool detach) { return FEnding.ResetOrDetach(wait, restart, detach); },
                             .Messages = FMessages,
                             .Evaluator = FEvaluator,
                             .Frames = FFrames,
                             .Notifiers = FNotifiers,
                             .EventLog = FEventLog,
                             .ShowError = OnShowError,
                             .ShowMessage = OnShowMessage}};
    TProcessList FProcessList;
    TEvaluatorLock FEvaluator{this, [this](int countBefore) { DoLockEvaluator(countBefore); },
                              [this] { DoUnlockEvaluator(); }};
    TAsideEvaluation FAside{[this] { return FProcessList.CurrentThread(); }};
    std::optional<std::string> FPlatform;
    TNotifierList<IOTADebuggerNotifier> FNotifiers;
    TProcessEnding FEnding;
    TCommandLineStart FCommandLine;
    TRunControl FRunControl;
    TDebuggerBreakpoints FBreakpointWork;
    TDebuggerEventLog FEventLog;
    TDebuggerEvaluation FEvaluation;
    TDebuggerFrames FFrames;
    TDebuggerInspectors FInspectors{*this, *this};
    TDebugMessages FMessages;
    // What the debugger tells its listeners and notifiers: the work is TDebuggerNotices'.
    TDebuggerNotices FNotices{{.Notifiers = FNotifiers,
                               .StateEvents = StateEvents,
                               .ProcessStateChanged = EvProcessStateChanged,
                               .CurrentProcessChanged = EvCurrentProcessChanged,
                               .ProcessCreated = EvProcessCreated,
                               .ProcessDestroyed = EvProcessDestroyed,
                               .ProcessMemoryChanged = EvProcessMemoryChanged,
                               .CurrentThreadChanged = EvCurrentThreadChanged,
                               .DeclaredSpellingChanged = EvDeclaredSpellingChanged,
                               .CurrentProcess = [this] { return FProcessList.Current(); }}};
    TProcessOptionsSync FOptions{
        {.Owner = this,
         .Processes = [this]() -> const std::vector<Ref<TProcess>>& { return FProcessList.Items(); },
         .OptionsChanged = [this] { FNotices.OptionsChanged(); }}};
    TStopDisplay FStops{{.Evaluator = FEvaluator,
                         .CurrentLocation = [this] { return GetCurrentSourceLocation(); },
                         .CurrentProcess = [this] { return FProcessList.Current(); },
                         .CurrentThread = [this] { return FProcessList.CurrentThread(); },
                         .ShowMessage = [this](const TMessageBox& box) { OnShowMessage(box); }}};
};

/// The debuggers of this engine, in the order of their creation, which share the one kernel session.
std::vector<TDebugger*>& EngineDebuggers();
/// Starts the kernel session for the debuggers of this engine, unless it runs.
void InitEngineSession();
/// After a fatal kernel error: every process is gone, and the next use makes a fresh session.
void ReInitVornSession();
/// The process of any debugger of this engine that the kernel's process object stands for.
TProcess* ProcessFromVornProc(vorn::IVornProc& proc);

/// The engine's debugger behind a plug-in's debugger interface, or none.
TDebugger* EngineDebugger(const Ref<IOTADebugger>& debugger);
/// The engine's debugger that owns a process or a breakpoint, or none.
inline TDebugger* EngineDebugger(IProcessDebugger* debugger) {
    return debugger ? dynamic_cast<TDebugger*>(debugger->PluginDebugger()) : nullptr;
}
/// The debugger manager's current debugger when it is one of this engine's, else none.
TDebugger* GetCurrentVornDebugger();

/// The kernel's position of a file and line, in the given process or else in the current debugger's while it has
/// one that has started; file 0 when there is none. The link unit of the current stop is asked first.
vorn::TCodePos GetCodePos(std::string_view fileName, int line, TProcess* process = nullptr);

}  // namespace drossel
