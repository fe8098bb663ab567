#pragma once

#include "edit-engine/Commands.h"
#include "edit-engine/View.h"

namespace qvreditu {

/// Hands one command to the unit that carries it out. A condition is not a command by itself, and fails.
TEdResult Dispatch(TEkView& view, const TEdCmd& command);

}  // namespace qvreditu
