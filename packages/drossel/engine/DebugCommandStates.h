#pragma once

#include "drossel/engine/ProcessDebugger.h"
#include "plugin-api/Debugger.h"

namespace drossel {

/// What decides which of a debugger's run commands the IDE offers at a moment.
struct TDebugCommandSituation {
    /// The active project can be run under the debugger.
    bool ProjectCanDebug = false;
    /// The project is compiled, and integrated debugging is on.
    bool ProjectCompiled = false;
    /// Integrated debugging is on.
    bool Integrated = false;
    bool BackgroundCompiling = false;
    /// The debugger has a process.
    bool HasProcess = false;
    /// The kernel has events that it has not yet reported.
    bool EventPending = false;
    /// A run or step of the process was asked for and is not yet told to run: the state still reads as before it.
    bool RunRequested = false;
    /// A run or step that waited for a stop's reads has been taken and has not stopped yet: one asked now goes from
    /// its stop, as it would have had it been asked while that one waited.
    bool AfterTakenRun = false;
    /// The state of the process asked about, or else the debugger's.
    TProcessState State = TProcessState::NoProcess;
    /// The question is about the debugger as a whole, not about one process.
    bool AnyProcess = true;
    /// Program Reset is offered without a running program.
    bool ResetAlways = false;
};

/// The situation now, as the active project, the debugger manager's options and the kernel give it, for a debugger
/// with or without processes and the state of the process asked about (anyProcess: of the debugger as a whole).
TDebugCommandSituation DebugCommandSituationNow(bool hasProcess, TProcessState state, bool anyProcess,
                                                bool runRequested = false, bool afterTakenRun = false);

/// The run commands that may be chosen: nothing starts or steps while a program runs or a run of it is asked for and
/// not yet under way (but behind a run that waited for a stop's reads, which they follow), a compile runs in the
/// background or the kernel has events to report (but for a stopped program, whose step goes once they are told); Pause
/// only while it runs; Reset and Detach while it runs or is paused.
TDebugCommands EnabledDebugCommands(const TDebugCommandSituation& situation);

}  // namespace drossel
