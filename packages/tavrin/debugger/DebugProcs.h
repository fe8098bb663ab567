#pragma once

#include "plugin-api/DebugProcess.h"
#include "plugin-api/Debugger.h"
#include "tavrin/services/ui/Verify.h"

/// What the editor, the watches and the debuggers ask of the current thread, and the module-load filters.
namespace tavrin {

/// Of the current thread; 0, empty or nothing without one.
int GetCallCount();
std::string GetCallHeader(int frame);
std::optional<TOTASourceLocation> GetCallPos(int frame);

/// The letters that tell a debugger how to show a value: the repeat count, then "H", "C", "D", "F" with its digits,
/// "M", "P", "R" and "S", for the formats that are asked for.
std::string MakeOptionsStr(TWatchFormats formats, int repeatCount, int digits);

/// On the current thread, or without a process as a constant. Never with side effects.
TOTAEvaluation EvaluateForDisplay(std::string_view expression, TWatchFormats formats = {}, int repeatCount = 0,
                                  int digits = 0);

/// An edit or combo box that takes an expression for a number: its value, or else the evaluator's error or a range
/// error is shown and the box takes the focus.
std::optional<int> DebugVerifyIntInEdit(QWidget* control, int min, int max, std::string_view label,
                                        TVerifyMsg kind = TVerifyMsg::IntRange);


/// The source breakpoints and those of every debugger's own kinds.
int GetTotalBreakpointCount();
/// A file-dialog filter of the modules that the debuggers can stop on, all of them first, then "Any file".
std::string GetAddModuleFilters();

}  // namespace tavrin
