#pragma once

/// The debugger's commands of the editor's local menu: toggle a breakpoint, evaluate or watch what stands at the caret,
/// and set the next statement there.
namespace tavrin {

/// Evaluate/Modify may be asked for: a debugger is active, no process is starting or stopping, and nothing is built.
bool CanEvaluate();
/// Watches and breakpoints may be added: a program is debugged, or the active project could be.
bool CanAddWatchesAndBreakpoints();

void InitEditorDebugActions();
void DoneEditorDebugActions();

}  // namespace tavrin
