#pragma once

#include <span>
#include <string_view>

#include "pellam/Pellam.h"
#include "tavrin/projects/code/MethodRecord.h"

/// The words that may follow a routine's heading, and those that may follow "{$". Look-ups ignore case.
namespace pellam {

/// None for any other word.
TProcedureDirective FindProcDirective(std::string_view word);
/// In lower case.
std::string_view DirectiveName(TProcedureDirective directive);

/// What follows the name of a compiler directive.
enum class TDirectiveType { None, Toggle, Integer, String, Ident };

struct TDirectiveSymbol {
    std::string_view Ident;
    TDirectiveType DirectiveType;
    /// The one-letter switch that the name stands for, or 0.
    char ToggleChar = 0;
    bool AllowBlank = false;
};

/// The directives of package and library sources, in the order in which they are written.
std::span<const TDirectiveSymbol> DirectiveSymbols();
const TDirectiveSymbol* FindDirectiveSymbol(std::string_view name);

}  // namespace pellam
