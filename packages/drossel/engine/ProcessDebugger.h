#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/NotifierList.h"
#include "debug-interface/Kernel.h"
#include "drossel/engine/DebugKernel.h"
#include "drossel/engine/EvaluatorLock.h"
#include "plugin-api/DebugManager.h"
#include "plugin-api/DebuggerAbilities.h"

inline namespace tessel {
struct TMessageBox;
}

namespace drossel {

class TBaseBreakpoint;
class TBkptAddressList;
class TBreakpointList;
class TProcess;
class TThread;

/// The process states as the engine keeps them; a process is paused in Stopped, Fault, ResFault and Exception.
using TProcessState = TOTAProcessState;
bool IsPausedState(TProcessState state);

/// The texts of the kernel's error numbers, and the help context of the one that has one.
std::string VornErrorMessage(uint16_t error, int* helpContext = nullptr);

/// What a process, its threads and the breakpoints ask of the debugger that owns them: the process list and the
/// current process, the breakpoint lists, the evaluator, the event log and the user. The debugger's TOwningDebugger
/// implements it, so that they know the debugger by this alone.
struct IProcessDebugger : virtual IInterface {
    /// The debugger as the IDE and the plug-ins know it.
    virtual IOTADebugger* PluginDebugger() = 0;
    virtual std::string GetDebuggerName() = 0;

    // Processes

    virtual const std::vector<Ref<TProcess>>& Processes() const = 0;
    virtual TProcess* CurrentProcess() const = 0;
    virtual TThread* CurrentThread() const = 0;
    virtual void SetProcess(TProcess* process) = 0;
    virtual void AddProcess(const Ref<TProcess>& process) = 0;
    /// The process is ending: its watchers and the plug-ins hear it before it leaves the list.
    virtual void ProcessDestroyed(TProcess& process) = 0;
    virtual void RemoveProcess(TProcess& process) = 0;
    virtual void NotifyProcessStateChanged(TProcess* process, TProcessState state) = 0;
    virtual void DoThreadChange() = 0;
    /// The run or step asked of the process was refused, or never made: the process stays where it stood.
    virtual void RunWithdrawn(TProcess& process) = 0;
    virtual void ThreadListChanged() = 0;
    /// Moves the current process on in the given mode.
    virtual void MoveCurrentOn(TOTARunMode mode) = 0;
    /// Answers whether the current process is gone or was let go. With wait, returns only then: for plug-ins alone.
    virtual bool ResetOrDetach(bool wait, bool restart, bool detach) = 0;
    virtual void ProcessMemoryChanged(bool eipChanged) = 0;
    virtual void PostDebugMessage(TDebugMsg message, TObject* parameter = nullptr) = 0;

    // Evaluation

    virtual TEvaluatorLock& Evaluator() = 0;
    virtual vorn::TCodePos EvaluationScope(const TOTASourceLocation& place = {}) = 0;

    // Breakpoints

    virtual TBreakpointList& Breakpoints() = 0;
    virtual TBkptAddressList& BkptAddressList() = 0;
    virtual TBaseBreakpoint* LastBreakpoint() const = 0;
    virtual void SetLastBreakpoint(TBaseBreakpoint* breakpoint) = 0;
    virtual void NotifyBreakpointChanged(const Ref<IOTABreakpoint>& breakpoint) = 0;
    virtual TNotifierList<IOTADebuggerNotifier>& Notifiers() = 0;

    // The event log and the user

    virtual void UpdateEventLog(TProcess* process = nullptr) = 0;
    virtual void AddLogStr(std::string_view text, TLogItemType type, TProcess* process,
                           Ref<INTALogItem> item = nullptr) = 0;
    /// Shows an error to the user, or the message box, through the debugger's OnShowError and OnShowMessage.
    virtual void ReportError(std::string_view text) = 0;
    virtual void ReportMessage(const TMessageBox& box) = 0;
};

}  // namespace drossel
