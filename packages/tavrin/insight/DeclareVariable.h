#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavrin {

/// Declares a local variable of the routine around an offset of the top view's buffer: the name, then the type.
/// Empty while no language offers it; the Pascal personality sets it at start-up.
inline std::function<void(int64_t offset, const std::string& name, const std::string& typeName)> DeclareVariableProc;

}  // namespace tavrin
