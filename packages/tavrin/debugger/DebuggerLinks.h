#pragma once

namespace tavrin {

class TDebuggerMgr;

/// From now on the editor shows the manager's breakpoints and processes, and the projects know which processes are
/// theirs.
void LinkDebuggerToIDE(TDebuggerMgr& manager);
void UnlinkDebuggerFromIDE();

}  // namespace tavrin
