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
/// on the window. Shift shows the raw value in place of a visualizer's text; Ctrl makes the window translucent; any
/// other key, a click in the editor, or a change of the process closes it. A value with members can be expanded: its
/// members show in a window beside it, in the scope of the file and line. False where the debugger is busy answering
/// another window and cannot inspect the value yet: nothing shows, and the caller asks again in a moment.
bool ShowEvalToolTip(const std::string& expression, const std::string& value, const QRect& cursorRect,
                     const QPoint& position, TCustomEditControl& editor, const std::string& fileName = {},
                     int line = 0);
bool EvalToolTipShowing();
void CloseEvalToolTips();
/// At once, for the end of the main window.
void DoneEvalToolTips();

}  // namespace tavrin
