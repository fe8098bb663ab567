#pragma once

#include <string_view>

#include "edit-engine/Commands.h"
#include "edit-engine/View.h"

/// Marking the block and working on it. Without a marked block, the work is nothing and succeeds.
namespace qvreditu::blocks {

void HideUnlessPersistent(TEditorBuffer& buffer);
/// These also keep how far an end of the block lies inside a tab.
void SetMarkerAt(TEditorBuffer& buffer, int id, TEdPos pos);
void SetMarker(TEditorBuffer& buffer, int id, TCharPos pos);
void SetRange(TEditorBuffer& buffer, const TSetMarkedRangeArgs& args);
void BeginExtending(TEkView& view);
void EndExtending(TEkView& view);

TEdResult Insert(TEkView& view, std::string_view text);
/// The caret goes to where the block was.
TEdResult Delete(TEkView& view);
TEdResult DeleteTemp(TEkView& view);
TEdResult CopyToCaret(TEkView& view);
TEdResult MoveToCaret(TEkView& view);
TEdResult Indent(TEkView& view, int cells);
TEdResult MapChars(TEkView& view, char32_t (*map)(char32_t));

}  // namespace qvreditu::blocks
