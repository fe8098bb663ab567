#pragma once

#include "edit-engine/Commands.h"
#include "edit-engine/View.h"

/// Searching and replacing in a buffer.
namespace qvreditu::searching {

TEdResult Start(TEkView& view, const TSearchArgs& args);
TEdResult Again(TEkView& view, const TSearchAgainArgs& args);
TEdResult Replace(TEkView& view, const TReplaceArgs& args);
void MoveToMatch(TEkView& view, bool start);

/// The compiled pattern, which the view keeps until it is asked for another.
std::shared_ptr<TSearchPattern> PatternFor(TEkView& view, std::string_view text, TEdSearchFlags flags);

}  // namespace qvreditu::searching
