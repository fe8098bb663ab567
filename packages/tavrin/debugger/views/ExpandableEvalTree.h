#pragma once

#include <string>

#include "base/Interfaces.h"

class QPoint;
class QRect;

namespace tavrin {

class TCustomEditControl;
struct ITipEvaluator;

/// The current thread while the process stands still, for the values of the editor's hints; else empty.
Ref<ITipEvaluator> CurrentTipEvaluator();

/// The value of an expression under the mouse, in a small window that stays while the mouse rests on the expression or
/// on the window. Shift shows the raw value in place of a visualizer's text; Ctrl makes the window translucent; any other
/// key, a click in the editor, or a change of the process closes it.
void ShowEvalToolTip(const std::string& expression, const std::string& value, const QRect& cursorRect,
                     const QPoint& position, TCustomEditControl& editor);
bool EvalToolTipShowing();
void CloseEvalToolTips();
/// At once, for the end of the main window.
void DoneEvalToolTips();

}  // namespace tavrin
