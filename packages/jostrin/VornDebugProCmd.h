#pragma once

namespace jostrin {

/// Called by the IDE once it has loaded the package: once the main window exists, the debugger engine's inspections
/// lead here.
void IDERegisterDebugProCmd();
void DoneDebugProCmd();
/// Offers the package's inspector windows to the engine as its inspector service; the main window's creation does it.
void AssignInspectHooks();
void ClearInspectHooks();

}  // namespace jostrin
