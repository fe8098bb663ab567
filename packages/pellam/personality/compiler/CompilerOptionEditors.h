#pragma once

namespace pellam {

/// The rows of the options that also take a value from the environment or from another option, and show it.
void RegisterCompilerOptionEditors();

}  // namespace pellam
