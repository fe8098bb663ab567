/*
 * Passes the calls of processes, threads and breakpoints on to the debugger's parts in THost, and
 * itself keeps only the two breakpoint lists and the breakpoint last hit. The parts are held by
 * reference, so they must live as long as this object is called. A process that goes is first told
 * through ProcessDestroyed and taken off the list later through RemoveProcess, so listeners can
 * still find it in between.
 */
#include "drossel/engine/OwningDebugger.h"

#include "drossel/engine/Breakpoints.h"
#include "drossel/engine/DebugMessages.h"
#include "drossel/engine/DebuggerEventLog.h"
#include "drossel/engine/DebuggerFrames.h"
#include "drossel/engine/DebuggerNotices.h"
#include "drossel/engine/ProcessList.h"

namespace drossel {

// Both lists get a reference to this object while it is still being built, after FHost is set.
// Members are made in the order of their declaration, so FHost must stay declared before the
// lists.
TOwningDebugger::TOwningDebugger(THost host)
    : FHost(std::move(host)),
      FBkptAddressList(std::make_unique<TBkptAddressList>(*this)),
      FBreakpoints(std::make_unique<TBreakpointList>(*this)) {}

// Deleting the lists through unique_ptr needs their complete types, which Breakpoints.h gives
// here.
TOwningDebugger::~TOwningDebugger() = default;

const std::vector<Ref<TProcess>>& TOwningDebugger::Processes() const { return FHost.Processes.Items(); }
TProcess* TOwningDebugger::CurrentProcess() const { return FHost.Processes.Current(); }
TThread* TOwningDebugger::CurrentThread() const { return FHost.Processes.CurrentThread(); }
void TOwningDebugger::SetProcess(TProcess* process) { FHost.Processes.SetProcess(process); }
void TOwningDebugger::AddProcess(const Ref<TProcess>& process) { FHost.Processes.Add(process); }
void TOwningDebugger::ProcessDestroyed(TProcess& process) { FHost.Notices.ProcessDestroyed(process); }
void TOwningDebugger::RemoveProcess(TProcess& process) { FHost.Processes.Remove(process); }

void TOwningDebugger::ClearBreakpoints() {
    FBreakpoints->Clear();
    FBkptAddressList->Clear();
}

void TOwningDebugger::DropProcessBreakpoints(TProcess& process) {
    FBreakpoints->ProcessDestroyed(process);
    FBkptAddressList->ProcessDestroyed(process);
}

void TOwningDebugger::NotifyProcessStateChanged(TProcess* process, TProcessState state) {
    FHost.Notices.StateChanged(process, state);
}

void TOwningDebugger::DoThreadChange() { FHost.Notices.CurrentThreadChanged(); }
void TOwningDebugger::RunWithdrawn(TProcess& process) {
    FHost.Notices.RunWithdrawn(process);
}
void TOwningDebugger::ProcessMemoryChanged(bool eipChanged) { FHost.Notices.MemoryChanged(eipChanged); }

void TOwningDebugger::PostDebugMessage(TDebugMsg message, TObject* parameter) {
    FHost.Messages.Post(message, parameter);
}

vorn::TCodePos TOwningDebugger::EvaluationScope(const TOTASourceLocation& place) {
    return FHost.Frames.EvaluationScope(place);
}

// The breakpoint is held weakly: remembering it does not keep it alive, and this answers null once
// it is gone.
TBaseBreakpoint* TOwningDebugger::LastBreakpoint() const { return FLastBreakpoint.Get(); }
void TOwningDebugger::SetLastBreakpoint(TBaseBreakpoint* breakpoint) { FLastBreakpoint = breakpoint; }

void TOwningDebugger::NotifyBreakpointChanged(const Ref<IOTABreakpoint>& breakpoint) {
    FHost.Notices.BreakpointChanged(breakpoint);
}

void TOwningDebugger::UpdateEventLog(TProcess* process) { FHost.EventLog.Update(process); }

void TOwningDebugger::AddLogStr(std::string_view text, TLogItemType type, TProcess* process, Ref<INTALogItem> item) {
    FHost.EventLog.Add(text, type, process, std::move(item));
}

}  // namespace drossel
