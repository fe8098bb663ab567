#pragma once

namespace jostrin {

/// Called by the IDE once it has loaded the package: once the main window exists, the debugger engine's inspections
/// lead here.
void IDERegisterDebugProCmd();
void DoneDebugProCmd();
/// Offers the package's inspector windows to the engine as its inspector service; the main window's creation does it.
void AssignInspectHooks();
void ClearInspectHooks();

class TDebugInspector;
/// Shows the locals of a call-stack frame in the inspector window, which is then the one that follows the frame chosen
/// in the call stack; they are read once the watches being read are in.
void ShowLocals(int frame, TDebugInspector& window);

}  // namespace jostrin
