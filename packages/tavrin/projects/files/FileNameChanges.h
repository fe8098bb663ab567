#pragma once

#include <cstdint>

namespace tavrin {

/// Counts the changes of any file entry's name, so that an index of thousands of entries by their names can tell that
/// it is out of date without a handler on each of them.
uint64_t FileNamesChanged() noexcept;

}  // namespace tavrin
