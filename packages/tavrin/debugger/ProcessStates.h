#pragma once

#include "plugin-api/DebugProcess.h"

/// What a process's state means to the windows and commands of the debugger.
namespace tavrin {

/// Whether values can be read: the process stands still.
inline bool IsProcessStopped(TOTAProcessState state) {
    using enum TOTAProcessState;
    return state == Stopped || state == Fault || state == ResFault || state == Exception;
}

}  // namespace tavrin
