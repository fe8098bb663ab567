#pragma once

#include <optional>

namespace tavrin {

/// Asks for a line from 1 to `maxLine`; nothing when cancelled. It offers the one asked for last, or else `line`.
std::optional<int> GotoLineDialog(int line, int maxLine);

}  // namespace tavrin
