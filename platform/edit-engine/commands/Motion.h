#pragma once

#include "edit-engine/Commands.h"
#include "edit-engine/View.h"

/// Moving the caret.
namespace qvreditu::motion {

/// Every motion ends here. Unless the buffer is quiet, it ends a run of typing, hides a block that is not
/// persistent and tidies the line that was typed in.
void MoveTo(TEkView& view, TEdPos pos, bool unElide = false);
void MoveTo(TEkView& view, TCharPos pos, bool unElide = false);
void ToCell(TEkView& view, int cell);

/// The shown line that lies so many rows from a line, or the first or last that the caret may stand on.
int LineAfterRows(const TEkView& view, int line, int rows);
/// These keep the caret's cell.
void ToLine(TEkView& view, int line);
void ByRows(TEkView& view, int rows);

void ByCell(TEkView& view, bool forward, bool throughTabs);
void ByChar(TEkView& view, bool forward);
void Skip(TEkView& view, int skipOp);
void ToFirstNonBlank(TEkView& view);
void ToTab(TEkView& view, bool smart, bool forward);

TEdResult ToMarker(TEkView& view, int id);
TEdResult RunMarkOp(TEkView& view, TMarkOp op);
TEdResult SwapPrevPos(TEkView& view);

}  // namespace qvreditu::motion
