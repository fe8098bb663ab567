#pragma once

#include "tavrin/editor-core/keymap/IDEKbd.h"

namespace tavrin {

/// Reads a compiled command map. Throws when it is cut short, or names a procedure or list that does not exist.
std::vector<TCmdMapEntry> ReadCommandMap(std::string_view bytes);

/// Gives the engine the commands that ship with the IDE.
void InitIDEMacros(TKbdMac& kbd);

}  // namespace tavrin
