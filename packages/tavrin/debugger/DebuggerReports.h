#pragma once

#include "plugin-api/Debugger.h"

namespace tavrin {

class TDebuggerMgr;

/// The debugger manager's ear on one registered debugger: what the debugger reports of its processes, their states,
/// memory and breakpoints, a launch and a change of options becomes the manager's bookkeeping and events. When a
/// process ends, another of the same debugger becomes current, or else the last registered debugger that still has
/// one is activated, or else the active project's.
class TDebuggerReports : public IOTADebuggerNotifier {
public:
    explicit TDebuggerReports(TDebuggerMgr& manager);

    void ProcessCreated(const Ref<IOTAProcess>& process) override;
    void ProcessDestroyed(const Ref<IOTAProcess>& process) override;
    void CurrentProcessChanged(const Ref<IOTAProcess>& process) override;
    void ProcessStateChanged(const Ref<IOTAProcess>& process) override;
    void ProcessMemoryChanged(bool eipChanged) override;
    void BreakpointAdded(const Ref<IOTABreakpoint>& breakpoint) override;
    void BreakpointChanged(const Ref<IOTABreakpoint>& breakpoint) override;
    void BreakpointDeleted(const Ref<IOTABreakpoint>& breakpoint) override;
    bool BeforeProgramLaunch(const Ref<IOTAProject>& project) override;
    void DebuggerOptionsChanged() override;

private:
    void MoveOnFrom(const Ref<IOTAProcess>& ended);

    /// Counted, as the debugger holds its notifiers: the manager lives while a registered debugger may report.
    Ref<TDebuggerMgr> FManager;
};

}  // namespace tavrin
