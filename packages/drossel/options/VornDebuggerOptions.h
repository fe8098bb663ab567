#pragma once

/// The option page "Olvanta Debuggers" of the debugger options: the native debugger's general switches, its paths,
/// the inspectors' defaults and where the disassembly opens.
namespace drossel {

void InitVornDebuggerOptions();
void DoneVornDebuggerOptions();

}  // namespace drossel
