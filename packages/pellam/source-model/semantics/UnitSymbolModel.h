#pragma once

#include <string>
#include <string_view>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/symbols/UnitSymbol.h"

namespace pellam::semantics {

/// Completion's model of a unit, built from what the IDE's own parse of its text (`TUnitParser`) left in `unit`: the
/// units that each section uses; the unit's routines with their headings, where they are declared and where they are
/// implemented; its constants, resource strings and variables with their values and types as written; and its types
/// with their definitions: classes, objects, records, interfaces and helpers with their fields, methods, properties,
/// constants and nested types, enumerations (whose values are names of the scope too), subranges, sets, arrays,
/// pointers, class references and procedural types, forward declarations beside the bodies that follow them, and the
/// types that a declaration writes in place. A routine declared in the interface is an interface symbol whose
/// implementation is noted on it; one that only the implementation has is a symbol of that part. Each declaration
/// keeps the comment above it, and a routine's parameters their defaults; where a routine has a body,
/// the model notes where its declarations, statements and end stand, and what the body declares is read where its
/// scope is asked (`ReadRoutineLocals`). After an edit inside a body's statements `KeepAfterEdit` keeps the model.
/// Positions become lines and columns of `text`, the text that was parsed. Completion and the class browser read it
/// through `ParseUnitModel`.
ormic::insight::TCodeUnit ModelOfUnitSymbol(const TUnitSymbol& unit, bool isUnit, std::string_view text,
                                            const std::string& fileName);
/// The same, taking `unit` apart as the model is made: each of the unit's routines leaves the parse once it is in the
/// model, so that a large unit never holds the whole of both. `unit` keeps no routines afterwards.
ormic::insight::TCodeUnit ModelTakingApart(TUnitSymbol& unit, bool isUnit, std::string_view text,
                                           const std::string& fileName);

}  // namespace pellam::semantics
