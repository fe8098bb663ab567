#include <cstdlib>

#include "base/Packages.h"

// A design package whose registration ends the process that loads it.
constexpr TUnit Units[] = {{.Name = "CrashReg", .Register = [] { std::abort(); }}};

LINTERA_PACKAGE(Units, "Description=Crash\nFlags=DesigntimeOnly|ppSarvik4\nContains=CrashReg\n")
