#pragma once

namespace jostrin {

/// Called by the IDE once it has loaded the package: once the main window exists, the debugger engine's inspect hooks
/// lead here.
void IDERegisterDebugProCmd();
void DoneDebugProCmd();
/// Assigns the engine's seven hooks; the main window's creation does it.
void AssignInspectHooks();
void ClearInspectHooks();

}  // namespace jostrin
