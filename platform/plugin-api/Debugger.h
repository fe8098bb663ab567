#pragma once

#include <any>
#include <span>

#include "base/FlagSet.h"
#include "base/Text.h"
#include "plugin-api/Breakpoints.h"
#include "plugin-api/DebugProcess.h"

inline namespace tessel {
class TCustomIniFile;
}

/// What a debugger implements in order to be driven by the IDE. Main thread only.
inline namespace dravel {

struct IOTAProject;

enum class TDebugCommand {
    Run,
    RunNoDebug,
    StepOver,
    StepInto,
    StepToNextSource,
    RunToCursor,
    StepOut,
    ShowExecutionPoint,
    Pause,
    Reset,
    Detach,
    SetNextStatement,
};
using TDebugCommands = TFlagSet<TDebugCommand>;

/// How a watch shows its value. A debugger's supported set also says which settings it takes: side effects, digits
/// (with floating point) and a repeat count.
enum class TWatchFormat {
    Character,
    Decimal,
    Memory,
    Pointer,
    Record,
    String,
    Hexadecimal,
    Default = 8,
    SideEffects,
    FloatingPoint,
    Digits,
    RepeatCount,
};
using TWatchFormats = TFlagSet<TWatchFormat>;

enum class TRunParameter { HostApplication, Parameters, WorkingDirectory, Launcher, SourcePath };
using TRunParameters = TFlagSet<TRunParameter>;

struct IOTADebuggerNotifier : virtual IOTANotifier {
    virtual void ProcessCreated(const Ref<IOTAProcess>&) {}
    /// The process is still among its debugger's.
    virtual void ProcessDestroyed(const Ref<IOTAProcess>&) {}
    /// For these two the process may be empty.
    virtual void CurrentProcessChanged(const Ref<IOTAProcess>&) {}
    virtual void ProcessStateChanged(const Ref<IOTAProcess>&) {}
    virtual void ProcessMemoryChanged(bool /*eipChanged*/) {}

    virtual void BreakpointAdded(const Ref<IOTABreakpoint>&) {}
    virtual void BreakpointChanged(const Ref<IOTABreakpoint>&) {}
    virtual void BreakpointDeleted(const Ref<IOTABreakpoint>&) {}

    /// Answers whether it may be launched.
    virtual bool BeforeProgramLaunch(const Ref<IOTAProject>&) { return true; }
    virtual void DebuggerOptionsChanged() {}
};

/// A debugger overrides the commands that it names as supported, and the notifications that concern it.
struct IOTADebugger : virtual IInterface {
    virtual int AddNotifier(Ref<IOTADebuggerNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    /// Its identifier, which is compared exactly.
    virtual std::string GetDebuggerName() = 0;
    virtual std::string GetDisplayableDebuggerName() { return GetDebuggerName(); }

    virtual std::vector<Ref<IOTAProcess>> GetProcesses() = 0;
    virtual Ref<IOTAProcess> GetCurrentProcess() = 0;
    virtual void SetCurrentProcess(const Ref<IOTAProcess>& process) = 0;

    // What it can do

    virtual TDebugCommands GetSupportedDebugCommands() { return {}; }
    /// Without a process, for the current one or for starting one.
    virtual TDebugCommands GetEnabledDebugCommands(const Ref<IOTAProcess>&) { return {}; }
    virtual TWatchFormats GetSupportedWatchFormats() { return {}; }
    virtual TRunParameters GetSupportedRunParametersCommands() { return {}; }

    // Commands

    virtual void Run() {}
    virtual void RunToCursor() {}
    virtual void StepOver() {}
    virtual void StepInto() {}
    virtual void StepToNextSource() {}
    virtual void StepOut() {}
    virtual void InstructionStepOver() {}
    virtual void InstructionStepInto() {}
    virtual void Pause() {}
    virtual void Reset() {}
    virtual void Detach() {}
    /// These two answer whether all its processes are gone.
    virtual bool ResetAll() { return GetProcesses().empty(); }
    virtual bool DetachAll() { return GetProcesses().empty(); }
    virtual bool GetStepping() { return false; }

    virtual TOTASourceLocation GetCurrentSourceLocation() { return {}; }
    /// These three answer whether there was anything to show.
    virtual bool ShowCurrentLocation() { return false; }
    virtual bool ShowException() { return false; }
    virtual bool ShowFault() { return false; }

    virtual bool CanSetNextStatement(std::string_view /*fileName*/, int /*line*/) { return false; }
    /// Answers nothing on success, else the reason, which may be empty.
    virtual std::optional<std::string> SetNextStatement(std::string_view /*fileName*/, int /*line*/) { return ""; }
    /// For constants, while there is no process.
    virtual TOTAEvaluation Evaluate(const TOTAEvaluateRequest&) { return {}; }

    // Breakpoints

    virtual void SourceBreakpointAdded(const Ref<IOTASourceBreakpoint>&) {}
    virtual void SourceBreakpointChanged(const Ref<IOTASourceBreakpoint>&) {}
    virtual void SourceBreakpointDeleted(const Ref<IOTASourceBreakpoint>&) {}
    /// Its own kinds, such as address breakpoints, in a stable order.
    virtual std::vector<Ref<IOTABreakpoint>> GetAdditionalBreakpoints() { return {}; }
    virtual void SaveAdditionalBreakpoints(TCustomIniFile& /*desktop*/) {}
    virtual void LoadAdditionalBreakpoints(const TCustomIniFile& /*desktop*/) {}

    virtual bool CanToggleBreakpointOnFrame(int /*frame*/) { return false; }
    virtual void ToggleBreakpointOnFrame(int /*frame*/) {}
    virtual Ref<IOTABreakpoint> GetFrameBreakpoint(int /*frame*/) { return nullptr; }
    virtual bool FrameHasDebugInfo(int /*frame*/) { return false; }

    // Notifications

    virtual void Activated() {}
    virtual void Deactivated() {}
    /// What it posted with PostDebugMessage.
    virtual void HandleDebugMessage(int /*message*/, const std::any& /*parameter*/) {}
    /// Somebody waits for an answer of the debugger: handle what has arrived.
    virtual void ProcessDebugEvents() {}
    virtual void ProcessMemoryChanged(bool /*eipChanged*/) {}
    /// Those of the process, or without one the global options.
    virtual void DebugOptionsChanged(const Ref<IOTAProcess>&) {}
    virtual void ReplaceProcessOptionsWithGlobal(const Ref<IOTAProcess>&) {}
    virtual void NotifyProjectGroupClosed() {}
};

/// For a debugger that serves one platform.
struct IOTADebuggerPlatform : virtual IInterface {
    virtual std::string GetPlatform() = 0;
};

/// For a debugger that has option pages.
struct INTADebugger : virtual IInterface {
    /// The names of property sheet classes: for the process, or without one for the global options.
    virtual TStrings GetDebuggerOptionsAddinClasses(const Ref<IOTAProcess>& process) = 0;
};

/// Offered by a debugger that can step into calls that cross into another process.
struct IComCrossProcessDebugger : virtual IInterface {};

/// A language exception class at which a debugger does not stop unless the user says so.
struct TDefaultLanguageException {
    std::string_view ExceptionClassName;
    /// Separated by ";".
    std::string_view TypeNames;
    std::string_view DisplayName;
    bool Ignored = true;
};

/// The personality trait that names the debugger of its projects.
struct IOTADebuggerTrait : virtual IInterface {
    virtual std::string GetDebuggerName() = 0;
    /// The exceptions that the debugger's options start with.
    virtual std::span<const TDefaultLanguageException> GetDefaultLanguageExceptions() { return {}; }
    /// The filter of an open-file dialog for the personality's source files: "Name (*.x)|*.x". Empty: none.
    virtual std::string GetSourceFileFilter() { return {}; }
};

}  // namespace dravel
