#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavrin {

/// Declares a local variable of the routine around an offset of the top view's buffer: the name, then the type.
/// Empty while no language offers it.
// TODO(insight): the Pascal code-insight manager sets it, with the routine found by its semantic layer.
inline std::function<void(int64_t offset, const std::string& name, const std::string& typeName)> DeclareVariableProc;

}  // namespace tavrin
