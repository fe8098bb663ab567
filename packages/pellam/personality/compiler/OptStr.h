#pragma once

#include <string>

namespace pellam {

class TCompilerOptions;

/// The options as compiler directives to paste into a source. Each line ends in a carriage return.
std::string CompilerOptions(TCompilerOptions& options);
/// Those of the active project; empty without one.
std::string CompilerOptions();

}  // namespace pellam
