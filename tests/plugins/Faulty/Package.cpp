/*
 * Its only unit throws EConvertError from its IDERegister callback.
 */
#include "base/Packages.h"

constexpr TUnit Units[] = {{.Name = "FaultyReg", .IDERegister = [] { throw EConvertError("No good"); }}};

LINTERA_PACKAGE(Units, "")
