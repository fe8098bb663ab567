#pragma once

#include "base/Text.h"

namespace tavrin {

/// The index of the one that the user chose; nothing when cancelled.
std::optional<int> SelectVersionControlSystem(const TStrings& displayNames);

}  // namespace tavrin
