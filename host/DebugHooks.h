#pragma once

/// What the host does for the debugger manager: where sources are, what to show when a program stops, and which
/// debugger takes the command line.
namespace host {

void HookDebugger();
void UnhookDebugger();

/// Whether a registered debugger takes the command line. Reports a "-debugger=" that names none.
bool CheckDebugCommandLine();
/// Has that debugger start what the command line names.
void RunDebugCommandLine();

}  // namespace host
