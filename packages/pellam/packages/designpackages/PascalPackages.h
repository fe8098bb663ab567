#pragma once

#include <string_view>
#include <vector>

#include "compiler/DesignLibrary.h"

/// Design packages written in Pascal. Their code never runs in the IDE's own process: the units of every installed
/// one are linked into the design library, whose start registers their components on the palette. Main thread only.
namespace pellam {

/// Whether the library is a package that the IDE built from Pascal sources, read from the file without loading it.
bool IsPascalPackage(std::string_view fileName);

/// The units the package contains, each with the folder of its source as the package's symbol file lists it, and
/// whether it has a Register procedure. Throws EPackageError when the symbol file or a unit's source is missing.
std::vector<ormic::TDesignUnit> PascalPackageUnits(std::string_view fileName);

/// The units of the Pascal packages among the known packages, in their order, each unit once. A package that
/// cannot be read is left out: loading it tells the user why.
std::vector<ormic::TDesignUnit> InstalledPascalUnits();

/// Has the design library rebuilt, in the background, when the installed Pascal packages changed what goes into
/// it, or with `rebuilt` when one of them was built anew; the open forms move to the new library when it is loaded.
void UpdateDesignLibrary(bool rebuilt = false);

}  // namespace pellam
