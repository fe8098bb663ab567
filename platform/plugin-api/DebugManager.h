#pragma once

#include "plugin-api/DebugVisualizers.h"
#include "plugin-api/Debugger.h"
#include "ui/Colors.h"

inline namespace tessel {
class TAction;
}

/// What the IDE offers to debuggers.
inline namespace dravel {

enum class TLogItemType {
    Default,
    OutputDebugString,
    WMSent,
    WMPosted,
    OleClientStart,
    OleServerStart,
    OleClientEnd,
    BreakpointHit,
    BreakpointEvaluation,
    BreakpointMessage,
    ProcessStart,
    ProcessExit,
    ThreadStart,
    ThreadExit,
    ModuleLoad,
    ModuleUnload,
    ExceptionFirstTry,
};
inline constexpr size_t LogItemTypeCount = static_cast<size_t>(TLogItemType::ExceptionFirstTry) + 1;

struct TLogColor {
    TColor ForegroundColor = clWindowText, BackgroundColor = clWindow;
    bool operator==(const TLogColor&) const = default;
};

/// Gives a line of the event log colours other than those of its type.
struct INTALogItem : virtual IInterface {
    virtual TLogColor GetColors() = 0;
};

struct IOTADebuggerManagerNotifier : virtual IOTANotifier {
    virtual void DebuggerAdded(const Ref<IOTADebugger>&) {}
    virtual void DebuggerRemoved(const Ref<IOTADebugger>&) {}
};

/// Main thread only, but for PostDebugMessage.
struct IOTADebugManagerServices : virtual IInterface {
    virtual int AddNotifier(Ref<IOTADebuggerManagerNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    // Debuggers

    /// Does not activate it.
    virtual void RegisterDebugger(Ref<IOTADebugger> debugger) = 0;
    virtual void UnregisterDebugger(Ref<IOTADebugger> debugger) = 0;
    /// Empty, or one that is not registered, leaves none active.
    virtual void ActivateDebugger(const Ref<IOTADebugger>& debugger) = 0;
    /// In the order of registering.
    virtual std::vector<Ref<IOTADebugger>> GetDebuggers() = 0;
    virtual Ref<IOTADebugger> GetCurrentDebugger() = 0;
    /// Has the debugger's HandleDebugMessage called on the main thread, if it is still registered by then.
    virtual void PostDebugMessage(const Ref<IOTADebugger>& debugger, int message, std::any parameter = {}) = 0;

    // The processes of all debuggers

    virtual std::vector<Ref<IOTAProcess>> GetProcesses() = 0;
    virtual Ref<IOTAProcess> GetCurrentProcess() = 0;
    /// Also activates its debugger.
    virtual void SetCurrentProcess(const Ref<IOTAProcess>& process) = 0;
    virtual void EditProcessProperties(const Ref<IOTAProcess>& process) = 0;

    // The event log. An option or colour must be added before it is used. Without a process the global options apply.

    virtual void AddLogStr(std::string_view text, TLogItemType type, Ref<INTALogItem> item,
                           const Ref<IOTAProcess>& process) = 0;
    virtual void AddEventLogOptionType(std::string_view name) = 0;
    virtual void SetEventLogOption(std::string_view name, bool value, const Ref<IOTAProcess>& process) = 0;
    virtual bool GetEventLogOption(std::string_view name, const Ref<IOTAProcess>& process) = 0;
    virtual void AddEventLogColorType(std::string_view name) = 0;
    virtual void SetEventLogColorOption(std::string_view name, TLogColor colors) = 0;
    virtual TLogColor GetEventLogColorOption(std::string_view name) = 0;

    // Options

    virtual bool GetIntegratedDebuggingOption() = 0;
    /// Whether the IDE was started as a debugger, from the command line.
    virtual bool GetMarrowGoodies() = 0;
    virtual void AddAutoCloseViewType(std::string_view viewType, std::string_view description, bool byDefault) = 0;
    virtual bool GetAutoCloseViewOption(std::string_view viewType) = 0;

    // The rest of the IDE

    virtual bool DebugFileExists(std::string_view fileName) = 0;
    virtual std::string GetDebugSearchPath() = 0;
    virtual std::string GetDebugSourcePath() = 0;
    virtual void DebugFocusIDE() = 0;
    virtual void ToggleBreakpoint(std::string_view fileName, int line) = 0;
    virtual Ref<IOTASourceBreakpoint> FindBreakpoint(std::string_view fileName, int line) = 0;

    // Visualizers

    virtual Ref<IOTADebuggerVisualizerValueReplacer> GetReplacerVisualizerForType(std::string_view typeName) = 0;
    /// The evaluated text itself when no replacer applies.
    virtual std::string GetReplacerValue(const TOTAVisualizedValue& value) = 0;
    virtual std::vector<Ref<IOTADebuggerVisualizerExternalViewer>> GetExternalViewerVisualizersForType(
        std::string_view typeName) = 0;
};

struct INTADebugManagerServices : virtual IInterface {
    /// A command for the "Add" menus of the breakpoint list. It leaves them when it is destroyed.
    virtual void RegisterAddBreakpointItem(TAction& action) = 0;
};

/// Empty until the IDE's services are created, and after the last debugger has left.
inline Ref<IOTADebugManagerServices> DebuggerManagerServices;

}  // namespace dravel
