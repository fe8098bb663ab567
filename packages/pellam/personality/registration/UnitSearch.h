#pragma once

#include "pellam/Pellam.h"

namespace pellam {

/// The full name of the file that a name in a source stands for; empty when there is none. It looks in the active
/// project's list, beside the source, and along the search paths of the project and of the library.
std::string FindModuleSource(std::string_view name, std::string_view sourceFile);
/// Shows that file. Without one the host asks the user which to open.
void OpenModuleFile(std::string_view name, std::string_view sourceFile);

}  // namespace pellam
