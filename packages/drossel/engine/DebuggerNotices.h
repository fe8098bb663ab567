#pragma once

#include <array>
#include <functional>

#include "base/Event.h"
#include "base/NotifierList.h"
#include "drossel/engine/ProcessDebugger.h"

namespace drossel {

class TProcess;

/// What a debugger tells of its processes, their threads and memory, its breakpoints and its options: each notice
/// reaches the IDE's own listeners through the debugger's events and the plug-ins through their notifiers, in the
/// one order that each has always had.
class TDebuggerNotices {
public:
    /// The debugger's notifiers and events, which outlive it.
    struct THost {
        TNotifierList<IOTADebuggerNotifier>& Notifiers;
        /// One event for each state from Running to Exception.
        std::array<TEvent<TProcess*>, 8>& StateEvents;
        TEvent<TProcess*>& ProcessStateChanged;
        TEvent<TProcess*>& CurrentProcessChanged;
        TEvent<TProcess*>& ProcessCreated;
        TEvent<TProcess*>& ProcessDestroyed;
        TEvent<bool>& ProcessMemoryChanged;
        TEvent<>& CurrentThreadChanged;
        TEvent<>& DeclaredSpellingChanged;
        std::function<TProcess*()> CurrentProcess;
    };

    explicit TDebuggerNotices(THost host) : FHost(std::move(host)) {}

    void StateChanged(TProcess* process, TProcessState state);
    void CurrentProcessChanged(TProcess* process);
    void ProcessCreated(TProcess& process);
    void ProcessDestroyed(TProcess& process);
    /// The current process's user chose another thread: what was read of the old one's context is dropped first.
    void CurrentThreadChanged();
    /// The names that the kernel shows for code without debug information have become known, or more of them: the
    /// windows that show a process that stands still are told, since they may have read the compiler's upper case
    /// meanwhile. Its values are as they were, and its current thread too.
    void DeclaredSpellingChanged();
    /// The run or step asked of the process was refused, or never made: no stop follows it, so those who wait for it
    /// to leave the stop read it again, and what the windows were not told while it was asked is told now.
    void RunWithdrawn(TProcess& process);
    /// The current process's memory, and with eipChanged its place, may have changed: its context is read again.
    void MemoryChanged(bool eipChanged);
    void BreakpointChanged(const Ref<IOTABreakpoint>& breakpoint);
    void OptionsChanged();

private:
    THost FHost;
    /// A new spelling came while a run was asked: told if the run is withdrawn, read anyway at the next stop.
    bool FSpellingHeldBack = false;
};

}  // namespace drossel
