#pragma once

#include <string_view>
#include <vector>

#include "compiler/DesignLibrary.h"

/// What the file of a design package written in Pascal says of it, read without loading it or the design library.
namespace pellam {

/// Whether the library is a package that the IDE built from Pascal sources, read from the file without loading it.
bool IsPascalPackage(std::string_view fileName);

/// The units the package contains, each with the folder of its source as the package's symbol file lists it (or of
/// a private copy of the editor's text of it, while that is not saved), and whether it has a Register procedure. Throws EPackageError when the symbol file or a unit's source is missing.
std::vector<ormic::TDesignUnit> PascalPackageUnits(std::string_view fileName);

}  // namespace pellam
