#pragma once

#include "base/Environment.h"
#include "base/Paths.h"
#include "compiler/DesignLibrary.h"

/// The unit of the standard components' package, which puts Tessel's controls on their palette pages. A design
/// library of a test that places them is built with it, as the IDE builds its own while that package is installed.
inline ormic::TDesignUnit StandardPackageUnit() {
    return {.Name = "TesselReg", .Directory = JoinPath(InstallDirectory(), "lib/tessel")};
}
