#pragma once

#include <string>
#include <string_view>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/symbols/UnitSymbol.h"

namespace pellam::semantics {

/// Completion's model of a unit, built from what the IDE's own parse of its text (`TUnitParser`) left in `unit`: the
/// units that each section uses, and the unit's routines with their headings, where they are declared and where they
/// are implemented. A routine declared in the interface is an interface symbol whose implementation is noted on it;
/// one that only the implementation has is a symbol of that part. Positions become lines and columns of `text`, the
/// text that was parsed. Types, constants, variables and the locals of routines are not in it yet; until they are,
/// completion reads the declarations with `ParseDeclarations`.
// TODO(semantics): types, constants, variables and locals from the unit's parse, so that it is the only reader.
ormic::insight::TCodeUnit ModelOfUnitSymbol(const TUnitSymbol& unit, bool isUnit, std::string_view text,
                                            const std::string& fileName);

}  // namespace pellam::semantics
