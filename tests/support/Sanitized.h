#pragma once

#include "base/Text.h"

/// Whether this build checks addresses and undefined behaviour. Its libraries then need the checks' runtime, which
/// lives in our own test programs: a Pascal program linked against the Qt bridge cannot start, so tests that build
/// and run one are skipped in such a build.
#ifdef LINTERA_SANITIZE
inline constexpr bool Sanitized = true;
#else
inline constexpr bool Sanitized = false;
#endif

#define SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED()                                                                   \
    do {                                                                                                               \
        if (Sanitized)                                                                                                 \
            GTEST_SKIP() << "A Pascal program linked against the sanitized Qt bridge has no sanitizer runtime";       \
    } while (false)

/// The environment to start a Pascal program in that loads a library of ours but not the Qt bridge (the script
/// engine of a web application): this process's, and in a sanitized build the checks' runtime loaded into the
/// program before anything else, as the program itself is not linked with it, with the folder of our libraries.
TStrings ProgramEnvironment();
