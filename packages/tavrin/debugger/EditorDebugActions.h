#pragma once

/// The debugger's commands of the editor's local menu: toggle a breakpoint and set the next statement at the caret.
namespace tavrin {

void InitEditorDebugActions();
void DoneEditorDebugActions();

}  // namespace tavrin
