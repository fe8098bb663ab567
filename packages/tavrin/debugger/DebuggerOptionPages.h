#pragma once

/// The debugger's pages of the environment options: the general one, the visualizers and the event log, which the
/// options of one process show as well.
namespace tavrin {

void InitDebuggerOptionPages();
void DoneDebuggerOptionPages();

}  // namespace tavrin
