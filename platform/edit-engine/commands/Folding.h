#pragma once

#include "edit-engine/Commands.h"
#include "edit-engine/View.h"

/// The commands on the fold tree.
namespace qvreditu::folding {

TEdResult ElideLines(TEkView& view, const TElideLinesArgs& args);
TEdResult ChangeBlocks(TEkView& view, const TElisionBlockArgs& args);

}  // namespace qvreditu::folding
