#pragma once

#include <memory>

namespace ormic::insight {
class ICompiledUnitSource;
}

namespace pellam {

/// Code insight reads the units that exist only compiled (the compiler's own, those of required packages) through one
/// cache for the whole IDE, registered while the personality is loaded.
void InitCompiledUnits();
/// As InitCompiledUnits, through that source in place of the compiler's own units; the conditions of every scan ask
/// it too.
void UseCompiledUnits(const std::shared_ptr<ormic::insight::ICompiledUnitSource>& source);
/// Unregisters either; a read in progress is stopped.
void DoneCompiledUnits();

}  // namespace pellam
