/*
 * Its only unit throws EConvertError from its Register callback, registering nothing.
 */
#include "base/Packages.h"

constexpr TUnit Units[] = {{.Name = "BrokenReg", .Register = [] { throw EConvertError("Gauge broken"); }}};

LINTERA_PACKAGE(Units, "Description=Broken\nFlags=DesigntimeOnly|ppSarvik4\nContains=BrokenReg\n")
