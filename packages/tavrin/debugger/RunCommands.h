#pragma once

#include <functional>
#include <vector>

#include "base/Event.h"
#include "plugin-api/Debugger.h"

namespace tavrin {

class TMakeBeforeRun;

/// The Run menu's run and step commands, and loading and attaching, on the debugger manager's active debugger.
/// Those that compile first go on once the project is built, and do nothing further when that fails.
class TRunCommands {
public:
    /// What it asks of the debugger manager whose active debugger it drives.
    struct THost {
        /// The registered debuggers, and the active one.
        std::function<std::vector<Ref<IOTADebugger>>()> Debuggers;
        std::function<Ref<IOTADebugger>()> Current;
        /// The debugger of a process; none for one that no debugger owns.
        std::function<Ref<IOTADebugger>(const Ref<IOTAProcess>&)> OwningDebugger;
        std::function<Ref<IOTAProcess>()> CurrentProcess;
        std::function<void(const Ref<IOTADebugger>&)> Activate;
        /// The user's option: programs run under the debugger.
        std::function<bool()> IntegratedDebugging;
        /// The build before a run or a step.
        TMakeBeforeRun& Making;
        /// Sent as a run or a step is asked for, before the build; not for Run Without Debugging.
        TEvent<>& RunRequested;
        /// A paused program runs on: its window may come to the front.
        TEvent<int>& FocusProgram;
    };

    explicit TRunCommands(THost host) : FHost(std::move(host)) {}

    void Run();
    /// As Run, with integrated debugging off for the call.
    void RunNoDebug();
    void RunToCursor();
    void StepInto();
    void StepOver();
    void StepOut();
    void StepToNextSource();
    void InstructionStepOver();
    void InstructionStepInto();
    void Pause();
    bool ShowCurrentLocation();
    bool ShowException();
    bool ShowFault();
    TOTASourceLocation GetCurrentSourceLocation();
    bool GetStepping();
    void ProcessDebugEvents();
    /// Asks the Load Process dialog, then has the chosen debugger load the program.
    void LoadProcess();
    /// Asks the Attach to Process dialog, then has the chosen debugger attach.
    void AttachToProcess();

    // What the commands may do now

    /// Of all debuggers; without any, all but set next statement.
    TDebugCommands GetSupportedDebugCommands();
    TDebugCommands GetEnabledDebugCommands();
    TDebugCommands GetSupportedDebugCommandsForProcess(const Ref<IOTAProcess>& process);
    TDebugCommands GetEnabledDebugCommandsForProcess(const Ref<IOTAProcess>& process);
    TWatchFormats GetSupportedWatchFormats();
    bool IsLoadProcessEnabled();
    bool IsAttachToProcessEnabled();

    /// Run Without Debugging is under way, up to the start of its program.
    bool WithoutDebugger() const { return FWithoutDebugger; }

private:
    /// Run's own work, in its turn after the commands that the editor posted before it.
    void RunInTurn();
    /// A step or run to cursor on the active debugger, once the project is built.
    void RunMade(void (IOTADebugger::*command)());

    THost FHost;
    bool FWithoutDebugger = false;
};

}  // namespace tavrin
