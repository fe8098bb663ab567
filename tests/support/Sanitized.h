#pragma once

#include "base/Text.h"

/// Whether this build checks addresses and undefined behaviour, which runs the same work several times slower.
#ifdef LINTERA_SANITIZE
inline constexpr bool Sanitized = true;
#else
inline constexpr bool Sanitized = false;
#endif

/// The environment to start a Pascal program in that loads a library of ours rather than linking it (the script
/// engine of a web application): this process's, and in a sanitized build the checks' runtime loaded into the
/// program before anything else, with the folder of our libraries. (A program that links the Qt bridge links the
/// runtime as well, and needs none of this.)
TStrings ProgramEnvironment();
