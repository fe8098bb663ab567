#pragma once

namespace pellam {

/// Makes the options of the compiler and the resource compiler known, with the build tasks that run the two and the
/// tasks' host objects. Only the first call acts.
void RegisterCommonOptions();

}  // namespace pellam
