#pragma once

#include <memory>

#include "base/Threads.h"

inline namespace tessel {

/// Reads the system's font configuration and the list of its fonts on a worker, for a program to start before
/// anything else. The first widget that measures text has Qt list the fonts, and reading the configuration is most of
/// that; the configuration is the process's, so when Qt asks for it the read is done, or is finished by whichever
/// thread gets there. Kept until the program ends.
[[nodiscard]] std::unique_ptr<TWorkerThread> ReadFontConfigurationAhead();

}  // namespace tessel
