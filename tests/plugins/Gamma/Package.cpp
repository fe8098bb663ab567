/*
 * Traces its start and end, and requires Alpha.
 */
#include "base/Packages.h"
#include "tests/plugins/Trace.h"

constexpr TUnit Units[] = {{"Gamma", [] { Trace("+Gamma"); }, [] { Trace("-Gamma"); }}};

LINTERA_PACKAGE(Units, "Requires=Alpha\n")
