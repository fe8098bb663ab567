/*
 * Traces its start and end, and names Alpha as required.
 */
#include "base/Packages.h"
#include "tests/plugins/Trace.h"

constexpr TUnit Units[] = {{"Beta", [] { Trace("+Beta"); }, [] { Trace("-Beta"); }}};

LINTERA_PACKAGE(Units, "Requires=Alpha\n")
