#pragma once

#include "plugin-api/DebugProcess.h"

namespace drossel {

class TProcess;

/// Moves a paused process on in the given mode: runs it, to its first source, out of the routine, or steps it by
/// statements or instructions; for RunToCursor, to the cursor. A process that has not started or has ended stays as it
/// is. Throws on a mode that does not move a process, and on the kernel's refusal, except a step's while it still runs.
void MoveProcessOn(TProcess& process, TOTARunMode mode, const TOTASourceLocation& cursor);

/// The modes that run the program on from where it is created.
bool RunsAfterCreate(TOTARunMode mode);

}  // namespace drossel
