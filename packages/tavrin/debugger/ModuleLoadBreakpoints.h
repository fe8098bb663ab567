#pragma once

#include "base/Text.h"

/// The breakpoints on the loading of a module, across all debuggers that have such.
namespace tavrin {

bool CanAddModuleLoadBreakpoint();
/// The names of the modules, sorted, and each once.
TStrings GetModuleLoadBreakpoints();
/// Asks first when the active debugger has none.
void AddModuleLoadBreakpoint(std::string_view moduleName);
void RemoveModuleLoadBreakpoint(std::string_view moduleName);

}  // namespace tavrin
