#pragma once

#include <string>
#include <string_view>

namespace pellam {

/// The package source or library of that name: as it stands, or along the search path, or on the system's.
std::string FindPackageFile(std::string_view package, std::string_view searchPath);

}  // namespace pellam
