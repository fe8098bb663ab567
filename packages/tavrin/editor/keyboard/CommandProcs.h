#pragma once

#include "tavrin/editor-core/keymap/CmdConst.h"
#include "tavrin/editor-core/keymap/IDEKbd.h"

/// What the commands of the key maps do. Those that need an editor or an argument do nothing without one.
namespace tavrin {

TCmdProc CommandProc(TIDECmdProc proc);

/// The default procedure of the editor's key map: it types characters.
TKeyProcResult MainEdKeyProc(TKeyContext& context, TKeyCode code, bool test);

/// Ends the undo step of a key's program or procedure.
void EndKeyProgram(TKeyContext& context);

}  // namespace tavrin
