#pragma once

#include <string>
#include <string_view>

#include "edit-engine/Commands.h"
#include "edit-engine/View.h"

/// What all editing commands share, and the commands that neither type nor work on the block.
namespace qvreditu::editing {

/// Whether the lock and the client allow an edit.
TEdResult Permit(TEditorBuffer& buffer, TQueryEdit edit, std::string_view text = {});

/// The blanks from one cell up to another: spaces, or with `useTabs` tabs where they fit.
std::string Fill(const TEditorBuffer& buffer, int fromCell, int toCell, bool useTabs);
/// The same as the modes want it for indentation.
std::string Indentation(const TEditorBuffer& buffer, int fromCell, int toCell);
/// The same for a line that takes its indentation from the nearest line with text at or above it: tabs also where
/// that line is indented with a tab, so that a tab-indented file stays so.
std::string IndentationBelow(const TEditorBuffer& buffer, int line, int fromCell, int toCell);
/// The cell of a line's first character that is not blank.
int IndentCell(const TEditorBuffer& buffer, int line);

/// Puts text in place of `replaced` bytes at a position that may lie inside a tab or beyond the end of the line or
/// of the text, making up the blanks and lines that it needs. Answers where the text itself lies.
TCharRange PutAt(TEkView& view, TEdPos pos, std::string_view text, TEditKind kind = TEditKind::Command,
                 int replaced = 0);

TEdResult ReplaceRange(TEkView& view, const TReplaceRangeArgs& args);
TEdResult SetLineBreak(TEkView& view, int line, TLineBreakStyle style);
TEdResult Clear(TEkView& view);
TEdResult UndoOrRedo(TEkView& view, TEkExecuteOp op);

}  // namespace qvreditu::editing
