#pragma once

#include <QPoint>

#include "base/Text.h"

inline namespace tessel {

/// Follows the mouse from a press at a screen position, on the caption or tab of the named forms, showing where they
/// would go. The release docks or floats them, with `current` in front; Escape, or a release on the spot, does nothing.
void BeginDockDrag(const TStrings& names, const std::string& current, QPoint pressed);

}  // namespace tessel
