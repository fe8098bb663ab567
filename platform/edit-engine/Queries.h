#pragma once

#include <optional>

#include "edit-engine/Commands.h"
#include "edit-engine/View.h"

/// What can be asked about a view without changing it.
namespace qvreditu::queries {

/// The caret as a position in the stored text; it may lie beyond its line's end.
TCharPos Caret(const TEkView& view);
int CaretCell(const TEkView& view);

/// 1 or 0, except for the queries that name another value.
int Value(const TEkView& view, TEdQuery query);

/// The block, if it is shown and not empty.
std::optional<TMarkedBlock> MarkedBlock(const TEditorBuffer& buffer);
/// The same, shown or not.
std::optional<TMarkedBlock> StoredBlock(const TEditorBuffer& buffer);
std::optional<TMarkedBlock> TempBlock(const TEditorBuffer& buffer);
THighlights Highlights(const TEkView& view);
/// The text that a block holds of one of its lines.
TCharRange PartOnLine(const TEditorBuffer& buffer, const TMarkedBlock& block, int line);

/// The cells from the caret to the next or the previous stop.
int DistanceToTab(const TEkView& view, bool smart, bool forward);

/// Without `preserveEnds`, every line end is written as the buffer's own.
void WriteText(const TEditorBuffer& buffer, bool preserveEnds, const TEkWriteProc& write);
/// The rows of a column block are separated by line ends. Answers whether a block is marked.
bool WriteBlock(const TEditorBuffer& buffer, bool preserveEnds, const TEkWriteProc& write);

}  // namespace qvreditu::queries
