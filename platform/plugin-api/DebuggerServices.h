#pragma once

#include "plugin-api/DebugManager.h"
#include "plugin-api/DebuggerAbilities.h"

inline namespace dravel {

/// The debuggers, as plug-ins drive and watch them. What needs an ability that the current debugger lacks does
/// nothing. Main thread only.
struct IOTADebuggerServices : virtual IInterface {
    virtual int AddNotifier(Ref<IOTADebuggerNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    // Processes
    virtual void CreateProcess(std::string_view exeName, std::string_view args, std::string_view remoteHost = {}) = 0;
    virtual void AttachProcess(int pid, bool pauseAfterAttach = true, bool detachOnReset = false,
                               std::string_view remoteHost = {}) = 0;
    /// Those that could be attached to.
    virtual std::vector<TOTARunningProcess> EnumerateRunningProcesses(std::string_view hostName = {}) = 0;
    /// Those that are being debugged.
    virtual std::vector<Ref<IOTAProcess>> GetProcesses() = 0;
    virtual Ref<IOTAProcess> GetCurrentProcess() = 0;
    virtual void SetCurrentProcess(const Ref<IOTAProcess>& process) = 0;
    virtual void ProcessDebugEvents() = 0;

    // Breakpoints
    virtual std::vector<Ref<IOTASourceBreakpoint>> GetSourceBkpts() = 0;
    virtual Ref<IOTABreakpoint> NewSourceBreakpoint(std::string_view fileName, int lineNumber) = 0;
    /// Of all debuggers.
    virtual std::vector<Ref<IOTAAddressBreakpoint>> GetAddressBkpts() = 0;
    virtual Ref<IOTABreakpoint> NewAddressBreakpoint(TOTAAddress address, size_t length, TOTAAccessType accessType,
                                                     const Ref<IOTAProcess>& process = {}) = 0;
    virtual void RemoveBreakpoint(const Ref<IOTABreakpoint>& breakpoint) = 0;
    /// The names of the modules whose loading stops a process.
    virtual std::vector<std::string> GetModuleBkpts() = 0;
    virtual void NewModuleBreakpoint(std::string_view moduleName) = 0;
    virtual void RemoveModuleBreakpoint(std::string_view moduleName) = 0;

    /// Writes to the event log.
    virtual void LogString(std::string_view text, TLogItemType type = TLogItemType::Default) = 0;
    virtual void RegisterDebugVisualizer(const Ref<IOTADebuggerVisualizer>& visualizer) = 0;
    virtual void UnregisterDebugVisualizer(const Ref<IOTADebuggerVisualizer>& visualizer) = 0;
};

}  // namespace dravel
