#pragma once

#include "tavrin/editor-core/keymap/CmdConst.h"
#include "tavrin/editor-core/keymap/IDEKbd.h"

/// What the commands of the key maps do. Those that need an editor or an argument do nothing without one.
namespace tavrin {

class IKeyboardHost;

TCmdProc CommandProc(TIDECmdProc proc);

/// The keyboard host that runs the commands, handed to them as it starts and taken back as it stops: the macro
/// commands record and play its macro, and a command that a control would run later runs at once while it plays one.
/// Without a host the macro commands do nothing.
void SetCommandHost(IKeyboardHost* host);

/// The default procedure of the editor's key map: it types characters.
TKeyProcResult MainEdKeyProc(TKeyContext& context, TKeyCode code, bool test);

/// Ends the undo step of a key's program or procedure.
void EndKeyProgram(TKeyContext& context);

}  // namespace tavrin
