#pragma once

#include <string_view>

#include "edit-engine/Commands.h"
#include "edit-engine/View.h"

/// Inserting and deleting at the caret, as the buffer's modes have it.
namespace qvreditu::typing {

TEdResult Type(TEkView& view, std::string_view chars);
TEdResult InsertText(TEkView& view, std::string_view text, bool asTyped);
TEdResult Align(TEkView& view);
TEdResult DeleteRight(TEkView& view);
TEdResult DeleteLeft(TEkView& view);

}  // namespace qvreditu::typing
