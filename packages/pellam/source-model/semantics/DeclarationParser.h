#pragma once

#include <memory>
#include <string>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/semantics/SourceTokens.h"

namespace pellam::semantics {

/// A unit's declarations read from its text, with the tokens they came from (for questions at a position).
struct TParsedUnit {
    std::shared_ptr<const TSourceTokens> Tokens;
    std::shared_ptr<const ormic::insight::TCodeUnit> Unit;
    /// The routines that have a body, with their nested ones, in the order of the text.
    std::vector<const ormic::insight::TCodeSymbol*> Bodies;
    /// Where the implementation section starts; the text's size when there is none.
    int ImplementationPos = 0;
    /// Where a program's or library's main block starts (its `begin`) and ends; 0 for none.
    int MainBlockBegin = 0, MainBlockEnd = 0;
};

/// Reads the declarations of a unit, program or library: sections, types with their members, routines with their
/// parameters, locals and nested routines. Statements are passed over, and so are words between declarations that
/// start none. A syntax error in a declaration ends the reading there and is recorded in the unit; what stands above
/// it is kept. Never throws but for lack of memory.
TParsedUnit ParseDeclarations(std::string text, const std::string& fileName);

}  // namespace pellam::semantics
