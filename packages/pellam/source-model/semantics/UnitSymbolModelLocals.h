#pragma once

#include <memory>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/semantics/SourceTokens.h"

namespace pellam::semantics {

/// What the body of a routine of `ModelOfUnitSymbol`'s model declares, read where its scope is asked rather than kept
/// for every routine: its constants, resource strings, variables and nested routines, by the IDE's own parser, with
/// their places in `tokens`' text, the text that the model was made from. A nested routine comes with the places of
/// its own declarations and body, so that they are read in turn when its scope is asked. Null for a routine without a
/// body or one that declares nothing; its parameters, `Result` and `Self` are the resolver's to make from its heading.
/// The compiler directives above the declarations are read before them, so that conditions, macros and the mode are
/// those in force there; a condition that asks what is declared goes by the units that the unit uses, as the
/// compiler finds them from its file, but not by what the text above declares. Sets `awaitsUnitNames`, where given,
/// when such a condition asked about a unit that was being read: once it has been, they may read otherwise.
std::shared_ptr<const ormic::insight::TCodeScope> ReadRoutineLocals(const ormic::insight::TCodeSymbol& routine,
                                                                    const TSourceTokens& tokens,
                                                                    bool* awaitsUnitNames = nullptr);

}  // namespace pellam::semantics
