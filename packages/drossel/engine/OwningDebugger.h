#pragma once

#include <functional>
#include <memory>

#include "base/Event.h"
#include "drossel/engine/ProcessDebugger.h"

namespace drossel {

class TDebugMessages;
class TDebuggerEventLog;
class TDebuggerFrames;
class TDebuggerNotices;
class TProcessList;

/// The debugger as the processes, their threads and the breakpoints that it owns know it: it keeps the source and
/// address breakpoint lists and the breakpoint last hit, and passes the rest on to the debugger's process list,
/// notices, run control, evaluator, event log and user. Lives and dies with its debugger, so that their weak pointers
/// to it read as empty once the debugger is gone.
class TOwningDebugger : public IProcessDebugger {
public:
    /// The debugger's parts that it passes on to, which it outlives by nothing.
    struct THost {
        IOTADebugger& Debugger;
        TProcessList& Processes;
        TDebuggerNotices& Notices;
        TEvent<>& ThreadListChanged;
        std::function<void(TOTARunMode)> MoveCurrentOn;
        std::function<bool(bool wait, bool restart, bool detach)> ResetOrDetach;
        TDebugMessages& Messages;
        TEvaluatorLock& Evaluator;
        TDebuggerFrames& Frames;
        TNotifierList<IOTADebuggerNotifier>& Notifiers;
        TDebuggerEventLog& EventLog;
        const std::function<void(std::string_view text)>& ShowError;
        const std::function<void(const TMessageBox& box)>& ShowMessage;
    };

    explicit TOwningDebugger(THost host);
    ~TOwningDebugger() override;

    /// The debugger is being destroyed: from now on the weak pointers to it read as empty, as the debugger's own do.
    void DebuggerEnding() { Expire(); }

    IOTADebugger* PluginDebugger() override { return &FHost.Debugger; }
    std::string GetDebuggerName() override { return FHost.Debugger.GetDebuggerName(); }

    const std::vector<Ref<TProcess>>& Processes() const override;
    TProcess* CurrentProcess() const override;
    TThread* CurrentThread() const override;
    void SetProcess(TProcess* process) override;
    void AddProcess(const Ref<TProcess>& process) override;
    void ProcessDestroyed(TProcess& process) override;
    void RemoveProcess(TProcess& process) override;
    void NotifyProcessStateChanged(TProcess* process, TProcessState state) override;
    void DoThreadChange() override;
    void RunWithdrawn(TProcess& process) override;
    void ThreadListChanged() override { FHost.ThreadListChanged.Send(); }
    void MoveCurrentOn(TOTARunMode mode) override { FHost.MoveCurrentOn(mode); }
    bool ResetOrDetach(bool wait, bool restart, bool detach) override {
        return FHost.ResetOrDetach(wait, restart, detach);
    }
    void ProcessMemoryChanged(bool eipChanged) override;
    void PostDebugMessage(TDebugMsg message, TObject* parameter = nullptr) override;

    TEvaluatorLock& Evaluator() override { return FHost.Evaluator; }
    vorn::TCodePos EvaluationScope(const TOTASourceLocation& place = {}) override;

    TBreakpointList& Breakpoints() override { return *FBreakpoints; }
    TBkptAddressList& BkptAddressList() override { return *FBkptAddressList; }
    /// Both lists are emptied: the project group has closed, or the debugger goes.
    void ClearBreakpoints();
    /// Both lists let go of what they placed in a process that has gone.
    void DropProcessBreakpoints(TProcess& process);
    TBaseBreakpoint* LastBreakpoint() const override;
    void SetLastBreakpoint(TBaseBreakpoint* breakpoint) override;
    void NotifyBreakpointChanged(const Ref<IOTABreakpoint>& breakpoint) override;
    TNotifierList<IOTADebuggerNotifier>& Notifiers() override { return FHost.Notifiers; }

    void UpdateEventLog(TProcess* process = nullptr) override;
    void AddLogStr(std::string_view text, TLogItemType type, TProcess* process,
                   Ref<INTALogItem> item = nullptr) override;
    void ReportError(std::string_view text) override {
        if (FHost.ShowError)
            FHost.ShowError(text);
    }
    void ReportMessage(const TMessageBox& box) override {
        if (FHost.ShowMessage)
            FHost.ShowMessage(box);
    }

private:
    THost FHost;
    std::unique_ptr<TBkptAddressList> FBkptAddressList;
    std::unique_ptr<TBreakpointList> FBreakpoints;
    TWeak<TBaseBreakpoint> FLastBreakpoint;
};

}  // namespace drossel
