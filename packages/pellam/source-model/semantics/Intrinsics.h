#pragma once

#include "compiler/insight/CodeSymbols.h"

namespace pellam::semantics {

/// The routines that the compiler knows by itself and no unit declares (Writeln, Inc, SizeOf, Length, Exit and the
/// like), as declarations of a unit named System, in the forms that fpc's reference gives them; the types of their
/// parameters stand for what they take (`Arguments`, `TOrdinal`, `AStringType`). Code insight finds them after
/// System's own, so that they complete, hint and show their parameters as a declared routine does. They have no
/// place in a file. Made once, on first use, from any thread.
const ormic::insight::TCodeUnit& IntrinsicRoutines();

}  // namespace pellam::semantics
