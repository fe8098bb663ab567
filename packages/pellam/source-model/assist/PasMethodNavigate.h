#pragma once

#include <optional>

#include "plugin-api/EditView.h"

namespace pellam {

class TUnitManager;

enum class TNavigateType { Previous, Next, First, Last };

/// The start of the body that the cursor moves to, if there is one. With `classOnly` it stays among the methods of the
/// class that it is in, or else among the unit's own routines.
std::optional<int> Navigate(TUnitManager& unit, int cursorPos, TNavigateType type, bool classOnly);

/// Moves the view's cursor to the body that the navigation leads to, in the text as it is now. Answers whether it
/// moved.
bool Navigate(IOTAEditView& view, TOTANavigateType type, bool classOnly);

}  // namespace pellam
