#pragma once

#include <memory>
#include <string_view>

#include "base/Threads.h"

inline namespace tessel {

/// Reads the system's font configuration and the list of its fonts on a worker, for a program to start before
/// anything else. The first widget that measures text has Qt list the fonts, and reading the configuration is most of
/// that; the configuration is the process's, so when Qt asks for it the read is done, or is finished by whichever
/// thread gets there. Kept until the program ends.
[[nodiscard]] std::unique_ptr<TWorkerThread> ReadFontConfigurationAhead();

/// Has Qt list the system's fonts and find the fonts that stand in for the interface's font where it lacks a
/// character, on a worker, for a program to start as soon as its application is made. Both are the process's and
/// made once, under Qt's lock of its font database, so the first text that a window measures finds them made, or
/// waits for the worker to finish what it would do itself. The faces that the worker loads to get there are its own.
/// Kept until the program ends.
[[nodiscard]] std::unique_ptr<TWorkerThread> ListFontsAhead();

/// Whether a font of the system's goes by that family name, ignoring case. A generic name such as "monospace" only
/// stands for some family, so it is none, whatever Qt's own list of families holds. Reads the list of fonts that the
/// configuration holds, where asking what a font of that family matches would load its face.
bool IsInstalledFontFamily(std::string_view family);

}  // namespace tessel
