#pragma once

#include "edit-engine/View.h"

/// Moving the window over the text. Rows count shown lines, from 0 at the top.
namespace qvreditu::scrolling {

/// The last row and the last cell that show whole.
int LastRow(const TEkView& view);
int LastCell(const TEkView& view);

void PutCaretOnRow(TEkView& view, int row);
void ShowCaret(TEkView& view, bool center);
void BringCaretIntoWindow(TEkView& view);
void ScrollByRows(TEkView& view, int rows);
/// Moves the window and the caret alike.
void Page(TEkView& view, bool forward);

}  // namespace qvreditu::scrolling
