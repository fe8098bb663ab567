#pragma once

#include <cstddef>

/// What the program holds through operator new, for figures of memory that compare one input size with another.
/// The program links bench/support/Allocations.cpp, which replaces the global operator new and delete.
namespace bench {

/// Starts a new peak at what is held now.
void ResetAllocationPeak();
/// The most held since the last reset, beyond what was held then.
size_t AllocationPeak();

}  // namespace bench
