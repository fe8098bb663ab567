#pragma once

namespace pellam {

/// Code insight reads the units that exist only compiled (the compiler's own, those of required packages) through one
/// cache for the whole IDE, registered while the personality is loaded.
void InitCompiledUnits();
/// Unregisters it; a read in progress is stopped.
void DoneCompiledUnits();

}  // namespace pellam
