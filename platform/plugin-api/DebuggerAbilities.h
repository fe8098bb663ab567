#pragma once

#include <functional>

#include "base/FlagSet.h"
#include "base/Text.h"
#include "plugin-api/Breakpoints.h"
#include "plugin-api/DebugProcess.h"
#include "plugin-api/ExpressionInspector.h"

/// What a debugger may offer beyond IOTADebugger. Main thread only.
inline namespace dravel {

enum class TLoadProcessAfterLoad { DoNotRun, Run, RunToEntryPoint, RunToFirstSource };

struct TOTALoadProcess {
    std::string ProcessName, Params, Launcher, WorkingDir, SourcePath, RemoteHost, RemoteProfile;
    /// "NAME=value" entries. The IDE's own when left out.
    std::optional<TStrings> EnvBlock;
    TLoadProcessAfterLoad AfterLoad = TLoadProcessAfterLoad::DoNotRun;
    std::string SymbolSearchPath;
    bool LoadAllSymbols = true, LoadUnspecifiedSymbols = false;
    TStrings SymbolTables;
};

/// What the Load Process dialog offers for a debugger.
enum class TLoadProcessCommand {
    HostApplication,
    Parameters,
    WorkingDirectory,
    Launcher,
    SourcePath,
    RemoteHost,
    RemotePath,
    RemoteParameters,
    RemoteLauncher,
    RemoteWorkingDirectory,
    RemoteProfile,
    Run,
    RunToEntryPoint,
    RunToFirstSource,
    DoNotRun,
    EnvironmentBlock,
    SymbolTables,
};
using TLoadProcessCommands = TFlagSet<TLoadProcessCommand>;

struct IOTADebuggerLoadProcess : virtual IInterface {
    virtual void LoadProcess(const TOTALoadProcess& process) = 0;
    virtual TLoadProcessCommands GetSupportedLoadProcessCommands() {
        using enum TLoadProcessCommand;
        return {HostApplication, Parameters, WorkingDirectory, DoNotRun, Run, EnvironmentBlock};
    }
    /// The caption of the launcher box; empty for the usual one.
    virtual std::string GetLauncherPromptString() { return {}; }
    virtual std::string GetDefaultLauncher() { return {}; }
};

/// A thread whose call stack can be asked for without waiting, for windows that must not hold up the IDE.
struct IOTAThreadPreparedCallStack : virtual IInterface {
    /// Whether GetCallCount, GetCallHeader and GetCallPos answer at once; if not, `ready` is called on the main thread
    /// once they do, or once the stack cannot be read.
    virtual bool PrepareCallStack(std::function<void()> ready) = 0;
    /// GetCallHeader (or GetSimpleCallHeader) of a prepared stack without waiting for the debugger: a value still
    /// being read shows as vorn::CallValueComing ("debug-interface/ValueComing.h") and is read meanwhile, the frames
    /// asked for first. `read` hears on the main thread of each frame whose header has changed since, until the
    /// program runs on.
    virtual std::string GetCallHeaderLater(int frame, bool fullyQualified, std::function<void(int frame)> read) = 0;
};

/// A process whose lines with code can be asked for without waiting, for the editor's marks.
struct IOTAProcessPreparedSourceLines : virtual IInterface {
    /// Whether IOTAProcess::GetSourceLines answers the file at once; if not, its lines are read and `ready` is called
    /// on the main thread once they have come, or could not be read.
    virtual bool PrepareSourceLines(std::string_view fileName, std::function<void()> ready) = 0;
};

/// A process that tells a breakpoint that it is still setting from one that it cannot set, for the marks that show
/// them: BreakpointIsValid is false for both.
struct IOTAProcessBreakpointPlacing : virtual IInterface {
    /// Whether the process has been asked to set the breakpoint and has not answered yet.
    virtual bool BreakpointIsPlacing(const Ref<IOTASourceBreakpoint>& breakpoint) = 0;
};

/// A thread whose evaluations can be waited for without waiting: for windows that it answers Busy while another
/// window's evaluation is under way.
struct IOTAThreadEvaluatorFree : virtual IInterface {
    /// Whether an evaluation would start at once; if not, `ready` is called on the main thread once it would.
    virtual bool WhenEvaluatorFree(std::function<void()> ready) = 0;
};

/// A debugger that can start, without waiting, what evaluates while no process runs.
struct IOTADebuggerPreparedEvaluator : virtual IInterface {
    /// Whether IOTADebugger::Evaluate answers at once; if not, what evaluates is started and `ready` is called on the
    /// main thread once it has started, or failed to.
    virtual bool PrepareEvaluator(std::function<void()> ready) = 0;
    /// As IOTADebugger::Evaluate without a process, without waiting: `done` is called on the main thread with what it
    /// answers, once it has come.
    virtual void EvaluateLater(const TOTAEvaluateRequest& request, std::function<void(const TOTAEvaluation&)> done) = 0;
};

struct TOTARunningProcess {
    int Pid = 0;
    /// The executable's full path.
    std::string Name;
    /// False where the debugger could not debug it, as a program whose file is gone and can no longer be read.
    bool Attachable = true;
};

/// What an attach list can do.
enum class TOTAAttachCommand { ListLocal, RemoteMachines, SystemProcesses, PauseAfterAttach };
using TOTAAttachCommands = TFlagSet<TOTAAttachCommand>;

struct IOTADebuggerAttachToProcess : virtual IInterface {
    virtual TOTAAttachCommands GetSupportedAttachCommands() {
        return {TOTAAttachCommand::ListLocal, TOTAAttachCommand::PauseAfterAttach};
    }
    virtual void AttachToProcess(const TOTARunningProcess& process, std::string_view remoteHost, bool pauseAfterAttach,
                                 bool detachOnReset) = 0;
    virtual std::vector<TOTARunningProcess> GetRunningProcessList(std::string_view remoteHost,
                                                                  std::string_view remoteProfile,
                                                                  bool showSystemProcesses) = 0;
};

enum class TOTAAccessType { Read, Write, Execute };

struct IOTAAddressBreakpoint : virtual IOTABreakpoint {
    /// In the current process.
    virtual TOTAAddress Address() = 0;
    virtual TOTAAccessType GetAccessType() = 0;
};

struct IOTADebuggerAddressBreakpoint : virtual IInterface {
    virtual Ref<IOTABreakpoint> NewAddressBreakpoint(TOTAAddress address, size_t length, TOTAAccessType accessType,
                                                     const Ref<IOTAProcess>& process) = 0;
};

/// Stopping when a process loads a module.
struct IOTADebuggerModuleLoadBreakpoint : virtual IInterface {
    virtual TStrings GetModuleLoadBreakpoints() = 0;
    virtual bool HasModuleLoadBreakpoint(std::string_view moduleName) = 0;
    virtual void ToggleModuleLoadBreakpoint(std::string_view moduleName) = 0;
    /// The modules that it can stop on, for a file dialog: "Libraries (*.so)|*.so". Empty for any.
    virtual std::string GetModuleFileFilter() { return {}; }
};

/// A debugger that opens inspector windows on values, and walks values for other windows. Without the package that
/// supplies inspectors, making one answers an error and opening a window does nothing.
struct IOTADebuggerInspector : virtual IInterface {
    virtual void Inspect(std::string_view expression) = 0;
    /// In the scope of that line.
    virtual void InspectAtSource(std::string_view expression, std::string_view fileName, int line) = 0;
    /// Opens a window on an inspector that somebody already has.
    virtual void InspectInspector(const Ref<IOTAExpressionInspector>& inspector) = 0;
    /// Deferred: the inspector tells its notifiers when it is ready. The inspector may come with any result.
    virtual TOTAEvaluateResult CreateInspector(std::string_view expression,
                                               Ref<IOTAExpressionInspector>& inspector) = 0;
    virtual TOTAEvaluateResult CreateInspectorAtSource(std::string_view expression, std::string_view fileName, int line,
                                                       Ref<IOTAExpressionInspector>& inspector) = 0;
    /// Of the local variables of a call frame, 1 the innermost.
    virtual TOTAEvaluateResult CreateLocalsInspector(int frame, Ref<IOTAExpressionInspector>& inspector) = 0;
};

/// A debugger whose inspectors need not wait, for windows that read values as they paint: a member whose own walk the
/// debugger answers later is not waited for. It shows what is known of it meanwhile (its value, but no members), and
/// the inspector's notifiers hear RefreshComplete once it is there, from whichever level of members it lies on.
struct IOTADebuggerInspectorLater : virtual IInterface {
    /// As IOTADebuggerInspector::CreateInspectorAtSource; without a line, at the current place.
    virtual TOTAEvaluateResult CreateInspectorLater(std::string_view expression, std::string_view fileName, int line,
                                                    Ref<IOTAExpressionInspector>& inspector) = 0;
};

/// A debugger that can take over the IDE's command line, chosen with "-debugger=" and its switch.
struct IOTADebuggerCommandLineParser : virtual IInterface {
    /// Answers whether the words ask for a program to be debugged. Only looks when `checkOnly` is set.
    virtual bool ParseCommandLine(const TStrings& words, bool checkOnly) = 0;
    /// Its part of the command-line help; may be empty.
    virtual std::string GetCommandLineInfo() = 0;
    virtual std::string GetCommandLineSwitch() = 0;
    /// Switches that it was known by before, which still choose it.
    virtual TStrings GetOldCommandLineSwitches() { return {}; }
};

}  // namespace dravel
