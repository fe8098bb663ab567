#pragma once

#include <optional>

namespace pellam {

class TUnitManager;

enum class TNavigateType { Previous, Next, First, Last };

/// The start of the body that the cursor moves to, if there is one. With `classOnly` it stays among the methods of the
/// class that it is in, or else among the unit's own routines.
// TODO(insight): move the view's cursor there, for the personality's method-navigation trait
std::optional<int> Navigate(TUnitManager& unit, int cursorPos, TNavigateType type, bool classOnly);

}  // namespace pellam
