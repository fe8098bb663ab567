#pragma once

#include <string_view>
#include <vector>

#include "compiler/CompResult.h"

namespace ormic {

/// What a Pascal source refers to. Conditionals are not evaluated, so it has the references of all branches. Every
/// view is a part of the source's text.
struct TSourceOutline {
    explicit TSourceOutline(std::string_view text);

    struct TUnitReference {
        std::string_view Name;
        /// All of "in 'file'", and the name in its quotes.
        std::string_view InClause, QuotedFile;
    };
    struct TDirective {
        std::string_view Whole, Name, Argument;
    };

    TMainFileKind Kind = TMainFileKind::Program;
    /// The first word of the heading, and the name after it.
    std::string_view Keyword, Name;
    /// Those that it uses or, in a package, contains.
    std::vector<TUnitReference> Units;
    std::vector<TDirective> Directives;

    std::string_view ContainsKeyword, RequiresClause;
    std::vector<std::string_view> Requires;
};

}  // namespace ormic
