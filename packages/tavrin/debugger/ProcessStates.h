#pragma once

#include <string>

#include "plugin-api/DebugProcess.h"

/// What a process's state means to the windows and commands of the debugger, its name and its debugger.
namespace tavrin {

/// Whether values can be read: the process stands still.
inline bool IsProcessStopped(TOTAProcessState state) {
    using enum TOTAProcessState;
    return state == Stopped || state == Fault || state == ResFault || state == Exception;
}

/// "Process name (id)"
std::string ProcessDisplayName(IOTAProcess& process);

/// Empty for a process that does not tell.
Ref<IOTADebugger> OwningDebugger(const Ref<IOTAProcess>& process);

}  // namespace tavrin
