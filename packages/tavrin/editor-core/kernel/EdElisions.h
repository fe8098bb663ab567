#pragma once

#include "tavrin/editor-core/kernel/EK.h"

/// Folding, which all views of a buffer share. For the main thread only.
namespace tavrin {

bool IsElisionTreePresent(const TEkView& view);
/// Nothing happens unless the start lies before the end and both lie in the buffer.
void AddElisionBlock(TEkView& view, TCharPos start, TCharPos end, const TElisionDescription& description, bool elided);
void RemoveElisionBlock(TEkView& view, TCharPos start);
void RemoveElisionBlock(TEkView& view, TCharPos start, TCharPos end);
void ClearAllElisions(TEkView& view);
/// Takes the blocks in place of all there were, brings every view out of folded text, and repaints in one step only
/// what changed. A block that `AddElisionBlock` would not add is left out.
void ReplaceAllElisions(TEkView& view, const TElisionArray& blocks);
TElisionArray GetAllElidedBlocks(const TEkView& view);
/// After blocks were added: brings the caret and the top of every view out of folded text.
void ReconcileViewState(TEkView& view);
/// Blocks that a search opened to show its match now stay open.
void ResetEphemerals(TEkView& view);

/// The block nearest to the caret; the one that starts on a line; the one around a position; the one with a range.
/// With `nested`, also the blocks inside it.
void Elide(TEkView& view);
void Elide(TEkView& view, int line);
void Elide(TEkView& view, TCharPos pos, bool nested);
void Elide(TEkView& view, TCharPos start, TCharPos end, bool nested);
void UnElide(TEkView& view);
void UnElide(TEkView& view, int line);
void UnElide(TEkView& view, TCharPos pos, bool nested);
void UnElide(TEkView& view, TCharPos start, TCharPos end, bool nested);
void UnElideAll(TEkView& view);
void ElideByType(TEkView& view, int elisionType);
void ToggleElide(TEkView& view);

bool IsStartOfElisionBlock(const TEkView& view, int line);
bool IsEndOfElisionBlock(const TEkView& view, int line);
bool IsStartOrEndOfElisionBlock(const TEkView& view, int line);
bool IsInElisionBlock(const TEkView& view, int line);
/// Whether a folded block starts on the line.
bool BlockIsElided(const TEkView& view, int line);
/// Whether the line is hidden.
bool LineIsElided(const TEkView& view, int line);
bool PointIsElided(const TEkView& view, int line, int col);

/// Hidden lines: in all; above a line; above the window; from `line` on for `count` lines; from `from` up to `to`.
int NumElidedLines(const TEkView& view);
int ElisionsAtLine(const TEkView& view, int line);
int GetNElisions(const TEkView& view);
int ElisionDifferential(const TEkView& view, int line, int count);
int ElisionLineDecrement(const TEkView& view, int from, int to);
/// The hidden lines met on the way from `from` over `to - from + 1` shown lines.
int ElisionLineIncrement(const TEkView& view, int from, int to);
/// The window's row for a line.
int LVecPosFromLine(const TEkView& view, int line);

}  // namespace tavrin
